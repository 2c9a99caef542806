/*
 * Finds the next tree item matching the search box's trimmed text and makes it current; m_finder
 * keeps its position between calls until resetFindPos starts the search over.
 */
#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include "VTFeatureFinder.h"

#include <QStandardItemModel>

void VTControlSymbolicMapping::onFind()
{
    ensureTemplateOpened();
    if (!m_model || m_model->columnCount() == 0)
        return;
    const QString keyword = ui->lineEdit->text().trimmed();
    if (keyword.isEmpty())
        return;

    ui->treeView->clearSelection();
    ui->treeView->setFocus(Qt::OtherFocusReason);

    if (QStandardItem* item = m_finder->next(keyword))
        ui->treeView->setCurrentIndex(item->index());
}

void VTControlSymbolicMapping::resetFindPos() { m_finder->reset(); }
