#include "VTTemplateXml.h"

#include <QStandardItemModel>

TemplateInfo readTemplateInfo(const QString& /*path*/) { return TemplateInfo(); }

TemplateInfo readTemplateFile(QStandardItemModel* /*model*/, const QString& /*path*/, bool /*checkable*/,
                              const QMap<int, QIcon>& /*icons*/)
{
    return TemplateInfo();
}

bool writeTemplateFile(QStandardItemModel* /*model*/, const TemplateInfo& /*info*/, const QString& /*path*/)
{
    return false;
}
