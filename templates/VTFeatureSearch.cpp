#include "VTFeatureSearch.h"

#include <QStandardItemModel>
#include <QVector>

namespace {

struct PendingRows
{
    const QStandardItem* parent;
    int nextRow;
};

} // namespace

QList<QStandardItem*> findFeatureItems(const QStandardItemModel* model, const QString& keyword)
{
    QList<QStandardItem*> found;
    if (!model)
        return found;

    // An explicit stack instead of recursion: a hostile template may nest far
    // deeper than the GUI thread's stack allows.
    QVector<PendingRows> pending;
    pending.append({model->invisibleRootItem(), 0});
    while (!pending.isEmpty()) {
        PendingRows& top = pending.last();
        if (top.nextRow >= top.parent->rowCount()) {
            pending.removeLast();
            continue;
        }
        QStandardItem* item = top.parent->child(top.nextRow++, 0);
        if (!item)
            continue;
        if (item->text().contains(keyword, Qt::CaseInsensitive))
            found.append(item);
        if (item->hasChildren())
            pending.append({item, 0});
    }
    return found;
}
