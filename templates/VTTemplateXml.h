#pragma once

#include "TemplateInfo.h"

#include <QIcon>
#include <QMap>
#include <QString>

class QStandardItem;
class QStandardItemModel;

/// The header of a template file, read without the feature tree; empty when
/// the file is not a usable template.
TemplateInfo readTemplateInfo(const QString& path);

/// Replaces the model's rows with the template's feature tree and returns its
/// header. A file that cannot be read leaves the model untouched and gives an
/// empty header. Icons come from the layer-type table; checkable asks for
/// check boxes on every item.
TemplateInfo readTemplateFile(QStandardItemModel* model, const QString& path, bool checkable,
                              const QMap<int, QIcon>& icons);

/// Writes the model and header as a template file. The file is replaced
/// atomically: it holds either its old content or the complete new one.
/// Returns whether the new content was written.
bool writeTemplateFile(QStandardItemModel* model, const TemplateInfo& info, const QString& path);
