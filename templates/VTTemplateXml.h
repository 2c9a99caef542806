#pragma once

#include "TemplateInfo.h"
#include "VTResult.h"

#include <QIcon>
#include <QMap>
#include <QString>

#include <functional>

class QStandardItem;
class QStandardItemModel;
class QXmlStreamReader;
class QXmlStreamWriter;

/// Deepest element nesting a template may have, the root counting as 1. Real
/// catalogues nest fewer than ten levels; deeper files are refused before any
/// deep structure is built, and trees too deep to be read back are not written.
constexpr int TemplateDepthLimit = 256;

/// Characters that references to entities declared in a template's document
/// type may add to it; a file whose references would expand beyond this is
/// refused before the parser expands them.
constexpr qint64 TemplateEntityExpansionLimit = 4 * 1024 * 1024;

/// Why a template file gave no usable header: a reason a person can read and,
/// when the parser stopped at a place in the file, that place (line and
/// column from 1; 0 when the reason has no place, as for a file that cannot
/// be opened).
struct TemplateReadError
{
    QString reason;
    qint64 line = 0;
    qint64 column = 0;
    /// The content was read as a template all the same, only its name is
    /// missing: nothing of it was refused.
    bool nameless = false;

    /// The reason followed by its place, for a log line.
    QString toString() const;
    /// The same for the user, its frame in the user's language.
    QString toUserText() const;
};

/// The header of a template file, read without the feature tree; empty when
/// the file is not a usable template. The whole file is checked, so a file
/// that readTemplateFile would refuse gives an empty header here too.
TemplateInfo readTemplateInfo(const QString& path);

/// readTemplateInfo that also tells why the header is empty: error (when not
/// null) is filled whenever the returned name is empty, and left alone
/// otherwise.
TemplateInfo readTemplateHeader(const QString& path, TemplateReadError* error);

/// Replaces the model's rows with the template's feature tree and returns its
/// header. A file that cannot be read leaves the model untouched and gives an
/// empty header. Icons come from the layer-type table; checkable asks for
/// check boxes on every item. error, when not null, receives why the returned
/// name is empty, also for a well-formed template without a name, whose tree
/// has replaced the model's rows all the same.
TemplateInfo readTemplateFile(QStandardItemModel* model, const QString& path, bool checkable,
                              const QMap<int, QIcon>& icons, TemplateReadError* error = nullptr);

/// readTemplateHeader over a template's bytes as a file would hold them (a
/// catalogue that keeps templates elsewhere than in files), within the same
/// bounds.
TemplateInfo readTemplateHeaderData(const QByteArray& bytes, TemplateReadError* error);

/// readTemplateFile over a template's bytes as a file would hold them.
TemplateInfo readTemplateData(QStandardItemModel* model, const QByteArray& bytes, bool checkable,
                              const QMap<int, QIcon>& icons, TemplateReadError* error = nullptr);

/// The bytes writeTemplateFile would write, into bytes; refused, and
/// nothing in bytes, when it would write nothing.
VTResult writeTemplateData(QStandardItemModel* model, const TemplateInfo& info, QByteArray* bytes);

/// Writes the model and header as a template file. The file is replaced
/// atomically: it holds either its old content or the complete new one.
/// Texts that XML cannot carry and trees nested deeper than
/// TemplateDepthLimit allows are not written (refused, saying which).
VTResult writeTemplateFile(QStandardItemModel* model, const TemplateInfo& info, const QString& path);

/// Writes one feature class and its descendants as a "feature" element at the
/// writer's current position, which is taken to be inside "template".
/// Refused, leaving the element unfinished, when a text cannot be carried by
/// XML or the tree is too deep to be read back, saying which.
VTResult writeFeatureNode(QStandardItem* item, QXmlStreamWriter& writer);

/// Called with the reader standing on a start element and that element's
/// depth, the root counting as 1.
using XmlElementVisitor = std::function<void(const QXmlStreamReader& reader, int depth)>;

/// Reads a whole document of any vocabulary, as another parser would take
/// it in full, within the bounds that keep a template from exhausting
/// memory or stack: elements nest no deeper than depthLimit, and references
/// to entities of its document type add no more than
/// TemplateEntityExpansionLimit characters. Returns whether it is
/// well-formed within them; error, when not null, receives why not. visit,
/// when set, sees every start element; on a refused document it may have
/// seen some.
bool checkBoundedXml(const QByteArray& bytes, int depthLimit, TemplateReadError* error,
                     const XmlElementVisitor& visit = {});
