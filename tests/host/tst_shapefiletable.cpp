/*
 * Checks how VtOperateFeatureTable::openFeaturetable turns shapefiles and lone dBASE files into
 * feature tables: the layer type taken from the shape type, the dBASE column types, the geometry
 * and values of features, and what damaged or foreign files give. Each test writes its files with
 * testsupport::ShapeWriter into m_dir, opens the path that finish returns through open, and reads
 * every feature through featuresOf. m_dir lives as long as the test object, so all test functions
 * and data rows share one folder.
 */
#include "ShapeWriter.h"
#include "VtOperateFeatureTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <shapefil.h>

using namespace VTObjects;
using testsupport::ShapeWriter;

namespace {

// The second argument is always an empty GXString here; a null holder is what every
// unreadable-file test expects.
GXRefPtr<GXFeatureTable> open(const QString& path) { return VtOperateFeatureTable::openFeaturetable(path, GXString()); }

// Collects what an unfiltered search returns. If Search gives no feature cursor, the list stays
// empty, and reading stops at the first null feature.
QList<GXRefPtr<GXFeature>> featuresOf(const GXFeatureTable& table)
{
    QList<GXRefPtr<GXFeature>> features;
    const GXRefPtr<GXFeatureCursor> cursor = table.Search(nullptr).dynamicCast<GXFeatureCursor>();
    while (cursor) {
        const GXRefPtr<GXFeature> feature = cursor->NextFeature();
        if (!feature)
            break;
        features << feature;
    }
    return features;
}

QString valueText(const GXFeature& feature, const QString& field)
{
    GXVariant value;
    return feature.GetValue(field, value) ? value.ToString().toQString() : QStringLiteral("<none>");
}

// QVERIFY inside this helper returns only from the helper, so after a failure the calling test
// goes on with the file as it was, the failure already recorded.
void truncateFile(const QString& path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(size));
}

} // namespace

class TestShapeFileTable : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function and every data row.
    void init() { QVERIFY(m_dir.isValid()); }

    void shapeTypeGivesLayerType_data();
    void shapeTypeGivesLayerType();
    void tablesWithoutDrawableShapesAreAttributeTables_data();
    void tablesWithoutDrawableShapesAreAttributeTables();
    void dbaseFieldsBecomeHostFields();
    void featuresCarryGeometryAndValues();
    void multiPartShapesKeepEveryVertex();
    void shapesWithoutDbfHaveNoFields();
    void unreadableFilesGiveNull_data();
    void unreadableFilesGiveNull();
    void truncatedShapesLeaveEmptyGeometry();
    void truncatedIndexGivesNull();
    void dbfRecordCountIsBoundedByTheFile();
    void corruptedBytesNeverCrash_data();
    void corruptedBytesNeverCrash();

private:
    QTemporaryDir m_dir;
};

void TestShapeFileTable::shapeTypeGivesLayerType_data()
{
    QTest::addColumn<int>("shapeType");
    QTest::addColumn<int>("layerType");
    QTest::addColumn<int>("geometryType");
    // Z and M variants map like their plain type; multipoint files give LT_MULTIPOINT layers,
    // while each feature's geometry is GT_POINT.
    QTest::newRow("point") << SHPT_POINT << int(GXLayer::LT_POINT) << int(GXGeometry::GT_POINT);
    QTest::newRow("pointz") << SHPT_POINTZ << int(GXLayer::LT_POINT) << int(GXGeometry::GT_POINT);
    QTest::newRow("pointm") << SHPT_POINTM << int(GXLayer::LT_POINT) << int(GXGeometry::GT_POINT);
    QTest::newRow("multipoint") << SHPT_MULTIPOINT << int(GXLayer::LT_MULTIPOINT) << int(GXGeometry::GT_POINT);
    QTest::newRow("multipointz") << SHPT_MULTIPOINTZ << int(GXLayer::LT_MULTIPOINT) << int(GXGeometry::GT_POINT);
    QTest::newRow("multipointm") << SHPT_MULTIPOINTM << int(GXLayer::LT_MULTIPOINT) << int(GXGeometry::GT_POINT);
    QTest::newRow("arc") << SHPT_ARC << int(GXLayer::LT_POLYLINE) << int(GXGeometry::GT_POLYLINE);
    QTest::newRow("arcz") << SHPT_ARCZ << int(GXLayer::LT_POLYLINE) << int(GXGeometry::GT_POLYLINE);
    QTest::newRow("arcm") << SHPT_ARCM << int(GXLayer::LT_POLYLINE) << int(GXGeometry::GT_POLYLINE);
    QTest::newRow("polygon") << SHPT_POLYGON << int(GXLayer::LT_POLYGON) << int(GXGeometry::GT_POLYGON);
    QTest::newRow("polygonz") << SHPT_POLYGONZ << int(GXLayer::LT_POLYGON) << int(GXGeometry::GT_POLYGON);
    QTest::newRow("polygonm") << SHPT_POLYGONM << int(GXLayer::LT_POLYGON) << int(GXGeometry::GT_POLYGON);
}

