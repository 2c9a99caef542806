/*
 * Picks unused names: the prefix with one above the highest number its holders carry, or the
 * wanted name with the first suffix the caller's test leaves free.
 */
#include "VTNumbering.h"

qint64 nextNumber(const QString& prefix, const QStringList& names)
{
    // 64 bits, so a name numbered at the top of int still gets a successor.
    qint64 highest = 1;
    bool found = false;
    for (const QString& name : names) {
        if (!name.contains(prefix))
            continue;
        const int number = QString(name).remove(prefix).toInt(nullptr, 10);
        if (highest <= number) {
            highest = number;
            found = true;
        }
    }
    // Prefix "F" over "F3", "F10" and "G" reads 3 and 10, giving 11; names reading only 0 or less
    // leave found false and give 1.
    return found ? highest + 1 : 1;
}

QString nextNumberedName(const QString& prefix, const QStringList& names)
{
    return prefix + QString::number(nextNumber(prefix, names));
}

QString firstFreeName(const QString& wanted, const std::function<bool(const QString&)>& taken)
{
    QString free = wanted;
    for (int suffix = 1; taken(free); ++suffix)
        free = wanted + QString::number(suffix);
    return free;
}
