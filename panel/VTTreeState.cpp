#include "VTTreeState.h"

#include <QAbstractItemModel>
#include <QList>
#include <QTreeView>

#include <utility>

namespace {

// A unit separator cannot occur in an item's text: the template format
// refuses control characters.
const QChar Separator(0x1f);

QString entryLocator(const QModelIndex& index)
{
    QString path;
    for (QModelIndex at = index; at.isValid(); at = at.parent())
        path.prepend(Separator + at.data(Qt::DisplayRole).toString());
    return path;
}

// Calls visit with every index below parent whose path the caller may want,
// with that path; visit returns whether to go below the index.
template <typename Visit>
void walk(const QAbstractItemModel& model, Visit visit)
{
    QList<std::pair<QModelIndex, QString>> pending{{QModelIndex(), QString()}};
    while (!pending.isEmpty()) {
        const auto [parent, parentPath] = pending.takeLast();
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            const QString path = parentPath + Separator + index.data(Qt::DisplayRole).toString();
            if (visit(index, path) && model.hasChildren(index))
                pending.append({index, path});
        }
    }
}

} // namespace

VTTreeState VTTreeState::of(const QTreeView& view)
{
    VTTreeState state;
    if (const QAbstractItemModel* model = view.model()) {
        // Only what is open can hold something open.
        walk(*model, [&](const QModelIndex& index, const QString& path) {
            if (!view.isExpanded(index))
                return false;
            state.m_expanded.insert(path);
            return true;
        });
    }
    if (view.currentIndex().isValid())
        state.m_current = entryLocator(view.currentIndex());
    return state;
}

void VTTreeState::restore(QTreeView& view) const
{
    const QAbstractItemModel* model = view.model();
    if (!model || (m_expanded.isEmpty() && m_current.isEmpty()))
        return;
    QModelIndex current;
    walk(*model, [&](const QModelIndex& index, const QString& path) {
        if (!current.isValid() && path == m_current)
            current = index;
        const bool open = m_expanded.contains(path);
        if (open)
            view.setExpanded(index, true);
        // The current item may lie below a closed group.
        return open || m_current.startsWith(path + Separator);
    });
    if (current.isValid())
        view.setCurrentIndex(current);
}
