#include "VtOperateFeatureTable.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTextCodec>

#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace VTObjects;

// Shape files are read whole into an in-memory table when opened.
//
// Which tables are attribute tables (type 5, not offered as layers):
// - a .dbf opened on its own: it has records but no shapes;
// - a .shp whose shape type is NULL: every record is a null shape;
// - a .shp of multipatches: surfaces this host cannot draw as points, lines or areas.
// Every other shape type gives a shape table (type 2) with the matching layer type.
//
// A .shp without its .dbf still gives its shapes, with no attribute fields.
// Anything shapelib cannot open, any other suffix and shape types outside the
// format give null.

namespace {

struct ShpCloser
{
    void operator()(SHPInfo* handle) const { SHPClose(handle); }
};
struct DbfCloser
{
    void operator()(DBFInfo* handle) const { DBFClose(handle); }
};
struct ObjectDeleter
{
    void operator()(SHPObject* object) const { SHPDestroyObject(object); }
};
using ShpHandle = std::unique_ptr<SHPInfo, ShpCloser>;
using DbfHandle = std::unique_ptr<DBFInfo, DbfCloser>;
using ShapeObject = std::unique_ptr<SHPObject, ObjectDeleter>;

// shapelib reports damaged files on stderr by default; the host reports
// failures through null results only.
SAHooks quietHooks()
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = [](const char*) {};
    return hooks;
}

struct ShapeKind
{
    bool known = false;
    int tableType = GXFeatureTable::TT_SHAPE;
    int layerType = GXLayer::LT_UNKNOWN;
    GXGeometry::GeometryType geometryType = GXGeometry::GT_NULL;
};

ShapeKind shapeKindOf(int shapeType)
{
    switch (shapeType) {
    case SHPT_POINT:
    case SHPT_POINTZ:
    case SHPT_POINTM:
        return {true, GXFeatureTable::TT_SHAPE, GXLayer::LT_POINT, GXGeometry::GT_POINT};
    case SHPT_MULTIPOINT:
    case SHPT_MULTIPOINTZ:
    case SHPT_MULTIPOINTM:
        return {true, GXFeatureTable::TT_SHAPE, GXLayer::LT_MULTIPOINT, GXGeometry::GT_POINT};
    case SHPT_ARC:
    case SHPT_ARCZ:
    case SHPT_ARCM:
        return {true, GXFeatureTable::TT_SHAPE, GXLayer::LT_POLYLINE, GXGeometry::GT_POLYLINE};
    case SHPT_POLYGON:
    case SHPT_POLYGONZ:
    case SHPT_POLYGONM:
        return {true, GXFeatureTable::TT_SHAPE, GXLayer::LT_POLYGON, GXGeometry::GT_POLYGON};
    case SHPT_NULL:
    case SHPT_MULTIPATCH:
        return {true, GXFeatureTable::TT_ATTRIBUTE, GXLayer::LT_UNKNOWN, GXGeometry::GT_NULL};
    default:
        return {};
    }
}

int fieldTypeOf(char dbaseType, int width, int decimals)
{
    switch (dbaseType) {
    case 'C':
    case 'L':
        return GXField::FT_STRING;
    case 'N':
    case 'F':
        if (decimals > 0)
            return GXField::FT_DOUBLE;
        // Wider integers than 32 bits would overflow the integer types.
        return width <= 4 ? GXField::FT_SHORT : width <= 9 ? GXField::FT_INTEGER : GXField::FT_DOUBLE;
    case 'D':
        return GXField::FT_DATE;
    case 'M':
    case 'B':
    case 'G':
    case 'P':
        return GXField::FT_BLOB;
    default:
        return GXField::FT_UNKNOWN;
    }
}

// Texts of a .dbf are in the code page its .cpg names; without a usable
// name, valid UTF-8 is taken as such and anything else as Latin-1.
class TextDecoder
{
public:
    explicit TextDecoder(DBFInfo* dbf)
    {
        const char* codePage = dbf ? DBFGetCodePage(dbf) : nullptr;
        if (codePage && *codePage)
            m_codec = QTextCodec::codecForName(QByteArray(codePage).trimmed());
    }

    QString decode(const QByteArray& bytes) const
    {
        if (m_codec)
            return m_codec->toUnicode(bytes);
        QTextCodec::ConverterState state;
        const QString text = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
        return state.invalidChars == 0 ? text : QString::fromLatin1(bytes);
    }

private:
    QTextCodec* m_codec = nullptr;
};

// The record count in a .dbf header is not trusted beyond what the file holds.
int readableRecordCount(DBFInfo* dbf)
{
    const int declared = DBFGetRecordCount(dbf);
    if (declared <= 0 || dbf->nRecordLength <= 0)
        return 0;
    dbf->sHooks.FSeek(dbf->fp, 0, SEEK_END);
    const SAOffset size = dbf->sHooks.FTell(dbf->fp);
    const SAOffset header = static_cast<SAOffset>(std::max(dbf->nHeaderLength, 0));
    if (size <= header)
        return 0;
    const SAOffset stored = (size - header) / static_cast<SAOffset>(dbf->nRecordLength);
    return static_cast<int>(std::min<SAOffset>(stored, static_cast<SAOffset>(declared)));
}

