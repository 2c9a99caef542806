#pragma once

#include <QSet>
#include <QString>

class QTreeView;

/// Which groups of a tree view are open and which item is current, kept by
/// the items' texts from the top level down, so that a template read anew
/// (after a save, a colleague's change, a reload) looks as the user left it
/// wherever its items are still there.
class VTTreeState
{
public:
    static VTTreeState of(const QTreeView& view);
    /// Opens the groups that were open and makes the item current that was,
    /// when they still exist.
    void restore(QTreeView& view) const;

private:
    QSet<QString> m_expanded;
    QString m_current;
};
