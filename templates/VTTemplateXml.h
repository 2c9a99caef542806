#pragma once

#include "TemplateInfo.h"

#include <QIcon>
#include <QMap>
#include <QString>

class QStandardItem;
class QStandardItemModel;
class QXmlStreamWriter;

/// Deepest element nesting a template may have, the root counting as 1. Real
/// catalogues nest fewer than ten levels; deeper files are refused before any
/// deep structure is built, and trees too deep to be read back are not written.
constexpr int TemplateDepthLimit = 256;

/// Characters that references to entities declared in a template's document
/// type may add to it; a file whose references would expand beyond this is
/// refused before the parser expands them.
constexpr qint64 TemplateEntityExpansionLimit = 4 * 1024 * 1024;

/// The header of a template file, read without the feature tree; empty when
/// the file is not a usable template. The whole file is checked, so a file
/// that readTemplateFile would refuse gives an empty header here too.
TemplateInfo readTemplateInfo(const QString& path);

/// Replaces the model's rows with the template's feature tree and returns its
/// header. A file that cannot be read leaves the model untouched and gives an
/// empty header. Icons come from the layer-type table; checkable asks for
/// check boxes on every item.
TemplateInfo readTemplateFile(QStandardItemModel* model, const QString& path, bool checkable,
                              const QMap<int, QIcon>& icons);

/// Writes the model and header as a template file. The file is replaced
/// atomically: it holds either its old content or the complete new one.
/// Returns whether the new content was written; texts that XML cannot carry
/// and trees nested deeper than TemplateDepthLimit allows are not written.
bool writeTemplateFile(QStandardItemModel* model, const TemplateInfo& info, const QString& path);

/// Writes one feature class and its descendants as a "feature" element at the
/// writer's current position, which is taken to be inside "template". Returns
/// false, leaving the element unfinished, when a text cannot be carried by XML
/// or the tree is too deep to be read back.
bool writeFeatureNode(QStandardItem* item, QXmlStreamWriter& writer);
