#include "VTSymbolicManager.h"

#include <QStandardItem>
#include <QStandardItemModel>

void VTSymbolicManager::onCurrentChanged(QModelIndex /*current*/, QModelIndex /*previous*/) {}
void VTSymbolicManager::onDown() {}
void VTSymbolicManager::onUp() {}
void VTSymbolicManager::onNewRootNode() {}
void VTSymbolicManager::onInsertNode() {}
void VTSymbolicManager::onNewChildNode() {}
void VTSymbolicManager::onDeleteNode() {}
void VTSymbolicManager::onItemChanged(QStandardItem* /*item*/) {}
QStandardItem* VTSymbolicManager::currentNode() const { return nullptr; }
QString VTSymbolicManager::nextFeatureCode(const QString& /*prefix*/, QStandardItem* /*parent*/) const { return QString(); }
QStandardItem* VTSymbolicManager::newNode(const QString& /*code*/) const { return nullptr; }
