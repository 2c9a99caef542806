#include "VTSymbolicManager.h"

#include <QStandardItem>
#include <QStandardItemModel>

void VTSymbolicManager::onOk() { accept(); }
void VTSymbolicManager::onCancel() { reject(); }
void VTSymbolicManager::onExportTemplate() {}
void VTSymbolicManager::onImportTemplate() {}
void VTSymbolicManager::onNewTemplate() {}
void VTSymbolicManager::onTemplateNameChanged(QString /*text*/) {}
bool VTSymbolicManager::saveTemplate() { return false; }
