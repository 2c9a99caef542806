#pragma once

#include <QString>

class QWidget;

/// Asks before something is removed for good: a modal warning box with the
/// title and text whose Ok and Cancel buttons read deleteText and cancelText.
/// True only when the user pressed the delete button. The texts come
/// translated from the caller, in the caller's context.
bool confirmDeletion(QWidget* parent, const QString& title, const QString& text, const QString& deleteText,
                     const QString& cancelText);
