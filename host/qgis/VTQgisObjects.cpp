/*
 * Presents a QGIS project to the host library. QGIS symbols become host styles, an XML style
 * library is read on first use through VTQgisStyleIndex, and vector layers answer for fields,
 * features, cursors and distinct values. Feature layers keep a categorized renderer in step both
 * ways: a renderer QGIS gains is read into a GXMatchToSymbolsRender that the layer observes, and
 * categories the host adds are copied into the renderer the layer wears, with at most one redraw
 * queued until the event loop runs it. The m_ownChange flag stops a layer from rereading renderer
 * changes it made itself. The map keeps one wrapper per layer id and drops it when QGIS removes
 * the layer.
 */
#include "VTQgisObjects.h"

#include "VTLogging.h"
#include "VTQgisStyleIndex.h"

#include <qgsapplication.h>
#include <qgscategorizedsymbolrenderer.h>
#include <qgsdatasourceuri.h>
#include <qgsfeaturerequest.h>
#include <qgsgeometry.h>
#include <qgslayertree.h>
#include <qgsmaplayer.h>
#include <qgsmemoryproviderutils.h>
#include <qgsproject.h>
#include <qgsproviderregistry.h>
#include <qgssinglesymbolrenderer.h>
#include <qgsstyle.h>
#include <qgssymbol.h>
#include <qgssymbollayerregistry.h>
#include <qgssymbollayerutils.h>
#include <qgsvectordataprovider.h>
#include <qgsvectorlayer.h>

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QTimer>

#include <utility>

