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

TemplateInfo VTControlSymbolicMapping::readXml(QStandardItemModel* /*model*/, const QString& /*path*/,
                                               bool /*checkable*/)
{
    return TemplateInfo();
}

bool VTControlSymbolicMapping::writeXml(QStandardItemModel* /*model*/, const TemplateInfo& /*info*/,
                                        const QString& /*path*/)
{
    return false;
}

void VTControlSymbolicMapping::onTemplateTriggered(QAction* /*action*/) {}
void VTControlSymbolicMapping::onImportTemplate() {}
void VTControlSymbolicMapping::onNewTemplate() {}
void VTControlSymbolicMapping::onDeleteTemplate() {}