void TestShapeFileTable::shapeTypeGivesLayerType()
{
    QFETCH(int, shapeType);
    QFETCH(int, layerType);
    QFETCH(int, geometryType);
    // The name has two dots, so the table name "my.roads" shows that only the last suffix is cut
    // off.
    ShapeWriter writer(m_dir.filePath("my.roads.shp"), shapeType);
    writer.addField("NAME", 'C', 10);
    writer.addRecord({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {"a"});
    const GXRefPtr<GXFeatureTable> table = open(writer.finish());

    QVERIFY(table);
    QCOMPARE(table->GetName().toQString(), QStringLiteral("my.roads"));
    QCOMPARE(table->GetTableType(), int(GXFeatureTable::TT_SHAPE));
    QCOMPARE(table->GetLayerType(), layerType);
    const QList<GXRefPtr<GXFeature>> features = featuresOf(*table);
    QCOMPARE(features.size(), 1);
    QCOMPARE(int(features[0]->GetGeometry().GetGeometryType()), geometryType);

    // A layer with this table as data source takes its name and its layer type from it.
    GXRefPtr<GXFeatureLayer> layer(new GXFeatureLayer);
    layer->SetDatasource(table.get());
    QCOMPARE(layer->GetLayerName().toQString(), QStringLiteral("my.roads"));
    QCOMPARE(layer->GetLayerType(), layerType);
}

void TestShapeFileTable::tablesWithoutDrawableShapesAreAttributeTables_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("shapeType");
    // Null and multipatch shapes have nothing to draw, and a .dbf opened by itself has no shapes
    // at all; each is expected to give an attribute table of unknown layer type.
    QTest::newRow("null shapes") << "nulls.shp" << SHPT_NULL;
    QTest::newRow("multipatch") << "patches.shp" << SHPT_MULTIPATCH;
    QTest::newRow("dbf alone") << "plain.dbf" << SHPT_NULL;
}

void TestShapeFileTable::tablesWithoutDrawableShapesAreAttributeTables()
{
    QFETCH(QString, fileName);
    QFETCH(int, shapeType);
    ShapeWriter writer(m_dir.filePath(fileName), shapeType);
    writer.addField("CODE", 'C', 10);
    // Records with no vertices; their values are still read, as the check of the second record's
    // CODE shows.
    writer.addRecord({}, {"x1"});
    writer.addRecord({}, {"x2"});
    const GXRefPtr<GXFeatureTable> table = open(writer.finish());

    QVERIFY(table);
    QCOMPARE(table->GetTableType(), int(GXFeatureTable::TT_ATTRIBUTE));
    QCOMPARE(table->GetLayerType(), int(GXLayer::LT_UNKNOWN));
    const QList<GXRefPtr<GXFeature>> features = featuresOf(*table);
    QCOMPARE(features.size(), 2);
    QCOMPARE(valueText(*features[1], "CODE"), QStringLiteral("x2"));
    QVERIFY(features[1]->GetGeometry().IsEmpty());
}