GXRefPtr<GXFields> readFields(DBFInfo* dbf, const TextDecoder& decoder)
{
    GXRefPtr<GXFields> fields(new GXFields);
    const int count = dbf ? DBFGetFieldCount(dbf) : 0;
    for (int i = 0; i < count; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(dbf, i, name, &width, &decimals);
        const GXString fieldName(decoder.decode(QByteArray(name)));
        GXRefPtr<GXField> field(
            new GXField(fieldName, fieldTypeOf(DBFGetNativeFieldType(dbf, i), width, decimals)));
        field->PutAliasName(fieldName);
        fields->AddField(field.get());
    }
    return fields;
}

GXVariant valueOf(DBFInfo* dbf, int record, int fieldIndex, int fieldType, const TextDecoder& decoder)
{
    if (fieldType == GXField::FT_BLOB || fieldType == GXField::FT_UNKNOWN)
        return GXVariant();
    if (DBFIsAttributeNULL(dbf, record, fieldIndex))
        return GXVariant();
    const char* raw = DBFReadStringAttribute(dbf, record, fieldIndex);
    if (!raw)
        return GXVariant();
    const QString text = decoder.decode(QByteArray(raw));
    bool ok = false;
    switch (fieldType) {
    case GXField::FT_SHORT:
    case GXField::FT_INTEGER: {
        const long long number = text.trimmed().toLongLong(&ok);
        return ok ? GXVariant(number) : GXVariant();
    }
    case GXField::FT_DOUBLE: {
        const double number = text.trimmed().toDouble(&ok);
        return ok ? GXVariant(number) : GXVariant();
    }
    default: {
        // dBase pads texts with blanks to the field width.
        int end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
            --end;
        return GXVariant(GXString(text.left(end)));
    }
    }
}

void readValues(DBFInfo* dbf, int record, const GXFields& fields, const TextDecoder& decoder, GXFeature& feature)
{
    for (int i = 0; i < fields.GetFieldCount(); ++i) {
        const GXRefPtr<GXField> field = fields.GetField(i);
        const GXVariant value = valueOf(dbf, record, i, field->GetFieldType(), decoder);
        if (!value.IsEmpty())
            feature.SetValue(field->GetName(), value);
    }
}

// The host's geometry has one vertex list: the parts of a multi-part shape
// follow one another in file order.
GXGeometry geometryOf(SHPInfo* shp, int record, GXGeometry::GeometryType type)
{
    const ShapeObject object(SHPReadObject(shp, record));
    if (!object || object->nSHPType == SHPT_NULL || object->nVertices <= 0 || !object->padfX || !object->padfY)
        return GXGeometry();
    std::vector<GXPoint> points(static_cast<std::size_t>(object->nVertices));
    for (int i = 0; i < object->nVertices; ++i)
        points[static_cast<std::size_t>(i)] = GXPoint{object->padfX[i], object->padfY[i]};
    return GXGeometry(type, std::move(points));
}

GXRefPtr<GXFeatureTable> readTable(const QString& name, SHPInfo* shp, DBFInfo* dbf, const ShapeKind& kind)
{
    const TextDecoder decoder(dbf);
    const GXRefPtr<GXFields> fields = readFields(dbf, decoder);
    GXRefPtr<GXFeatureTable> table(new GXFeatureTable(GXString(name), kind.tableType, kind.layerType, fields.get()));

    const int dbfRecords = dbf ? readableRecordCount(dbf) : 0;
    int records = dbfRecords;
    if (shp) {
        int entities = 0;
        int shapeType = SHPT_NULL;
        SHPGetInfo(shp, &entities, &shapeType, nullptr, nullptr);
        records = std::max(entities, 0);
    }
    for (int record = 0; record < records; ++record) {
        const bool hasAttributes = record < dbfRecords;
        if (hasAttributes && DBFIsRecordDeleted(dbf, record))
            continue;
        GXRefPtr<GXFeature> feature(new GXFeature);
        feature->SetFID(record + 1);
        if (shp && kind.geometryType != GXGeometry::GT_NULL)
            feature->SetGeometry(geometryOf(shp, record, kind.geometryType));
        if (hasAttributes)
            readValues(dbf, record, *fields, decoder, *feature);
        table->AddFeature(feature.get());
    }
    return table;
}

} // namespace

GXRefPtr<GXFeatureTable> VtOperateFeatureTable::openFeaturetable(const GXString& path, const GXString& /*tableName*/)
{
    // A shape file holds one table, so the table name has nothing to select.
    const QFileInfo info(path.toQString());
    const QString suffix = info.suffix().toLower();
    if (!info.isFile() || (suffix != QLatin1String("shp") && suffix != QLatin1String("dbf")))
        return nullptr;

    const QByteArray localPath = QFile::encodeName(info.filePath());
    SAHooks hooks = quietHooks();
    DbfHandle dbf(DBFOpenLL(localPath.constData(), "rb", &hooks));

    if (suffix == QLatin1String("dbf")) {
        if (!dbf)
            return nullptr;
        const ShapeKind attributes = shapeKindOf(SHPT_NULL);
        return readTable(info.completeBaseName(), nullptr, dbf.get(), attributes);
    }

    ShpHandle shp(SHPOpenLL(localPath.constData(), "rb", &hooks));
    if (!shp)
        return nullptr;
    int entities = 0;
    int shapeType = SHPT_NULL;
    SHPGetInfo(shp.get(), &entities, &shapeType, nullptr, nullptr);
    const ShapeKind kind = shapeKindOf(shapeType);
    if (!kind.known)
        return nullptr;
    return readTable(info.completeBaseName(), shp.get(), dbf.get(), kind);
}
