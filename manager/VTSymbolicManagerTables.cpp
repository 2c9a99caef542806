#include "VTSymbolicManager.h"

#include <QStandardItem>
#include <QStandardItemModel>

void VTSymbolicManager::onFeatureCellChanged(int /*row*/, int /*column*/) {}
void VTSymbolicManager::onAttributeCellChanged(int /*row*/, int /*column*/) {}
void VTSymbolicManager::loadFeatureSettings(QStandardItem* /*item*/) {}
void VTSymbolicManager::fillAttributeTable(const QList<VTSymbolicField>& /*fields*/, const QString& /*renderField*/) {}
void VTSymbolicManager::clearFeatureSettings() {}
void VTSymbolicManager::applyFeatureCells() {}