void TestShapeFileTable::dbaseFieldsBecomeHostFields()
{
    ShapeWriter writer(m_dir.filePath("fields.shp"), SHPT_POINT);
    // The expected types below give the mapping: N of width 4 is a short, of width 9 an integer,
    // of width 15 a double; N with decimals and F are doubles, D is a date and L a string.
    writer.addField("NAME", 'C', 20);
    writer.addField("SMALL", 'N', 4);
    writer.addField("COUNT", 'N', 9);
    writer.addField("BIG", 'N', 15);
    writer.addField("AREA", 'N', 12, 3);
    writer.addField("RATIO", 'F', 12, 4);
    writer.addField("BUILT", 'D', 8);
    writer.addField("OPEN", 'L', 1);
    const GXRefPtr<GXFeatureTable> table = open(writer.finish());

    QVERIFY(table);
    const GXRefPtr<GXFields> fields = table->GetFields();
    const QList<QPair<QString, int>> expected = {
        {"NAME", GXField::FT_STRING}, {"SMALL", GXField::FT_SHORT},  {"COUNT", GXField::FT_INTEGER},
        {"BIG", GXField::FT_DOUBLE},  {"AREA", GXField::FT_DOUBLE}, {"RATIO", GXField::FT_DOUBLE},
        {"BUILT", GXField::FT_DATE},  {"OPEN", GXField::FT_STRING}};
    QCOMPARE(fields->GetFieldCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const GXRefPtr<GXField> field = fields->GetField(i);
        QCOMPARE(field->GetName().toQString(), expected[i].first);
        QCOMPARE(field->GetAliasName().toQString(), expected[i].first);
        QCOMPARE(field->GetFieldType(), expected[i].second);
        QVERIFY(field->GetEditable());
        QVERIFY(!field->IsGeoField());
        QVERIFY(!field->IsSystemField());
    }
}

void TestShapeFileTable::featuresCarryGeometryAndValues()
{
    ShapeWriter writer(m_dir.filePath("wells.shp"), SHPT_POINT);
    writer.addField("NAME", 'C', 20);
    writer.addField("DEPTH", 'N', 6);
    writer.addField("LEVEL", 'N', 10, 2);
    writer.addField("NOTE", 'C', 20);
    // In the first record, DEPTH "120" in an N column without decimals reads as the integer 120,
    // and LEVEL "3.75" with two decimals as a double. NAME keeps its non-ASCII letter, and the
    // empty NOTE has no value.
    writer.addRecord({{10.5, -3.25}}, {QString::fromUtf8("Brunnen ä"), "120", "3.75", QString()});
    writer.addRecord({{7, 8}}, {"second", QString(), "-1.5", "x"});
    const GXRefPtr<GXFeatureTable> table = open(writer.finish());

    QVERIFY(table);
    const QList<GXRefPtr<GXFeature>> features = featuresOf(*table);
    QCOMPARE(features.size(), 2);
    const GXGeometry& geometry = features[0]->GetGeometry();
    QCOMPARE(int(geometry.GetPoints().size()), 1);
    QCOMPARE(geometry.GetPoints()[0].x, 10.5);
    QCOMPARE(geometry.GetPoints()[0].y, -3.25);

    GXVariant value;
    QVERIFY(features[0]->GetValue(GXString(L"DEPTH"), value));
    QCOMPARE(int(value.GetType()), int(GXVariant::VT_INT));
    QCOMPARE(value.ToInt(), 120LL);
    QVERIFY(features[0]->GetValue(GXString(L"LEVEL"), value));
    QCOMPARE(int(value.GetType()), int(GXVariant::VT_DOUBLE));
    QCOMPARE(value.ToDouble(), 3.75);
    QCOMPARE(valueText(*features[0], "NAME"), QString::fromUtf8("Brunnen ä"));
    QCOMPARE(valueText(*features[0], "NOTE"), QStringLiteral("<none>"));
    QCOMPARE(valueText(*features[1], "DEPTH"), QStringLiteral("<none>"));
    QCOMPARE(valueText(*features[1], "NOTE"), QStringLiteral("x"));
    // The second record has FID 2, so feature ids count from 1.
    QCOMPARE(features[1]->GetFID(), 2LL);
}

