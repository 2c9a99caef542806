#include "VTControlSymbolicMapping.h"

#include "VTTemplateXml.h"

#include <QStandardItemModel>

// The feature tree is built by the stream reader in templates/, without
// recursion and out of the model's sight, so the panel keeps no per-element
// builder of its own.
TemplateInfo VTControlSymbolicMapping::readXml(QStandardItemModel* model, const QString& path, bool checkable,
                                               TemplateReadError* error)
{
    return readTemplateFile(model, path, checkable, m_geometryIcons, error);
}

bool VTControlSymbolicMapping::writeXml(QStandardItemModel* model, const TemplateInfo& info, const QString& path,
                                        QString* error)
{
    return writeTemplateFile(model, info, path, error);
}
