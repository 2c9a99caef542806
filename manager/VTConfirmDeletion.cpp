/*
 * Shows a modal warning box whose Ok and Cancel buttons carry the caller's texts, and reports
 * whether Ok was pressed.
 */
#include "VTConfirmDeletion.h"

#include <QMessageBox>
#include <QPushButton>

bool confirmDeletion(QWidget* parent, const QString& title, const QString& text, const QString& deleteText,
                     const QString& cancelText)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Ok)->setText(deleteText);
    box.button(QMessageBox::Cancel)->setText(cancelText);
    // Any other result, Cancel included, counts as declined.
    return box.exec() == QMessageBox::Ok;
}
