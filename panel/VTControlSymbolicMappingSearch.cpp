#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include "VTFeatureSearch.h"

#include <QStandardItemModel>

void VTControlSymbolicMapping::onFind()
{
    if (!m_model || m_model->columnCount() == 0)
        return;
    const QString keyword = ui->lineEdit->text().trimmed();
    if (keyword.isEmpty())
        return;

    ui->treeView->clearSelection();
    ui->treeView->setFocus(Qt::OtherFocusReason);

    if (keyword != m_findKeyword || m_findResults.isEmpty()) {
        m_findResults = findFeatureItems(m_model, keyword);
        m_findPos = -1;
    }
    m_findKeyword = keyword;
    if (m_findResults.isEmpty())
        return;

    ++m_findPos;
    if (m_findPos >= m_findResults.size())
        m_findPos = 0;
    if (QStandardItem* item = m_findResults.at(m_findPos))
        ui->treeView->setCurrentIndex(item->index());
}

void VTControlSymbolicMapping::resetFindPos()
{
    m_findKeyword.clear();
    m_findPos = -1;
    m_findResults.clear();
}

void VTControlSymbolicMapping::connectFindStateToTree()
{
    // The results point into the tree; once rows go, a later press with the
    // same keyword must search again rather than reach freed items.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &VTControlSymbolicMapping::resetFindPos);
    connect(m_model, &QAbstractItemModel::columnsAboutToBeRemoved, this, &VTControlSymbolicMapping::resetFindPos);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &VTControlSymbolicMapping::resetFindPos);
}
