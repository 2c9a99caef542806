/*
 * Translates between QGIS vector layers and the GX layer and field model. Geometry types map to GX
 * layer types and back, and QGIS fields become GX fields carrying alias, editability, primary-key
 * and string-length information. Attribute values turn into GXVariant numbers or strings. Dataset
 * names are matched against a layer's table, bare or schema-qualified. A layer's geometry is rated
 * for how well it fits a GX layer type.
 */
#include "VTQgisConversions.h"

#include <qgsdatasourceuri.h>
#include <qgsproviderregistry.h>
#include <qgsvectordataprovider.h>
#include <qgsvectorlayer.h>

#include <QFileInfo>

namespace VTObjects {

namespace {

// Bool counts as an integer; every type not listed, including strings and lists, becomes
// FT_STRING.
int fieldTypeOf(QVariant::Type type)
{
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

// Not the inverse of fieldTypeOf: FT_INTEGER gives Int, not LongLong, and FT_DATE always gives
// Date, so a DateTime or Time field comes back as Date.
QVariant::Type qtTypeOf(int fieldType)
{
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

} // namespace

// Only points keep the multi distinction; a multi line or polygon layer still gives LT_POLYLINE or
// LT_POLYGON, and null or unknown geometry gives LT_UNKNOWN.
int layerTypeOf(const QgsVectorLayer& layer)
{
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
    // Without a data provider no field is flagged as a system field.
    const QgsAttributeList keys = layer.dataProvider() ? layer.dataProvider()->pkAttributeIndexes() : QgsAttributeList();
    for (int i = 0; i < fields.count(); ++i) {
        const QgsField field = fields.at(i);
        GXRefPtr<GXField> gxField(new GXField(GXString(field.name()), fieldTypeOf(field.type())));
        gxField->PutAliasName(GXString(field.alias()));
        // Joined and expression fields take their values from another layer or an expression, so
        // they are not editable even when not read-only.
        gxField->PutEditable(!field.isReadOnly() && fields.fieldOrigin(i) != QgsFields::OriginJoin
                             && fields.fieldOrigin(i) != QgsFields::OriginExpression);
        gxField->PutSystemField(keys.contains(i));
        // QGIS gives other types' precision as their length.
        if (field.type() == QVariant::String)
            gxField->PutLength(field.length());
        result->AddField(gxField.get());
    }
    return result;
}

QgsFields qgsFieldsOf(GXFields* fields)
{
    QgsFields result;
    if (!fields)
        return result;
    for (int i = 0; i < fields->GetFieldCount(); ++i) {
        const GXRefPtr<GXField> field = fields->GetField(i);
        // QgsFields holds attributes only, so geometry fields and null entries are skipped.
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
    // Null and invalid values give an empty GXVariant; dates and byte arrays reach the default
    // case and become their toString text.
    if (value.isNull() || !value.isValid())
        return GXVariant();
    switch (value.type()) {
    case QVariant::Bool:
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
        return GXVariant(value.toLongLong());
    case QVariant::Double:
        return GXVariant(value.toDouble());
    default:
        return GXVariant(GXString(value.toString()));
    }
}

// Tries the decoded URI's layerName, then table, then the file's complete base name (a path ending
// "roads.v2.shp" gives "roads.v2"), then the layer's name.
QString datasetNameOf(const QgsVectorLayer& layer)
{
    if (layer.providerType() == QLatin1String("memory"))
        return layer.name();
    const QVariantMap parts = QgsProviderRegistry::instance()->decodeUri(layer.providerType(), layer.source());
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
    // Only PostgreSQL layers yield a schema, so for the others namesDatasetOf tries just the bare
    // name.
    if (layer.providerType() != QLatin1String("postgres"))
        return QString();
    return QgsDataSourceUri(layer.source()).schema();
}

// For a PostgreSQL table roads in schema public, both "roads" and "public.roads" match, compared
// with the given case sensitivity.
bool namesDatasetOf(const QString& datasetName, const QgsVectorLayer& layer, Qt::CaseSensitivity cs)
{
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
    // Returns 0 for a different geometry, 1 for the same geometry stored as a multi type, 2 for an
    // exact single type. LT_MULTIPOINT takes the default branch: a multipoint layer gives 2, a
    // single point layer 0.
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

} // namespace VTObjects
