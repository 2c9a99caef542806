/*
 * Cycles through the items that findFeatureItems returns for a keyword, one item per call to next,
 * keeping the results and the position between calls and dropping them when the model is about to
 * lose rows or columns or be reset.
 */
#include "VTFeatureFinder.h"

#include "VTFeatureSearch.h"

#include <QStandardItemModel>

VTFeatureFinder::VTFeatureFinder(QStandardItemModel* model, QObject* parent) : QObject(parent), m_model(model)
{
    // Once rows go, a later press with the same keyword must search again
    // rather than reach freed items.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &VTFeatureFinder::reset);
    connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, &VTFeatureFinder::reset);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &VTFeatureFinder::reset);
}

QStandardItem* VTFeatureFinder::next(const QString& keyword)
{
    if (keyword != m_findKeyword || m_findResults.isEmpty()) {
        m_findResults = findFeatureItems(m_model, keyword);
        m_findPos = -1;
    }
    m_findKeyword = keyword;
    if (m_findResults.isEmpty())
        return nullptr;
    // The position starts at -1, so with three results the calls return indexes 0, 1, 2 and then 0
    // again.
    ++m_findPos;
    if (m_findPos >= m_findResults.size())
        m_findPos = 0;
    return m_findResults.at(m_findPos);
}

void VTFeatureFinder::reset()
{
    m_findKeyword.clear();
    m_findPos = -1;
    m_findResults.clear();
}
