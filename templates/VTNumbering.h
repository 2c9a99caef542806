#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// The numbering rule of new template names and new feature codes: one more
/// than the highest number found in the names that hold the prefix (each read
/// with every occurrence of the prefix removed; text that is no number counts
/// 0), or 1 when no such number reaches 1.
qint64 nextNumber(const QString& prefix, const QStringList& names);

/// The prefix followed by nextNumber.
QString nextNumberedName(const QString& prefix, const QStringList& names);

/// The wanted name itself when it is not taken, else the first of wanted1,
/// wanted2, … that is not.
QString firstFreeName(const QString& wanted, const std::function<bool(const QString&)>& taken);
