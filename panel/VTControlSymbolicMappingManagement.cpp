#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include "VTSymbolicManager.h"
#include "VTTemplateRegistry.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeView>

void VTControlSymbolicMapping::onManagementTemplate()
{
    const QString path = m_templates->checkedPath();
    if (path.isEmpty())
        return;

    VTSymbolicManager manager(path, this);
    const QModelIndex current = ui->treeView->currentIndex();
    if (current.isValid()) {
        const QList<QStandardItem*> matches = manager.m_model->findItems(
            current.data(Qt::DisplayRole).toString(), Qt::MatchFixedString | Qt::MatchRecursive, 0);
        if (!matches.isEmpty()) {
            const QModelIndex start = matches.first()->index();
            manager.getTreeView()->setCurrentIndex(start);
            manager.showFeature(start);
        }
    } else {
        const QModelIndex start = manager.m_model->index(0, 0);
        manager.getTreeView()->setCurrentIndex(start);
        manager.showFeature(start);
    }
    manager.exec();
}

void VTControlSymbolicMapping::onContextMenuRequested(QPoint pos)
{
    if (!ui->treeView->indexAt(pos).isValid())
        return;
    QMenu menu(ui->treeView);
    QAction* management = menu.addAction(tr("Management"));
    connect(management, SIGNAL(triggered(bool)), this, SLOT(onManagementTemplate()));
    menu.exec(QCursor::pos());
}
