#include "VTSymbolicManager.h"

#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeView>

VTSymbolicManager::VTSymbolicManager(const QString& templatePath, QWidget* parent)
    : QDialog(parent, Qt::WindowFlags()), ui(nullptr), m_templatePath(templatePath)
{
}

VTSymbolicManager::~VTSymbolicManager() = default;

QTreeView* VTSymbolicManager::getTreeView() const { return nullptr; }
void VTSymbolicManager::showFeature(const QModelIndex& /*index*/) {}
void VTSymbolicManager::loadTemplate() {}
void VTSymbolicManager::setupConnections() {}
void VTSymbolicManager::createFixedCells() {}
void VTSymbolicManager::onToolbuttonClicked() {}
void VTSymbolicManager::onCurrentChanged(QModelIndex /*current*/, QModelIndex /*previous*/) {}
void VTSymbolicManager::onDown() {}
void VTSymbolicManager::onUp() {}
void VTSymbolicManager::onNewRootNode() {}
void VTSymbolicManager::onInsertNode() {}
void VTSymbolicManager::onNewChildNode() {}
void VTSymbolicManager::onDeleteNode() {}
void VTSymbolicManager::onOk() { accept(); }
void VTSymbolicManager::onCancel() { reject(); }
void VTSymbolicManager::onFeatureCellChanged(int /*row*/, int /*column*/) {}
void VTSymbolicManager::onAttributeCellChanged(int /*row*/, int /*column*/) {}
void VTSymbolicManager::onExportTemplate() {}
void VTSymbolicManager::onImportTemplate() {}
void VTSymbolicManager::onNewTemplate() {}
void VTSymbolicManager::onTemplateNameChanged(QString /*text*/) {}
void VTSymbolicManager::onItemChanged(QStandardItem* /*item*/) {}
void VTSymbolicManager::loadFeatureSettings(QStandardItem* /*item*/) {}
void VTSymbolicManager::fillAttributeTable(const QList<VTSymbolicField>& /*fields*/, const QString& /*renderField*/) {}
void VTSymbolicManager::clearFeatureSettings() {}
void VTSymbolicManager::applyFeatureCells() {}
QStandardItem* VTSymbolicManager::currentNode() const { return nullptr; }
QString VTSymbolicManager::nextFeatureCode(const QString& /*prefix*/, QStandardItem* /*parent*/) const { return QString(); }
QStandardItem* VTSymbolicManager::newNode(const QString& /*code*/) const { return nullptr; }
bool VTSymbolicManager::saveTemplate() { return false; }
