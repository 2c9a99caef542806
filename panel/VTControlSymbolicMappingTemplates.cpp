#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include <QAction>
#include <QCoreApplication>
#include <QStandardItemModel>

QString VTControlSymbolicMapping::templateFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/template/symbolicmapping");
}

void VTControlSymbolicMapping::scanTemplateFolder() {}

void VTControlSymbolicMapping::createTemplatesMenu() {}

void VTControlSymbolicMapping::onTemplateTriggered(QAction* /*action*/) {}
void VTControlSymbolicMapping::onImportTemplate() {}
void VTControlSymbolicMapping::onNewTemplate() {}
void VTControlSymbolicMapping::onDeleteTemplate() {}