void TestShapeFileTable::multiPartShapesKeepEveryVertex()
{
    ShapeWriter writer(m_dir.filePath("rivers.shp"), SHPT_ARC);
    // Five vertices in two parts starting at vertices 0 and 2. The geometry gives all five in one
    // list, so points[2] is the first vertex of the second part.
    writer.addRecord({{0, 0}, {1, 1}, {5, 5}, {6, 7}, {8, 9}}, {}, {0, 2});
    const GXRefPtr<GXFeatureTable> table = open(writer.finish());

    QVERIFY(table);
    const QList<GXRefPtr<GXFeature>> features = featuresOf(*table);
    QCOMPARE(features.size(), 1);
    const std::vector<GXPoint>& points = features[0]->GetGeometry().GetPoints();
    QCOMPARE(int(points.size()), 5);
    QCOMPARE(points[2].x, 5.0);
    QCOMPARE(points[4].y, 9.0);
}

void TestShapeFileTable::shapesWithoutDbfHaveNoFields()
{
    ShapeWriter writer(m_dir.filePath("bare.shp"), SHPT_POINT);
    writer.addField("NAME", 'C', 10);
    writer.addRecord({{1, 2}}, {"a"});
    const QString path = writer.finish();
    // finish wrote bare.dbf next to bare.shp; removing it leaves a table with no columns whose one
    // shape is still read.
    QVERIFY(QFile::remove(m_dir.filePath("bare.dbf")));

    const GXRefPtr<GXFeatureTable> table = open(path);
    QVERIFY(table);
    QCOMPARE(table->GetFields()->GetFieldCount(), 0);
    QCOMPARE(featuresOf(*table).size(), 1);
}

void TestShapeFileTable::unreadableFilesGiveNull_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    // Every row first writes a valid real.shp. real.txt lies beside it with the same base name and
    // is still refused, so the suffix of the given path counts; the empty name opens the folder
    // itself.
    QTest::newRow("text named .shp") << "notes.shp" << QByteArray("just some text\n");
    QTest::newRow("empty .shp") << "empty.shp" << QByteArray();
    QTest::newRow("text named .dbf") << "notes.dbf" << QByteArray("x");
    QTest::newRow("missing file") << "missing.shp" << QByteArray();
    QTest::newRow("other suffix beside a real shape file") << "real.txt" << QByteArray("text");
    QTest::newRow("folder") << "" << QByteArray();
}

void TestShapeFileTable::unreadableFilesGiveNull()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    ShapeWriter writer(m_dir.filePath("real.shp"), SHPT_POINT);
    writer.addRecord({{1, 1}}, {});
    writer.finish();
    const QString path = m_dir.filePath(fileName);
    // Nothing is written for the folder row and the missing-file row.
    if (!fileName.isEmpty() && fileName != QLatin1String("missing.shp")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QVERIFY(!open(path));
}

void TestShapeFileTable::truncatedShapesLeaveEmptyGeometry()
{
    ShapeWriter writer(m_dir.filePath("cut.shp"), SHPT_POLYGON);
    writer.addField("NAME", 'C', 10);
    writer.addRecord({{0, 0}, {0, 1}, {1, 1}, {0, 0}}, {"first"});
    writer.addRecord({{5, 5}, {5, 6}, {6, 6}, {5, 5}}, {"second"});
    const QString path = writer.finish();
    // Cutting the end off the .shp damages only the second polygon. It comes back with empty
    // geometry but keeps its dBASE value, while the first polygon keeps its 4 vertices.
    truncateFile(path, QFileInfo(path).size() - 40);

    const GXRefPtr<GXFeatureTable> table = open(path);
    QVERIFY(table);
    const QList<GXRefPtr<GXFeature>> features = featuresOf(*table);
    QCOMPARE(features.size(), 2);
    QCOMPARE(int(features[0]->GetGeometry().GetPoints().size()), 4);
    QVERIFY(features[1]->GetGeometry().IsEmpty());
    QCOMPARE(valueText(*features[1], "NAME"), QStringLiteral("second"));
}