namespace VTObjects {

namespace {

/// The classes QGIS has no symbol layer of, quoted for the log.
QStringList unknownLayerClasses(const QStringList& layerClasses)
{
    // A class counts as unknown when the registry has no metadata under that exact name.
    QgsSymbolLayerRegistry* registry = QgsApplication::symbolLayerRegistry();
    QStringList unknown;
    for (const QString& layerClass : layerClasses) {
        if (!registry->symbolLayerMetadata(layerClass))
            unknown << QStringLiteral("\"%1\"").arg(layerClass);
    }
    return unknown;
}

QString qgisTypeOf(int styleType)
{
    // Returns the type words that VTQgisStyleIndex::mayBeOfType is asked with. Every style type
    // other than point and line counts as fill.
    switch (styleType) {
    case GXStyle::ST_POINT:
        return QStringLiteral("marker");
    case GXStyle::ST_LINE:
        return QStringLiteral("line");
    default:
        return QStringLiteral("fill");
    }
}

int fieldTypeOf(QVariant::Type type)
{
    // Bool counts as an integer field. Date, DateTime and Time all collapse to FT_DATE, and any
    // other type becomes a string.
    switch (type) {
    case QVariant::Bool:
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
        return GXField::FT_INTEGER;
    case QVariant::Double:
        return GXField::FT_DOUBLE;
    case QVariant::Date:
    case QVariant::DateTime:
    case QVariant::Time:
        return GXField::FT_DATE;
    case QVariant::ByteArray:
        return GXField::FT_BLOB;
    default:
        return GXField::FT_STRING;
    }
}

QVariant::Type qtTypeOf(int fieldType)
{
    // FT_SHORT has no 16-bit counterpart here and becomes Int. FT_OID needs LongLong to hold large
    // feature ids.
    switch (fieldType) {
    case GXField::FT_SHORT:
    case GXField::FT_INTEGER:
        return QVariant::Int;
    case GXField::FT_OID:
        return QVariant::LongLong;
    case GXField::FT_DOUBLE:
        return QVariant::Double;
    case GXField::FT_DATE:
        return QVariant::Date;
    case GXField::FT_BLOB:
        return QVariant::ByteArray;
    default:
        return QVariant::String;
    }
}

// QGIS's categorized renderer keys its catch-all category by the empty value.
QgsRendererCategory qgsCategoryOf(const GXCategoryRenderItem& item)
{
    // The catch-all is found by comparing the value with the host's other-values label text. QGIS
    // keys that category by an empty value instead.
    const QString value = item.GetValue().toQString();
    const auto* style = dynamic_cast<const GXQgisStyle*>(item.GetStyle().get());
    // The category receives its own clone, since the renderer category takes the symbol over. A
    // style that is not a QGIS one gives a null symbol, and callers drop such categories.
    QgsSymbol* symbol = style && style->symbol() ? style->symbol()->clone() : nullptr;
    const bool other = value == GXCategorizedSymbolRender::OtherValuesLabel().toQString();
    return QgsRendererCategory(other ? QVariant(QString()) : QVariant(value), symbol, item.GetLabel().toQString());
}

// One value per distinct trimmed text, as the host's cursor would give it;
// text values stand trimmed so that they sort as they will be shown.
QVariantList representativesOf(const QSet<QVariant>& unique)
{
    QVariantList result;
    QSet<QString> seen;
    // QSet iteration order is unspecified, so when " A" and "A " both trim to "A", either may
    // survive. Values whose text trims to nothing are dropped.
    for (const QVariant& value : unique) {
        GXString text = variantOf(value).ToString();
        text.trim();
        const QString trimmed = text.toQString();
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        // Only strings are replaced by their trimmed text. A number stays a number, so the later
        // sort is numeric for it.
        result << (value.type() == QVariant::String ? QVariant(trimmed) : value);
    }
    return result;
}

} // namespace

int layerTypeOf(const QgsVectorLayer& layer)
{
    // Only points keep the single/multi distinction. Multi-line and multi-polygon layers report as
    // polyline and polygon, and a layer without geometry reports LT_UNKNOWN.
    switch (layer.geometryType()) {
    case QgsWkbTypes::PointGeometry:
        return QgsWkbTypes::isMultiType(layer.wkbType()) ? GXLayer::LT_MULTIPOINT : GXLayer::LT_POINT;
    case QgsWkbTypes::LineGeometry:
        return GXLayer::LT_POLYLINE;
    case QgsWkbTypes::PolygonGeometry:
        return GXLayer::LT_POLYGON;
    default:
        return GXLayer::LT_UNKNOWN;
    }
}

QgsWkbTypes::Type wkbTypeOf(int layerType)
{
    // Always a single-part type except for LT_MULTIPOINT. Unknown codes give NoGeometry.
    switch (layerType) {
    case GXLayer::LT_POINT:
        return QgsWkbTypes::Point;
    case GXLayer::LT_MULTIPOINT:
        return QgsWkbTypes::MultiPoint;
    case GXLayer::LT_POLYLINE:
        return QgsWkbTypes::LineString;
    case GXLayer::LT_POLYGON:
        return QgsWkbTypes::Polygon;
    default:
        return QgsWkbTypes::NoGeometry;
    }
}

GXRefPtr<GXFields> fieldsOf(const QgsVectorLayer& layer)
{
    GXRefPtr<GXFields> result(new GXFields);
    const QgsFields fields = layer.fields();
    // A layer without a data provider has no key columns, so no field is flagged as a system
    // field.
    const QgsAttributeList keys = layer.dataProvider() ? layer.dataProvider()->pkAttributeIndexes() : QgsAttributeList();
    for (int i = 0; i < fields.count(); ++i) {
        const QgsField field = fields.at(i);
        GXRefPtr<GXField> gxField(new GXField(GXString(field.name()), fieldTypeOf(field.type())));
        gxField->PutAliasName(GXString(field.alias()));
        // Joined and expression fields are not stored in the layer's own source, so they are
        // reported read-only like fields QGIS marks read-only.
        gxField->PutEditable(!field.isReadOnly() && fields.fieldOrigin(i) != QgsFields::OriginJoin
                             && fields.fieldOrigin(i) != QgsFields::OriginExpression);
        gxField->PutSystemField(keys.contains(i));
        result->AddField(gxField.get());
    }
    return result;
}

QgsFields qgsFieldsOf(GXFields* fields)
{
    QgsFields result;
    if (!fields)
        return result;
    // A null fields object gives an empty result. Geometry fields are skipped because QGIS keeps
    // geometry apart from the attributes.
    for (int i = 0; i < fields->GetFieldCount(); ++i) {
        const GXRefPtr<GXField> field = fields->GetField(i);
        if (!field || field->IsGeoField())
            continue;
        QgsField qgsField(field->GetName().toQString(), qtTypeOf(field->GetFieldType()));
        qgsField.setAlias(field->GetAliasName().toQString());
        result.append(qgsField);
    }
    return result;
}

GXVariant variantOf(const QVariant& value)
{
    // Both null and invalid values become an empty host variant, which is what GetValue reports
    // for a missing attribute too.
    if (value.isNull() || !value.isValid())
        return GXVariant();
    switch (value.type()) {
    case QVariant::Bool:
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
        // Bool becomes 0 or 1. Types not listed, dates included, are passed on as their text.
        return GXVariant(value.toLongLong());
    case QVariant::Double:
        return GXVariant(value.toDouble());
    default:
        return GXVariant(GXString(value.toString()));
    }
}

QString datasetNameOf(const QgsVectorLayer& layer)
{
    // A memory layer has no source to decode, so its layer name stands for the dataset.
    if (layer.providerType() == QLatin1String("memory"))
        return layer.name();
    const QVariantMap parts = QgsProviderRegistry::instance()->decodeUri(layer.providerType(), layer.source());
    // layerName is tried first (an OGR layer inside a file such as a GeoPackage), then table (a
    // database layer). For a shapefile /data/roads.shp neither is set and the file's complete base
    // name roads is used.
    for (const char* key : {"layerName", "table"}) {
        const QString name = parts.value(QLatin1String(key)).toString();
        if (!name.isEmpty())
            return name;
    }
    const QString path = parts.value(QStringLiteral("path")).toString();
    if (!path.isEmpty())
        return QFileInfo(path).completeBaseName();
    return layer.name();
}

QString schemaOf(const QgsVectorLayer& layer)
{
    if (layer.providerType() != QLatin1String("postgres"))
        return QString();
    // Only PostgreSQL layers have a schema here. Every other provider gives an empty string.
    return QgsDataSourceUri(layer.source()).schema();
}

bool namesDatasetOf(const QString& datasetName, const QgsVectorLayer& layer, Qt::CaseSensitivity cs)
{
    // Either the bare table or schema.table is accepted. A dataset survey.parcels names the layer
    // reading parcels in schema survey, and so does plain parcels.
    const QString table = datasetNameOf(layer);
    if (datasetName.compare(table, cs) == 0)
        return true;
    const QString schema = schemaOf(layer);
    return !schema.isEmpty() && datasetName.compare(schema + QLatin1Char('.') + table, cs) == 0;
}

// ogr2ogr and shp2pgsql often make multi-geometry tables for single
// features; QGIS's own digitizing stores a capture as the layer's type.
int geometryFitOf(const QgsVectorLayer& layer, int layerType)
{
    // Returns 0 for another geometry, 1 for a multi-type layer of the right geometry, and 2 for an
    // exact single type. LT_POINT gives 1 against a MultiPoint layer and 2 against a Point layer.
    // LT_MULTIPOINT falls to the default, which only an exact multipoint layer meets.
    const bool multi = QgsWkbTypes::isMultiType(layer.wkbType());
    switch (layerType) {
    case GXLayer::LT_POINT:
        return layer.geometryType() != QgsWkbTypes::PointGeometry ? 0 : multi ? 1 : 2;
    case GXLayer::LT_POLYLINE:
        return layer.geometryType() != QgsWkbTypes::LineGeometry ? 0 : multi ? 1 : 2;
    case GXLayer::LT_POLYGON:
        return layer.geometryType() != QgsWkbTypes::PolygonGeometry ? 0 : multi ? 1 : 2;
    default:
        return layerTypeOf(layer) == layerType ? 2 : 0;
    }
}

// ---------------------------------------------------------------------------

GXQgisCoordinateSystem::GXQgisCoordinateSystem(const QgsCoordinateReferenceSystem& crs)
    : GXCoordinateSystem(GXString(crs.authid().isEmpty() ? crs.toWkt() : crs.authid())), m_crs(crs)
{
}

// ---------------------------------------------------------------------------

GXQgisStyle::GXQgisStyle(QgsSymbol* symbol, const GXString& name)
    : GXStyle(symbol ? styleTypeOf(*symbol) : ST_FILL, name), m_symbol(symbol)
{
    // The host colour starts from the symbol's colour. A style without a symbol is a fill with no
    // colour set here.
    if (m_symbol)
        SetColor(m_symbol->color().rgba());
}

// Each copy owns a clone of the symbol, so copies never share or double-delete one.
GXQgisStyle::GXQgisStyle(const GXQgisStyle& other)
    : GXStyle(other), m_symbol(other.m_symbol ? other.m_symbol->clone() : nullptr)
{
}

GXQgisStyle::~GXQgisStyle() = default;

GXRefPtr<GXStyle> GXQgisStyle::Clone() const { return GXRefPtr<GXStyle>(new GXQgisStyle(*this)); }

GXStyle::StyleType GXQgisStyle::styleTypeOf(const QgsSymbol& symbol)
{
    // Fill symbols and any other QGIS symbol type are reported as fills.
    switch (symbol.type()) {
    case Qgis::SymbolType::Marker:
        return ST_POINT;
    case Qgis::SymbolType::Line:
        return ST_LINE;
    default:
        return ST_FILL;
    }
}

// ---------------------------------------------------------------------------

GXQgisStyleDB::GXQgisStyleDB(const GXString& name, const QString& path) : GXStyleDB(name), m_path(path) {}
GXQgisStyleDB::~GXQgisStyleDB() = default;

GXRefPtr<GXQgisStyleDB> GXQgisStyleDB::fromXml(const QString& path, const GXString& name)
{
    // No file is read here. Reading waits for the first question that needs the index.
    return GXRefPtr<GXQgisStyleDB>(new GXQgisStyleDB(name, path));
}

// Becomes true after the first index() call even when the path was empty or the read failed.
bool GXQgisStyleDB::isRead() const { return m_index != nullptr; }

bool GXQgisStyleDB::IsReadable() const
{
    // Forces the read, so that a file refused while reading reports false.
    index();
    return m_readable;
}

// Read on the first question: QGIS starts without paying for libraries the
// user may not touch that day.
const VTQgisStyleIndex& GXQgisStyleDB::index() const
{
    if (m_index)
        return *m_index;
    // The index exists before reading, so a failed or empty read still answers later questions and
    // is never tried again.
    m_index = std::make_unique<VTQgisStyleIndex>();
    QString reason;
    // An empty path leaves an empty index without logging or refusing.
    if (m_path.isEmpty())
        return *m_index;
    if (m_index->read(m_path, &reason))
        logLostSymbols();
    else
        refuse(reason);
    return *m_index;
}

// A refused file is no library, as if it had been refused at start: it
// leaves the loaded libraries for the record of skipped files, which the
// panel's empty palette names.
void GXQgisStyleDB::refuse(const QString& reason) const
{
    m_readable = false;
    qCWarning(vtcsmLog).noquote() << QStringLiteral("Style library %1 is skipped: %2").arg(logPath(m_path), reason);
    // Leaving the loaded libraries may release the last reference but this
    // one, which only counts.
    const GXRefPtr<GXQgisStyleDB> keep(const_cast<GXQgisStyleDB*>(this));
    // The file is listed as skipped only when it had been among the loaded libraries.
    if (GXStyleSystem::instance.RemoveStyleDB(this))
        GXStyleSystem::instance.AddSkippedStyleDB(GXString(m_path), GXString(reason));
}

// QGIS drops a symbol none of whose layers it can make, and a layer of a
// class it does not know, without a word. The file tells which symbols may
// be lost (an unknown layer class, no layers, a type QGIS lacks); they are
// few and parsed now, so that they are named whether or not anyone asks for
// them. Any other symbol QGIS cannot make is named when first asked for.
void GXQgisStyleDB::logLostSymbols() const
{
    // When the index reports the file as imported whole, every declared symbol is checked.
    // Otherwise only suspect ones are: an unknown layer class, no layers, or no possible type.
    const bool whole = m_index->isImportedWhole();
    for (const StyleLibrarySymbol& symbol : m_index->declared()) {
        const QStringList unknown = unknownLayerClasses(symbol.layerClasses);
        const bool neverParsed = !m_index->mayBeOfType(symbol.name, QStringLiteral("marker"))
            && !m_index->mayBeOfType(symbol.name, QStringLiteral("line"))
            && !m_index->mayBeOfType(symbol.name, QStringLiteral("fill"));
        if (!whole && unknown.isEmpty() && !symbol.layerClasses.isEmpty() && !neverParsed)
            continue;
        const QString classes = unknown.join(QStringLiteral(", "));
        // The index does not hold the name at all, so only the first symbols block was taken.
        if (!whole && !m_index->holds(symbol.name)) {
            logLostSymbol(symbol.name, QStringLiteral("QGIS reads the symbols of the first <symbols> element only"));
        } else if (!m_index->symbol(symbol.name)) {
            logLostSymbol(symbol.name,
                          unknown.isEmpty()
                              ? QStringLiteral("QGIS cannot make a symbol of it")
                              : QStringLiteral("its symbol layers name classes QGIS does not know: %1").arg(classes));
        } else if (!unknown.isEmpty() && !m_lost.contains(symbol.name)) {
            m_lost.insert(symbol.name);
            qCWarning(vtcsmLog).noquote()
                << QStringLiteral("Symbol \"%1\" of style library %2 lacks its symbol layers of classes QGIS does "
                                  "not know: %3")
                       .arg(symbol.name, logPath(m_path), classes);
        }
    }
}

void GXQgisStyleDB::logLostSymbol(const QString& name, const QString& why) const
{
    // m_lost makes each symbol's warning appear at most once per library.
    if (m_lost.contains(name))
        return;
    m_lost.insert(name);
    qCWarning(vtcsmLog).noquote()
        << QStringLiteral("Symbol \"%1\" of style library %2 is skipped: %3").arg(name, logPath(m_path), why);
}

void GXQgisStyleDB::AddStyle(GXStyle* style)
{
    const auto* qgisStyle = dynamic_cast<GXQgisStyle*>(style);
    // Only QGIS styles with a symbol can be added. Anything else is ignored without a word.
    if (!qgisStyle || !qgisStyle->symbol())
        return;
    // As in a QGIS style, a symbol is known by its name alone.
    m_added[style->GetName().toStdWString()] = qgisStyle->Clone();
}

GXRefPtr<GXStyle> GXQgisStyleDB::FindStyle(int styleType, const GXString& name) const
{
    // An added style shadows the file under the same name, even for another type: it then gives
    // null without consulting the file.
    const auto added = m_added.find(name.toStdWString());
    if (added != m_added.end())
        return added->second->GetStyleType() == styleType ? added->second : nullptr;
    const std::pair<int, std::wstring> key(styleType, name.toStdWString());
    // m_found caches results per type and name, null results included, so a symbol that cannot be
    // made is parsed only once.
    const auto it = m_found.find(key);
    if (it != m_found.end())
        return it->second;
    // A name the file lacks is answered by the index alone and not kept: a
    // layer may hold a million values without a symbol.
    const QString symbolName = name.toQString();
    // The index's cheap type check answers most names. Such negative answers are not cached, so
    // the cache grows only with names the file may hold.
    if (!index().mayBeOfType(symbolName, qgisTypeOf(styleType)))
        return nullptr;
    GXRefPtr<GXStyle> style;
    std::unique_ptr<QgsSymbol> symbol = index().symbol(symbolName);
    if (!symbol)
        logLostSymbol(symbolName, QStringLiteral("QGIS cannot make a symbol of it"));
    else if (GXQgisStyle::styleTypeOf(*symbol) == styleType)
        style = new GXQgisStyle(symbol.release(), name);
    // A symbol QGIS cannot read is parsed once only.
    m_found.emplace(key, style);
    return style;
}

QStringList GXQgisStyleDB::names() const
{
    // The file's names come first, then added names not already among them. Sorting puts all of
    // them in one alphabetical order.
    QStringList names = index().names();
    for (const auto& entry : m_added) {
        const QString name = QString::fromStdWString(entry.first);
        if (!names.contains(name))
            names << name;
    }
    names.sort();
    return names;
}

// Counts names, not styles. GetStyles gives fewer entries when some names yield no symbol.
int GXQgisStyleDB::GetStyleCount() const { return names().size(); }

std::vector<GXRefPtr<GXStyle>> GXQgisStyleDB::GetStyles() const
{
    std::vector<GXRefPtr<GXStyle>> styles;
    const QStringList all = names();
    // The result is grouped by type (points, lines, then fills), each group in name order. This
    // parses every symbol of the library.
    for (int type : {GXStyle::ST_POINT, GXStyle::ST_LINE, GXStyle::ST_FILL}) {
        for (const QString& name : all) {
            if (GXRefPtr<GXStyle> style = FindStyle(type, GXString(name)))
                styles.push_back(style);
        }
    }
    return styles;
}

// ---------------------------------------------------------------------------

int GXQgisFieldLookup::indexOf(const GXString& name)
{
    // A one-entry cache keyed on the last name asked. Features of one cursor share it, so reading
    // one field across many features looks the name up only once. An unknown name caches -1.
    if (!m_hasLast || name.toStdWString() != m_lastName) {
        m_lastName = name.toStdWString();
        m_lastIndex = m_fields.indexFromName(name.toQString());
        m_hasLast = true;
    }
    return m_lastIndex;
}

GXQgisFeature::GXQgisFeature(const QgsFeature& feature, std::shared_ptr<GXQgisFieldLookup> lookup)
    : m_feature(feature), m_lookup(std::move(lookup))
{
    // The host feature takes QGIS's feature id as its FID.
    SetFID(feature.id());
}

bool GXQgisFeature::GetValue(const GXString& fieldName, GXVariant& value) const
{
    const int index = m_lookup->indexOf(fieldName);
    // A field the layer lacks clears the value and reports false, rather than reading attribute
    // -1.
    if (index < 0) {
        value = GXVariant();
        return false;
    }
    value = variantOf(m_feature.attribute(index));
    return true;
}

const GXGeometry& GXQgisFeature::GetGeometry() const
{
    // The geometry is converted at most once per feature. A null QGIS geometry leaves the empty
    // default.
    if (m_geometryRead)
        return m_geometry;
    m_geometryRead = true;
    const QgsGeometry geometry = m_feature.geometry();
    if (geometry.isNull())
        return m_geometry;
    std::vector<GXPoint> points;
    // All vertices of all parts and rings are listed in order into one sequence, with x and y
    // only.
    for (auto it = geometry.vertices_begin(); it != geometry.vertices_end(); ++it)
        points.push_back({(*it).x(), (*it).y()});
    // Any geometry type other than point or line is taken as a polygon.
    const GXGeometry::GeometryType type = geometry.type() == QgsWkbTypes::PointGeometry  ? GXGeometry::GT_POINT
                                          : geometry.type() == QgsWkbTypes::LineGeometry ? GXGeometry::GT_POLYLINE
                                                                                         : GXGeometry::GT_POLYGON;
    m_geometry = GXGeometry(type, std::move(points));
    return m_geometry;
}

// ---------------------------------------------------------------------------

GXQgisFeatureCursor::GXQgisFeatureCursor(QgsVectorLayer* layer, GXQueryFilter* filter) : GXFeatureCursor(nullptr)
{
    if (!layer)
        return;
    m_lookup = std::make_shared<GXQgisFieldLookup>(layer->fields());
    QgsFeatureRequest request;
    // Features are fetched without geometry because the cursor serves attributes. GetGeometry on
    // them therefore returns the empty geometry.
    request.setFlags(QgsFeatureRequest::NoGeometry);
    const QString where = filter ? filter->GetWhereClause().toQString() : QString();
    // The where clause is handed to QGIS as an expression. A blank one returns every feature.
    if (!where.trimmed().isEmpty())
        request.setFilterExpression(where);
    m_iterator = layer->getFeatures(request);
}

GXRefPtr<GXFeature> GXQgisFeatureCursor::NextFeature()
{
    QgsFeature feature;
    if (!m_iterator.nextFeature(feature))
        return nullptr;
    // Every feature of this cursor shares the one field lookup.
    return GXRefPtr<GXFeature>(new GXQgisFeature(feature, m_lookup));
}

// ---------------------------------------------------------------------------

GXQgisFeatureTable::GXQgisFeatureTable(std::unique_ptr<QgsVectorLayer> layer, int tableType)
    : GXFeatureTable(GXString(datasetNameOf(*layer)), tableType, layerTypeOf(*layer), fieldsOf(*layer).get()),
      m_layer(std::move(layer))
{
}

GXQgisFeatureTable::~GXQgisFeatureTable() = default;

// A table opened for its structure is not edited through the host library.
void GXQgisFeatureTable::AddFeature(GXFeature* /*feature*/) {}

// QGIS's count can be -1 when the provider does not know it.
long long GXQgisFeatureTable::GetFeatureCount() const { return m_layer->featureCount(); }

GXRefPtr<GXCursor> GXQgisFeatureTable::Search(GXQueryFilter* filter) const
{
    // Each search opens a new iterator on the owned layer.
    return GXRefPtr<GXCursor>(new GXQgisFeatureCursor(m_layer.get(), filter));
}

// ---------------------------------------------------------------------------

GXQgisLayer::GXQgisLayer(QgsMapLayer* layer) : m_layer(layer) {}
GXQgisLayer::~GXQgisLayer() = default;
GXString GXQgisLayer::GetLayerName() const { return m_layer ? GXString(m_layer->name()) : GXString(); }

void GXQgisLayer::SetLayerName(const GXString& name)
{
    if (m_layer)
        m_layer->setName(name.toQString());
}

// ---------------------------------------------------------------------------

GXQgisFeatureLayer::GXQgisFeatureLayer(QgsVectorLayer* layer, bool owned)
    : m_layer(layer), m_owned(owned ? layer : nullptr)
{
    // Without a layer nothing is connected, and every accessor answers empty.
    if (!layer)
        return;
    // The layer is the connection's context, so the connection ends if the layer is deleted first.
    m_rendererChanged =
        QObject::connect(layer, &QgsMapLayer::rendererChanged, layer, [this]() { onLayerRendererChanged(); });
    // Reads whatever renderer the layer already wears, so a categorized one is followed from the
    // start.
    onLayerRendererChanged();
}

GXQgisFeatureLayer::~GXQgisFeatureLayer()
{
    // Disconnecting first keeps a renderer signal from reaching this object while it is being torn
    // down.
    QObject::disconnect(m_rendererChanged);
    stopFollowing();
}

// This custom property key keeps the symbol library's name on the QGIS layer, where it is saved
// with the project.
QString GXQgisFeatureLayer::symbolDbProperty() { return QStringLiteral("symbolicmapping/symbolDb"); }

GXString GXQgisFeatureLayer::GetLayerName() const { return m_layer ? GXString(m_layer->name()) : GXString(); }

void GXQgisFeatureLayer::SetLayerName(const GXString& name)
{
    if (m_layer)
        m_layer->setName(name.toQString());
}

// Stays true only while the QGIS layer object still exists.
bool GXQgisFeatureLayer::IsVectorLayer() const { return !m_layer.isNull(); }

GXString GXQgisFeatureLayer::GetClassNameStr() const
{
    // Memory-provider layers report a distinct class name, so the host can tell scratch layers
    // apart.
    if (m_layer && m_layer->providerType() == QLatin1String("memory"))
        return GXString(L"GXMemoryFeatureLayer");
    return GXString(L"GXFeatureLayer");
}

int GXQgisFeatureLayer::GetLayerType() const { return m_layer ? layerTypeOf(*m_layer) : LT_UNKNOWN; }
GXString GXQgisFeatureLayer::GetTableName() const { return m_layer ? GXString(datasetNameOf(*m_layer)) : GXString(); }

// The schema is named only when the project holds the table in another
// schema too: a catalogue without it then works on any team's database.
GXString GXQgisFeatureLayer::GetDatasetName() const
{
    if (!m_layer)
        return GXString();
    const QString table = datasetNameOf(*m_layer);
    const QString schema = schemaOf(*m_layer);
    if (schema.isEmpty() || !m_layer->project())
        return GXString(table);
    // Example: if the project reads parcels in schemas a and b, this layer answers a.parcels. With
    // only schema a it answers parcels. Layers without a schema are not counted as conflicts.
    for (QgsMapLayer* other : m_layer->project()->mapLayers()) {
        const auto* vector = qobject_cast<QgsVectorLayer*>(other);
        if (vector && vector != m_layer && datasetNameOf(*vector).compare(table, Qt::CaseInsensitive) == 0
            && !schemaOf(*vector).isEmpty() && schemaOf(*vector) != schema)
            return GXString(schema + QLatin1Char('.') + table);
    }
    return GXString(table);
}

// PostgreSQL folds unquoted names to lower case and SQLite ignores case, so
// a catalogue's "ControlPoint" may be the table controlpoint; a name in its
// own case still wins. A scratch layer made before the table joined the
// project gives way to the table.
int GXQgisFeatureLayer::MatchDataset(const GXString& datasetName, int layerType) const
{
    if (!m_layer)
        return DM_NONE;
    const int fit = geometryFitOf(*m_layer, layerType);
    const QString name = datasetName.toQString();
    // A geometry that does not fit, or a name that does not match even ignoring case, is no match
    // at all.
    if (fit == 0 || !namesDatasetOf(name, *m_layer, Qt::CaseInsensitive))
        return DM_NONE;
    // A memory layer is always a scratch match, whatever the case or multi-ness, so it ranks as
    // one to give way.
    if (m_layer->providerType() == QLatin1String("memory"))
        return DM_SCRATCH;
    const bool exact = namesDatasetOf(name, *m_layer, Qt::CaseSensitive);
    // Example: ControlPoint against a Point layer reading controlpoint gives fit 2, not exact,
    // hence DM_IGNORING_CASE. Against a MultiPoint layer reading ControlPoint it gives DM_MULTI.
    if (fit == 2)
        return exact ? DM_EXACT : DM_IGNORING_CASE;
    return exact ? DM_MULTI : DM_MULTI_IGNORING_CASE;
}
GXRefPtr<GXFields> GXQgisFeatureLayer::GetFields() const { return m_layer ? fieldsOf(*m_layer) : nullptr; }

// A QGIS layer reads what its provider gives; another table cannot be slid
// under it.
void GXQgisFeatureLayer::SetDatasource(GXFeatureTable* /*table*/) {}

// Every renderer change reaches onLayerRendererChanged, so a followed
// renderer is the one the layer wears now.
QgsCategorizedSymbolRenderer* GXQgisFeatureLayer::followedRenderer() const
{
    // Null unless a render is followed and the layer still wears a categorized renderer. Callbacks
    // then edit that renderer in place.
    QgsFeatureRenderer* renderer = m_render && m_layer ? m_layer->renderer() : nullptr;
    if (!renderer || renderer->type() != QLatin1String("categorizedSymbol"))
        return nullptr;
    return static_cast<QgsCategorizedSymbolRenderer*>(renderer);
}

void GXQgisFeatureLayer::follow(GXMatchToSymbolsRender* render)
{
    // The previous render is released first, so it never keeps this layer as its observer after
    // being replaced.
    stopFollowing();
    m_render = render;
    if (render)
        render->SetObserver(this);
}

void GXQgisFeatureLayer::stopFollowing()
{
    // The observer is cleared only if it is still this layer, since another layer may have taken
    // the render over.
    if (m_render && m_render->GetObserver() == this)
        m_render->SetObserver(nullptr);
    m_render = nullptr;
}

// A categorized renderer the layer got elsewhere (a saved project, the
// layer's properties, the user's Python console) is seen as it is.
void GXQgisFeatureLayer::onLayerRendererChanged()
{
    // Set while this layer installs or re-announces its own renderer, so its own change is not
    // read back into a new render object.
    if (m_ownChange)
        return;
    const QgsFeatureRenderer* renderer = m_layer ? m_layer->renderer() : nullptr;
    // Any other renderer type ends following, and GetRender then falls back to a single symbol or
    // nothing.
    if (!renderer || renderer->type() != QLatin1String("categorizedSymbol")) {
        stopFollowing();
        return;
    }
    const auto* categorized = static_cast<const QgsCategorizedSymbolRenderer*>(renderer);
    GXRefPtr<GXMatchToSymbolsRender> render(new GXMatchToSymbolsRender(GXString(categorized->classAttribute())));
    for (const QgsRendererCategory& category : categorized->categories()) {
        const QString value = category.value().toString();
        // An empty value is QGIS's catch-all, mapped back to the host's other-values label so
        // qgsCategoryOf can reverse it.
        const bool other = value.isEmpty();
        if (other)
            render->SetIsShowOtherValue(true);
        // Each category symbol is cloned, because the host style owns its own symbol apart from
        // the renderer's.
        render->AddCategory(other ? GXCategorizedSymbolRender::OtherValuesLabel() : GXString(value),
                            GXString(category.label()),
                            new GXQgisStyle(category.symbol() ? category.symbol()->clone() : nullptr,
                                            GXString(value)),
                            false, 0, 0);
    }
    // The symbol library name is read back from the layer's custom property, which SetSymbolRender
    // and OnRenderChanged write.
    render->setSymbolDB(GXString(m_layer->customProperty(symbolDbProperty()).toString()));
    follow(render.get());
}

GXRefPtr<GXRender> GXQgisFeatureLayer::GetRender() const
{
    if (!m_layer || !m_layer->renderer())
        return nullptr;
    // A followed categorized render is returned as the same object, so host edits keep reaching
    // this layer.
    if (m_render)
        return m_render;
    const QgsFeatureRenderer* renderer = m_layer->renderer();
    // Only single-symbol renderers are rebuilt, each call anew. Every other QGIS renderer gives
    // null.
    if (renderer->type() != QLatin1String("singleSymbol"))
        return nullptr;
    const auto* single = static_cast<const QgsSingleSymbolRenderer*>(renderer);
    QgsSymbol* symbol = single->symbol() ? single->symbol()->clone() : nullptr;
    return GXRefPtr<GXRender>(new GXSimpleRender(new GXQgisStyle(symbol, GXString(L"default"))));
}

void GXQgisFeatureLayer::SetSymbolRender(GXRender* render)
{
    if (!m_layer)
        return;
    auto* categorized = dynamic_cast<GXCategorizedSymbolRender*>(render);
    if (!categorized) {
        if (auto* simple = dynamic_cast<GXSimpleRender*>(render)) {
            // The renderer changes only for a QGIS style with a symbol. A repaint is still queued
            // for any simple render.
            const auto* style = dynamic_cast<const GXQgisStyle*>(simple->GetStyle().get());
            if (style && style->symbol())
                m_layer->setRenderer(new QgsSingleSymbolRenderer(style->symbol()->clone()));
            scheduleRepaint(false);
        }
        return;
    }
    auto* qgisRenderer = new QgsCategorizedSymbolRenderer(categorized->GetExpression().toQString());
    for (int i = 0; i < categorized->GetCategoryCount(); ++i) {
        const QgsRendererCategory category = qgsCategoryOf(*categorized->GetCategory(i));
        // Categories whose style is not a QGIS style have no symbol and are left out of QGIS's
        // renderer.
        if (category.symbol())
            qgisRenderer->addCategory(category);
    }
    auto* matching = dynamic_cast<GXMatchToSymbolsRender*>(render);
    {
        // Guards both steps, so the rendererChanged signal from setRenderer does not rebuild a
        // render over the one just given.
        const QScopedValueRollback<bool> own(m_ownChange, true);
        m_layer->setCustomProperty(symbolDbProperty(), matching ? matching->getSymbolDB().toQString() : QString());
        m_layer->setRenderer(qgisRenderer);
    }
    // A plain categorized renderer is QGIS's from now on, read back as it is.
    if (matching)
        follow(matching);
    else
        onLayerRendererChanged();
    scheduleRepaint(false);
}

void GXQgisFeatureLayer::OnCategoryAdded(GXCategorizedSymbolRender* render, GXCategoryRenderItem* item)
{
    QgsCategorizedSymbolRenderer* followed = followedRenderer();
    // Only the followed render's callbacks count. A render held by another layer, or one whose
    // QGIS renderer has been replaced, is ignored.
    if (!followed || render != m_render.get() || !item)
        return;
    const QgsRendererCategory category = qgsCategoryOf(*item);
    // A category whose style is not a QGIS style is skipped, but the legend is still marked stale.
    if (category.symbol())
        followed->addCategory(category);
    scheduleRepaint(true);
}

void GXQgisFeatureLayer::OnRenderChanged(GXCategorizedSymbolRender* render)
{
    QgsCategorizedSymbolRenderer* followed = followedRenderer();
    if (!followed || render != m_render.get())
        return;
    // Rare (a cleared renderer, another field): QGIS's copy is made anew.
    followed->setClassAttribute(render->GetExpression().toQString());
    // All categories are rebuilt from the host render, in its order, on the renderer the layer
    // already wears.
    followed->deleteAllCategories();
    for (int i = 0; i < render->GetCategoryCount(); ++i) {
        const QgsRendererCategory category = qgsCategoryOf(*render->GetCategory(i));
        if (category.symbol())
            followed->addCategory(category);
    }
    m_layer->setCustomProperty(symbolDbProperty(), m_render->getSymbolDB().toQString());
    scheduleRepaint(true);
}

// Many categories may arrive in one go; QGIS redraws the layer once after,
// and its legend lists categories added to the renderer the layer wears.
void GXQgisFeatureLayer::scheduleRepaint(bool categoriesChanged)
{
    // Staleness accumulates, so one change to categories among several repaint requests still
    // refreshes the legend.
    m_legendStale = m_legendStale || categoriesChanged;
    if (m_repaintScheduled || !m_layer)
        return;
    m_repaintScheduled = true;
    // The reference keeps this wrapper alive until the timer fires. The layer as the timer's
    // context drops the call if the layer is deleted first.
    GXRefPtr<GXQgisFeatureLayer> self(this);
    QTimer::singleShot(0, m_layer.data(), [self]() {
        GXQgisFeatureLayer* layer = self.get();
        layer->m_repaintScheduled = false;
        if (!layer->m_layer)
            return;
        // The re-announced rendererChanged runs under m_ownChange, so onLayerRendererChanged
        // ignores it while the legend rebuilds its categories.
        if (std::exchange(layer->m_legendStale, false)) {
            const QScopedValueRollback<bool> own(layer->m_ownChange, true);
            emit layer->m_layer->rendererChanged();
        }
        layer->m_layer->emitStyleChanged();
        layer->m_layer->triggerRepaint();
    });
}

GXRefPtr<GXStyle> GXQgisFeatureLayer::GetDefaultStyle() const
{
    // Made on first request and then kept. defaultSymbol returns a new symbol that the style takes
    // over.
    if (!m_defaultStyle && m_layer)
        m_defaultStyle = new GXQgisStyle(QgsSymbol::defaultSymbol(m_layer->geometryType()), GXString(L"default"));
    return m_defaultStyle;
}

GXRefPtr<GXCursor> GXQgisFeatureLayer::Search(GXQueryFilter* filter) const
{
    if (!m_layer)
        return nullptr;
    return GXRefPtr<GXCursor>(new GXQgisFeatureCursor(m_layer.data(), filter));
}

bool GXQgisFeatureLayer::GetDistinctValues(const GXString& fieldName, std::vector<GXString>& values) const
{
    values.clear();
    if (!m_layer)
        return false;
    // A where clause set on the layer's filter is the host library's to
    // evaluate; QGIS's unique values would not honour it.
    const GXRefPtr<GXQueryFilter> filter = query_filter();
    // A where clause hands the work to the base implementation, which reads through the filtered
    // host cursor.
    if (filter && !filter->GetWhereClause().toQString().trimmed().isEmpty())
        return GXFeatureLayer::GetDistinctValues(fieldName, values);
    // By exact name, as the host's cursor reads a feature's value.
    const int index = m_layer->fields().indexFromName(fieldName.toQString());
    // A field the layer lacks is no error: the answer is true with no values.
    if (index < 0)
        return true;
    QVariantList distinct = representativesOf(m_layer->uniqueValues(index));
    // QGIS's sort compares numbers numerically and text as text, so 2 comes before 10.
    QgsSymbolLayerUtils::sortVariantList(distinct, Qt::AscendingOrder);
    values.reserve(static_cast<std::size_t>(distinct.size()));
    for (const QVariant& value : qAsConst(distinct)) {
        GXString text = variantOf(value).ToString();
        // Non-string values are trimmed as text too, so every returned value matches what
        // representativesOf compared.
        values.push_back(text.trim());
    }
    return true;
}

// Returns null when the wrapper never owned its layer. Afterwards the wrapper only refers to the
// layer.
QgsVectorLayer* GXQgisFeatureLayer::releaseOwnership() { return m_owned.release(); }

// ---------------------------------------------------------------------------

GXQgisMap::GXQgisMap(QgsProject* project, CurrentLayerGetter getCurrent, CurrentLayerSetter setCurrent)
    : m_project(project), m_getCurrent(std::move(getCurrent)), m_setCurrent(std::move(setCurrent))
{
    if (project) {
        // The lambda has no context object and uses this, so the destructor disconnects it.
        // Dropping wrappers here means a removed layer's wrapper is never handed out again.
        m_removed = QObject::connect(project, qOverload<const QStringList&>(&QgsProject::layersWillBeRemoved), [this](const QStringList& ids) {
            for (const QString& id : ids)
                m_wrappers.remove(id);
        });
    }
}

GXQgisMap::~GXQgisMap() { QObject::disconnect(m_removed); }

GXRefPtr<GXLayer> GXQgisMap::wrapperOf(QgsMapLayer* layer) const
{
    if (!layer)
        return nullptr;
    // Wrappers are kept per layer id, so repeated calls return the same object, and with it any
    // followed renderer.
    const auto it = m_wrappers.constFind(layer->id());
    if (it != m_wrappers.constEnd())
        return it.value();
    GXRefPtr<GXLayer> wrapper;
    // Wrappers made here never own their vector layer, since the project does.
    if (auto* vector = qobject_cast<QgsVectorLayer*>(layer))
        wrapper = new GXQgisFeatureLayer(vector, false);
    else
        wrapper = new GXQgisLayer(layer);
    m_wrappers.insert(layer->id(), wrapper);
    return wrapper;
}

std::vector<GXRefPtr<GXLayer>> GXQgisMap::GetLayers(bool /*recursive*/) const
{
    std::vector<GXRefPtr<GXLayer>> layers;
    if (!m_project)
        return layers;
    // Groups are walked always: a QGIS user keeps datasets in groups and still
    // means them.
    const QList<QgsLayerTreeLayer*> nodes = m_project->layerTreeRoot()->findLayers();
    layers.reserve(static_cast<std::size_t>(nodes.size()));
    for (const QgsLayerTreeLayer* node : nodes) {
        // A tree node whose layer is not loaded is skipped.
        if (QgsMapLayer* layer = node->layer())
            layers.push_back(wrapperOf(layer));
    }
    return layers;
}

QgsMapLayer* GXQgisMap::mapLayerOf(GXLayer* layer)
{
    // Any GXLayer other than these two QGIS wrappers has no QGIS layer, and gives null.
    if (auto* feature = dynamic_cast<GXQgisFeatureLayer*>(layer))
        return feature->vectorLayer();
    if (auto* other = dynamic_cast<GXQgisLayer*>(layer))
        return other->mapLayer();
    return nullptr;
}

void GXQgisMap::AddLayer(GXLayer* layer)
{
    auto* feature = dynamic_cast<GXQgisFeatureLayer*>(layer);
    // Only QGIS feature layers with a live vector layer can be added. Others are ignored.
    if (!m_project || !feature || !feature->vectorLayer())
        return;
    QgsVectorLayer* vector = feature->vectorLayer();
    // A layer already in the project is left where it is and keeps its wrapper.
    if (m_project->mapLayer(vector->id()))
        return;
    // Ownership passes to the project, and the given wrapper is cached under the id, so GetLayers
    // returns this very object.
    feature->releaseOwnership();
    m_wrappers.insert(vector->id(), GXRefPtr<GXLayer>(layer));
    // QGIS would put it into the group of the current layer, where a user
    // who keeps "Buildings" in a group does not look for a forest layer.
    m_project->addMapLayer(vector, false);
    // With false, QGIS adds no tree node of its own. The node is then inserted at the top of the
    // root.
    m_project->layerTreeRoot()->insertLayer(0, vector);
}

QStringList GXQgisMap::nearMisses(const QString& datasetName, int layerType) const
{
    QStringList misses;
    for (const GXRefPtr<GXLayer>& layer : GetLayers(true)) {
        const auto* feature = dynamic_cast<const GXQgisFeatureLayer*>(layer.get());
        const QgsVectorLayer* vector = feature ? feature->vectorLayer() : nullptr;
        // Only layers that do not take the dataset are considered. Non-vector layers never count.
        if (!vector || feature->MatchDataset(GXString(datasetName), layerType) != GXFeatureLayer::DM_NONE)
            continue;
        const QString table = datasetNameOf(*vector);
        const QString schema = schemaOf(*vector);
        const QString qualified = schema.isEmpty() ? table : schema + QLatin1Char('.') + table;
        // Example: a polygon dataset roads against a layer reading roads as LineString fails only
        // on geometry, giving layer "Roads" reads roads but holds LineString features.
        if (namesDatasetOf(datasetName, *vector, Qt::CaseInsensitive))
            misses << QObject::tr("layer \"%1\" reads %2 but holds %3 features")
                          .arg(vector->name(), qualified, QgsWkbTypes::displayString(vector->wkbType()));
        else if (!schema.isEmpty() && datasetName.endsWith(QLatin1Char('.') + table, Qt::CaseInsensitive))
            misses << QObject::tr("layer \"%1\" reads %2 in schema %3").arg(vector->name(), table, schema);
    }
    return misses;
}

void GXQgisMap::RemoveLayer(GXLayer* layer)
{
    QgsMapLayer* mapLayer = mapLayerOf(layer);
    // Only a layer still in this project is removed. The removal signal then drops its wrapper.
    if (m_project && mapLayer && m_project->mapLayer(mapLayer->id()))
        m_project->removeMapLayer(mapLayer->id());
}

GXRefPtr<GXLayer> GXQgisMap::GetCurrentLayer() const
{
    QgsMapLayer* current = m_getCurrent ? m_getCurrent() : nullptr;
    // A current layer from another project, or one already removed, counts as none.
    if (!current || !m_project || !m_project->mapLayer(current->id()))
        return nullptr;
    return wrapperOf(current);
}

void GXQgisMap::SetCurrentLayer(GXLayer* layer)
{
    // A layer with no QGIS layer behind it passes null, which the setter receives as it is.
    if (m_setCurrent)
        m_setCurrent(mapLayerOf(layer));
}

GXRefPtr<GXCoordinateSystem> GXQgisMap::GetSpatialReference() const
{
    if (!m_project)
        return nullptr;
    // A new wrapper each call, identified by the CRS's authority id, or its WKT when it has none.
    return GXRefPtr<GXCoordinateSystem>(new GXQgisCoordinateSystem(m_project->crs()));
}

void GXQgisMap::SetSpatialReference(GXCoordinateSystem* spatialReference)
{
    // Only QGIS coordinate systems are applied. Any other kind leaves the project's CRS unchanged.
    if (auto* crs = dynamic_cast<GXQgisCoordinateSystem*>(spatialReference); crs && m_project)
        m_project->setCrs(crs->crs());
}

} // namespace VTObjects
