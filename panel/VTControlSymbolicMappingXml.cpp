#include "VTControlSymbolicMapping.h"

#include <QStandardItemModel>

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