void TestShapeFileTable::truncatedIndexGivesNull()
{
    ShapeWriter writer(m_dir.filePath("index.shp"), SHPT_POINT);
    writer.addRecord({{0, 0}}, {});
    const QString path = writer.finish();
    // 50 bytes is shorter than the 100-byte header a shape index file starts with, and the table
    // is refused.
    truncateFile(m_dir.filePath("index.shx"), 50);
    QVERIFY(!open(path));
}

void TestShapeFileTable::dbfRecordCountIsBoundedByTheFile()
{
    ShapeWriter writer(m_dir.filePath("count.dbf"), SHPT_NULL);
    writer.addField("NAME", 'C', 10);
    writer.addRecord({}, {"only"});
    const QString path = writer.finish();
    {
        // Claim two billion records in the header.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A dBASE header holds its record count at offset 4.
        QVERIFY(file.seek(4));
        const char count[4] = {0x00, 0x00, 0x00, 0x77};
        file.write(count, 4);
    }
    const GXRefPtr<GXFeatureTable> table = open(path);
    QVERIFY(table);
    const QList<GXRefPtr<GXFeature>> features = featuresOf(*table);
    // Only the one record the file really holds is read back.
    QCOMPARE(features.size(), 1);
    QCOMPARE(valueText(*features[0], "NAME"), QStringLiteral("only"));
}

void TestShapeFileTable::corruptedBytesNeverCrash_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<char>("byte");
    QTest::newRow("shp ff") << "shp" << char(0xff);
    QTest::newRow("shp 7f") << "shp" << char(0x7f);
    QTest::newRow("shx ff") << "shx" << char(0xff);
    QTest::newRow("shx 00") << "shx" << char(0x00);
    QTest::newRow("dbf ff") << "dbf" << char(0xff);
    QTest::newRow("dbf 00") << "dbf" << char(0x00);
}

// Every single byte of one of the files overwritten in turn: each opening
// gives a table or null, and a table's features can be read to the end.
void TestShapeFileTable::corruptedBytesNeverCrash()
{
    QFETCH(QString, suffix);
    QFETCH(char, byte);
    ShapeWriter writer(m_dir.filePath("hostile.shp"), SHPT_POLYGON);
    writer.addField("NAME", 'C', 8);
    writer.addField("COUNT", 'N', 5);
    // Two records, the first with two rings starting at vertices 0 and 4, so no opening may give
    // more than two features.
    writer.addRecord({{0, 0}, {0, 1}, {1, 1}, {0, 0}, {2, 2}, {2, 3}, {3, 3}, {2, 2}}, {"a", "1"}, {0, 4});
    writer.addRecord({{5, 5}, {5, 6}, {6, 6}, {5, 5}}, {"b", "2"});
    const QString path = writer.finish();
    // The file of the chosen suffix is the one damaged, but path, the .shp, is what is opened each
    // time.
    const QString target = m_dir.filePath("hostile." + suffix);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    file.close();

    int opened = 0;
    for (int offset = 0; offset < original.size(); ++offset) {
        // Each pass starts from the original bytes, so every opening sees at most one byte
        // changed; the last damaged version stays on disk after the loop.
        QByteArray damaged = original;
        damaged[offset] = byte;
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        const GXRefPtr<GXFeatureTable> table = open(path);
        if (table) {
            ++opened;
            QVERIFY(featuresOf(*table).size() <= 2);
        }
    }
    // At least one damaged variant must still open, so a reader that refused every file would fail
    // here.
    QVERIFY(opened > 0);
}

QTEST_MAIN(TestShapeFileTable)
#include "tst_shapefiletable.moc"
