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

