#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include "VTSymbolicManager.h"
#include "VTTemplateStore.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTreeView>

void VTControlSymbolicMapping::onManagementTemplate()
{
    const QString path = m_store->checkedPath();
    if (path.isEmpty())
        return;
    // The manager starts from the panel's current class.
    ensureTemplateOpened();

    VTSymbolicManager manager(m_store, m_mapInfoProvider, path, this);
    // The host hears of the manager's failures from the panel it knows.
    connect(&manager, &VTSymbolicManager::templateNotSaved, this,
            [this](const QString& name, const QString& file, const QString& reason) {
                emit failed(Failure::TemplateNotSaved, name, file, reason);
            });
    connect(&manager, &VTSymbolicManager::templateNotExported, this,
            [this](const QString& name, const QString& file, const QString& reason) {
                emit failed(Failure::TemplateNotExported, name, file, reason);
            });
    const QModelIndex current = ui->treeView->currentIndex();
    if (current.isValid())
        manager.preselect(current.data(Qt::DisplayRole).toString());
    else
        manager.preselectFirst();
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
