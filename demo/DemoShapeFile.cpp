/*
 * Turns a shape file into a host feature table when the build has shapelib; otherwise available()
 * is false and read() returns null. read() opens the .shp and .dbf from the same path, maps the
 * shape type to a host layer type, builds the fields from the dBase columns, and then adds one
 * feature per shape record. Each feature holds that record's vertices, taken as X and Y only, and
 * its attribute values. The deleter structs hand the shapelib handles to unique_ptr, so every
 * early return closes what was opened.
 */
#include "DemoShapeFile.h"

#include <QFile>
#include <QFileInfo>

#ifdef VTDEMO_HAVE_SHAPELIB
#include <shapefil.h>
#endif

#include <memory>

using namespace VTObjects;

#ifdef VTDEMO_HAVE_SHAPELIB

namespace {

struct ShpCloser
{
    void operator()(SHPInfo* handle) const { SHPClose(handle); }
};
struct DbfCloser
{
    void operator()(DBFInfo* handle) const { DBFClose(handle); }
};
struct ObjectDestroyer
{
    void operator()(SHPObject* object) const { SHPDestroyObject(object); }
};

// Z and M variants fold into the plain types. Only X and Y are read later, so their extra values
// are dropped.
int layerTypeOf(int shapeType)
{
    switch (shapeType) {
    case SHPT_POINT:
    case SHPT_POINTZ:
    case SHPT_POINTM:
        return GXLayer::LT_POINT;
    case SHPT_MULTIPOINT:
    case SHPT_MULTIPOINTZ:
    case SHPT_MULTIPOINTM:
        return GXLayer::LT_MULTIPOINT;
    case SHPT_ARC:
    case SHPT_ARCZ:
    case SHPT_ARCM:
        return GXLayer::LT_POLYLINE;
    case SHPT_POLYGON:
    case SHPT_POLYGONZ:
    case SHPT_POLYGONM:
        return GXLayer::LT_POLYGON;
    default:
        return GXLayer::LT_UNKNOWN;
    }
}

GXGeometry::GeometryType geometryTypeOf(int layerType)
{
    // Multipoint and unknown types both fall to point geometry.
    return layerType == GXLayer::LT_POLYLINE  ? GXGeometry::GT_POLYLINE
           : layerType == GXLayer::LT_POLYGON ? GXGeometry::GT_POLYGON
                                              : GXGeometry::GT_POINT;
}

GXRefPtr<GXFields> readFields(DBFHandle dbf)
{
    GXRefPtr<GXFields> fields(new GXFields);
    for (int i = 0; i < DBFGetFieldCount(dbf); ++i) {
        // The buffer is one byte longer than the name limit and zero-filled, so the name is always
        // terminated.
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        const DBFFieldType type = DBFGetFieldInfo(dbf, i, name, &width, &decimals);
        // Only integer and double columns keep a numeric type. Every other dBase type, such as
        // logical or date, is read as a string.
        const int fieldType = type == FTInteger ? GXField::FT_INTEGER
                              : type == FTDouble ? GXField::FT_DOUBLE
                                                 : GXField::FT_STRING;
        fields->AddField(new GXField(QString::fromLatin1(name), fieldType));
    }
    return fields;
}

GXVariant readValue(DBFHandle dbf, int record, int field, int fieldType)
{
    // A null attribute becomes an empty variant instead of a zero or an empty string.
    if (DBFIsAttributeNULL(dbf, record, field))
        return GXVariant();
    if (fieldType == GXField::FT_INTEGER)
        return GXVariant(DBFReadIntegerAttribute(dbf, record, field));
    if (fieldType == GXField::FT_DOUBLE)
        return GXVariant(DBFReadDoubleAttribute(dbf, record, field));
    return GXVariant(GXString(QString::fromUtf8(DBFReadStringAttribute(dbf, record, field))));
}

} // namespace

bool DemoShapeFile::available() { return true; }

GXRefPtr<GXFeatureTable> DemoShapeFile::read(const QString& path)
{
    // encodeName gives the local 8-bit path shapelib expects, and the same base opens both the
    // .shp and the .dbf.
    const QByteArray base = QFile::encodeName(path);
    std::unique_ptr<SHPInfo, ShpCloser> shp(SHPOpen(base.constData(), "rb"));
    std::unique_ptr<DBFInfo, DbfCloser> dbf(DBFOpen(base.constData(), "rb"));
    if (!shp || !dbf)
        return nullptr;
    int count = 0, shapeType = 0;
    SHPGetInfo(shp.get(), &count, &shapeType, nullptr, nullptr);
    const int layerType = layerTypeOf(shapeType);
    // Attributes are read by the shape's record index, so a .dbf with fewer records than shapes is
    // refused rather than read out of range.
    if (layerType == GXLayer::LT_UNKNOWN || DBFGetRecordCount(dbf.get()) < count)
        return nullptr;
    const GXRefPtr<GXFields> fields = readFields(dbf.get());
    // completeBaseName keeps inner dots: roads.v2.shp gives a table named roads.v2.
    GXRefPtr<GXFeatureTable> table(new GXFeatureTable(QFileInfo(path).completeBaseName(), GXFeatureTable::TT_SHAPE,
                                                      layerType, fields.get()));
    for (int record = 0; record < count; ++record) {
        std::unique_ptr<SHPObject, ObjectDestroyer> object(SHPReadObject(shp.get(), record));
        // Records with no vertices are skipped, so the table can hold fewer features than the file
        // has records.
        if (!object || object->nVertices <= 0)
            continue;
        // Parts run on as one vertex list: the host draws a single ring or line.
        std::vector<GXPoint> points;
        points.reserve(static_cast<std::size_t>(object->nVertices));
        for (int v = 0; v < object->nVertices; ++v)
            points.push_back({object->padfX[v], object->padfY[v]});
        GXRefPtr<GXFeature> feature(new GXFeature);
        feature->SetGeometry(GXGeometry(geometryTypeOf(layerType), std::move(points)));
        for (int f = 0; f < fields->GetFieldCount(); ++f) {
            const GXRefPtr<GXField> field = fields->GetField(f);
            feature->SetValue(field->GetName(), readValue(dbf.get(), record, f, field->GetFieldType()));
        }
        table->AddFeature(feature.get());
    }
    return table;
}

#else

bool DemoShapeFile::available() { return false; }
GXRefPtr<GXFeatureTable> DemoShapeFile::read(const QString& /*path*/) { return nullptr; }

#endif
