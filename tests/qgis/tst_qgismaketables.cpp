// The tables a checked template lacks, made from the check's table in a
// GeoPackage and in a PostgreSQL schema of a saved connection (the cluster of
// the postgis fixture), read back with ogrinfo and psql, captured into, and
// refused for a role that may not make them; twenty made in one transaction.

#include "PgClusterAccess.h"
#include "QgisHostFixture.h"
#include "QgisSandbox.h"

#include "GXMap.h"
#include "VTControlSymbolicMapping.h"
#include "VTMapInfoProvider.h"
#include "VTSymbolicFeature.h"
#include "VTTemplateCheck.h"
#include "VTTemplateCheckDialog.h"

#include <qgsabstractproviderconnection.h>
#include <qgsfeature.h>
#include <qgsgeometry.h>
#include <qgsproject.h>
#include <qgsprojectionselectionwidget.h>
#include <qgsprovidermetadata.h>
#include <qgsproviderregistry.h>
#include <qgsvectorlayer.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

using namespace VTObjects;

namespace {

// Role that initTestCase gives usage but not create on schema closed, so tables made through the
// "Reader" connection fail there with the database's "permission denied for schema closed".
const QString Reader = QStringLiteral("vt_reader");
// May make tables in schema twenty, and in schema locked only once granted.
const QString Maker = QStringLiteral("vt_maker");

// Builds one template row: a VTSymbolicFeature whose name repeats its code, stored on a new item
// through setFeatureOf. The item is unowned until the caller appends it to a model. The
// expectations below show such a class as "W1[W1]".
QStandardItem* classItem(const QString& code, const QString& dataset, int type, const QString& renderField,
                         QList<VTSymbolicField> values)
{
    VTSymbolicFeature record;
    record.code = code;
    record.name = code;
    record.datasetName = dataset;
    record.type = type;
    record.renderField = renderField;
    record.fields = values;
    auto* item = new QStandardItem(featureItemText(record.code, record.name));
    setFeatureOf(item, record);
    return item;
}

// The third member of the VTSymbolicField is left empty; only name, alias and type matter to the
// tables made.
VTSymbolicField field(const QString& name, int type, const QString& alias = QString())
{
    return VTSymbolicField{name, alias, QString(), type};
}

// Wells and roads are missing; "mixed" takes points and areas.
void fillTemplate(QStandardItemModel& model)
{
    model.appendRow(classItem("W1", "wells", GXLayer::LT_POINT, "KIND",
                              {field("depth", GXField::FT_DOUBLE), field("count", GXField::FT_SHORT),
                               field("owner", GXField::FT_STRING, "Owner"), field("built", GXField::FT_DATE)}));
    // W2 repeats W1's count column in another case and as FT_INTEGER. The check expects a single
    // count column, whose type (2) differs from the FT_SHORT that lanes keeps (1). The PostgreSQL
    // DDL then writes that column as integer.
    model.appendRow(classItem("W2", "wells", GXLayer::LT_POINT, "KIND", {field("COUNT", GXField::FT_INTEGER)}));
    model.appendRow(classItem("R1", "roads", GXLayer::LT_POLYLINE, "KIND", {field("lanes", GXField::FT_SHORT)}));
    // M1 and M2 share dataset mixed with point and polygon types. That gives the one table marked
    // as a conflict, which is never made.
    model.appendRow(classItem("M1", "mixed", GXLayer::LT_POINT, QString(), {}));
    model.appendRow(classItem("M2", "mixed", GXLayer::LT_POLYGON, QString(), {}));
}

// Flattens each proposed table to "name|layerType|fields|classes|conflict". Each field is written
// as name:alias:type. The last part only says whether the conflict text is non-empty, so a
// comparison does not depend on its wording. A table with no render field and no fields, like
// mixed, gets an empty fields part.
QStringList described(const QList<VTNewTable>& tables)
{
    QStringList lines;
    for (const VTNewTable& table : tables) {
        QStringList fields;
        for (const VTNewTableField& f : table.fields)
            fields << QStringLiteral("%1:%2:%3").arg(f.name, f.alias).arg(f.type);
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(table.name)
                     .arg(table.layerType)
                     .arg(fields.join(' '), table.classes.join(' '), table.conflict.isEmpty() ? "" : "conflict");
    }
    return lines;
}

// Runs a tool and returns its standard output. A start failure, a run over 60 s or a non-zero exit
// instead returns a "<program failed: …>" text carrying standard error, so an assertion's message
// shows why.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs SQL in the cluster's postgres database. As the QCOMPAREs below use it, each result row
// comes back as one list entry.
QStringList psql(const QString& sql) { return pgtest::psql(QStringLiteral("postgres"), sql); }

// Saves a named QGIS PostgreSQL connection to the fixture cluster on loopback, keeping the user
// name and no password. QVERIFY here returns only from this helper, though the failure is still
// recorded for the test.
void saveConnection(const QString& name, const QString& user)
{
    QgsProviderMetadata* metadata = QgsProviderRegistry::instance()->providerMetadata(QStringLiteral("postgres"));
    QVERIFY(metadata);
    const std::unique_ptr<QgsAbstractProviderConnection> connection(metadata->createConnection(
        QStringLiteral("host=127.0.0.1 port=%1 dbname='postgres' user='%2'").arg(pgtest::clusterPort(), user),
        {{QStringLiteral("saveUsername"), true}}));
    metadata->saveConnection(connection.get(), name);
}

// A feature through QGIS's editing, as a capture commits it.
bool capture(QgsVectorLayer* layer, const QgsGeometry& geometry, const QString& kind)
{
    // The feature is built from the layer's fields, so the KIND attribute exists only when the
    // made table carries the render field as a column. commitChanges writes through the provider,
    // so ogrinfo and psql see the row afterwards.
    if (!layer || !layer->startEditing())
        return false;
    QgsFeature feature(layer->fields());
    feature.setGeometry(geometry);
    feature.setAttribute(QStringLiteral("KIND"), kind);
    if (!layer->addFeature(feature))
        return false;
    return layer->commitChanges();
}

// Made tables join the project under their dataset names. This returns the first such layer, or
// nullptr when none exists or it is not a vector layer.
QgsVectorLayer* projectLayer(const QString& name)
{
    const QList<QgsMapLayer*> layers = QgsProject::instance()->mapLayersByName(name);
    return layers.isEmpty() ? nullptr : qobject_cast<QgsVectorLayer*>(layers.first());
}

} // namespace

class tst_QgisMakeTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // An empty port means the binary was started outside CTest, so no postgis fixture cluster
        // is running.
        QVERIFY2(!pgtest::clusterPort().isEmpty(), "no cluster: run through CTest (fixture postgis)");
        QVERIFY(pgtest::psqlRan(QStringLiteral("create extension if not exists postgis")));
        // The schemas are dropped with cascade before the role. This clears tables a previous run
        // left behind, and PostgreSQL refuses to drop a role that still owns objects or holds
        // grants. Schema made is left to the postgres superuser alone.
        QVERIFY(pgtest::psqlRan(QStringLiteral("drop schema if exists made cascade; drop schema if exists closed "
                                               "cascade; drop role if exists %1; create role %1 login; "
                                               "create schema made; create schema closed; "
                                               "grant usage on schema closed to %1")
                                    .arg(Reader)));
        // Maker may create in twenty but only use locked. twentyTablesAreMadeInOneTransaction adds
        // create on locked only after its first attempt.
        QVERIFY(pgtest::psqlRan(QStringLiteral("drop schema if exists twenty cascade; drop schema if exists locked "
                                               "cascade; drop role if exists %1; create role %1 login; "
                                               "create schema twenty; create schema locked; "
                                               "grant usage, create on schema twenty to %1; "
                                               "grant usage on schema locked to %1")
                                    .arg(Maker)));
        // These names are what the maker dialog's connection combo is searched for in
        // choosePostgres.
        saveConnection(QStringLiteral("Team database"), QStringLiteral("postgres"));
        saveConnection(QStringLiteral("Reader"), Reader);
        saveConnection(QStringLiteral("Maker"), Maker);
    }

    void init()
    {
        // Each test gets a fresh host and a refilled template, because some tests append rows (T1)
        // or replace them all (the twenty classes).
        m_fixture = std::make_unique<hosttest::QgisHostFixture>();
        m_model.clear();
        fillTemplate(m_model);
    }

    void cleanup()
    {
        // The check dialog goes first, taking the maker dialog found among its children with it,
        // while the host fixture it was opened from still exists.
        m_check.reset();
        m_fixture.reset();
    }

    void checkListsOneTablePerMissingDataset()
    {
        const VTTemplateCheck::Result result =
            VTTemplateCheck::run(m_model, *m_fixture->provider()->getMap());
        // Each dataset the map lacks gives one table, with the render field KIND as its first
        // column. Layer types are GXLayer values: wells from LT_POINT, roads from LT_POLYLINE.
        // Mixed is still listed, with its conflict flagged.
        QCOMPARE(described(result.newTables),
                 (QStringList{"wells|1|KIND::4 depth::3 count::2 owner:Owner:4 built::5|W1[W1] W2[W2]|",
                              "roads|3|KIND::4 lanes::1|R1[R1]|", "mixed|1||M1[M1] M2[M2]|conflict"}));
        // Nothing to make once the map reads every dataset.
        m_fixture->addDatasetLayer("wells", "wells", GXLayer::LT_POINT, {});
        // With wells now read by the map, only roads and mixed remain proposed.
        QCOMPARE(VTTemplateCheck::run(m_model, *m_fixture->provider()->getMap()).newTables.size(), 2);
    }

    void makeButtonOnlyWhenSomethingCanBeMade()
    {
        VTTemplateCheck::Result result = VTTemplateCheck::run(m_model, *m_fixture->provider()->getMap());
        {
            VTTemplateCheckDialog dialog(result, nullptr);
            // The dialog is never shown, so isVisibleTo checks the button's own visibility
            // relative to the dialog.
            QVERIFY(dialog.findChild<QPushButton*>("pushButton_makeTables")->isVisibleTo(&dialog));
        }
        // Removing wells and roads leaves only the conflicting mixed table. Since that cannot be
        // made, the make button must be hidden.
        result.newTables.removeFirst();
        result.newTables.removeFirst();
        VTTemplateCheckDialog dialog(result, nullptr);
        QVERIFY(!dialog.findChild<QPushButton*>("pushButton_makeTables")->isVisibleTo(&dialog));
    }

    void makesTablesInAGeoPackage()
    {
        const QString file = m_fixture->dir() + QStringLiteral("/made.gpkg");
        QDialog* maker = openMaker();
        QVERIFY(maker);
        maker->findChild<QLineEdit*>("lineEdit_geoPackage")->setText(file);
        const QString preview = maker->findChild<QPlainTextEdit*>("plainTextEdit_preview")->toPlainText();
        QVERIFY2(preview.contains("wells (Point)") && preview.contains("count MEDIUMINT")
                     && preview.contains("EPSG:3857") && preview.contains("\"mixed\""),
                 qPrintable(preview));
        QVERIFY(make(maker));
        // The status names the tables made, in template order.
        QVERIFY2(status(maker).contains("wells, roads"), qPrintable(status(maker)));

        // -so prints only the layer summary and -ro opens the file read-only, so the check leaves
        // the GeoPackage untouched.
        const QString wells = run("ogrinfo", {"-so", "-ro", file, "wells"});
        for (const char* line : {"Geometry: Point", "FID Column = fid", "Geometry Column = geom", "KIND: String",
                                 "depth: Real", "count: Integer (0.0)", "owner: String", "built: Date",
                                 "ID[\"EPSG\",3857]]"})
            QVERIFY2(wells.contains(QLatin1String(line)), qPrintable(line + QStringLiteral(" in ") + wells));
        QVERIFY(run("ogrinfo", {"-so", "-ro", file, "roads"}).contains("lanes: Integer(Int16)"));
        // HasSpatialIndex is a GeoPackage SQL function. Its "= 1" answer shows roads got an rtree
        // on geom.
        QVERIFY(run("ogrinfo", {"-ro", file, "-sql", "SELECT HasSpatialIndex('roads','geom')"}).contains("= 1"));
        QVERIFY(!run("ogrinfo", {"-ro", "-q", file}).contains("mixed"));

        // The captures go through the layers the maker added to the project, proving the new
        // tables take features as QGIS writes them.
        QVERIFY(capture(projectLayer("wells"), QgsGeometry::fromPointXY({10, 20}), "well"));
        QVERIFY(capture(projectLayer("roads"), QgsGeometry::fromPolylineXY({{0, 0}, {5, 5}}), "road"));
        QVERIFY(run("ogrinfo", {"-ro", file, "wells"}).contains("KIND (String) = well"));
        QVERIFY(run("ogrinfo", {"-ro", file, "roads"}).contains("KIND (String) = road"));

        // Made once, a table is left alone and nothing else is made.
        m_model.appendRow(classItem("T1", "trees", GXLayer::LT_POINT, "KIND", {}));
        // Removing wells from the project makes the check propose it again, alongside the new
        // trees.
        QgsProject::instance()->removeMapLayer(projectLayer("wells"));
        maker = openMaker();
        maker->findChild<QLineEdit*>("lineEdit_geoPackage")->setText(file);
        // The file already holds wells, so the whole make is refused. trees is not made either,
        // and the well captured earlier stays.
        QVERIFY(!make(maker));
        QVERIFY2(status(maker).contains("already holds a table \"wells\""), qPrintable(status(maker)));
        QVERIFY(!run("ogrinfo", {"-ro", "-q", file}).contains("trees"));
        QVERIFY(run("ogrinfo", {"-ro", file, "wells"}).contains("KIND (String) = well"));
    }

    // The user asked for the tables: they join the project even when the
    // dialog is gone before the file is written.
    void closedWhileMakingStillAddsTheLayers()
    {
        const QString file = m_fixture->dir() + QStringLiteral("/closed.gpkg");
        // A QPointer turns null when the dialog is deleted, which is how QTRY_VERIFY sees the
        // close take effect.
        QPointer<QDialog> maker = openMaker();
        QVERIFY(maker);
        maker->findChild<QLineEdit*>("lineEdit_geoPackage")->setText(file);
        // Make is clicked and Close follows at once, so the dialog goes while the work may still
        // run. The layers must still reach the project within 60 s.
        maker->findChild<QPushButton*>("pushButton_make")->click();
        maker->findChild<QPushButton*>("pushButton_close")->click();
        QTRY_VERIFY(!maker);
        QTRY_VERIFY_WITH_TIMEOUT(projectLayer("wells") && projectLayer("roads"), 60000);
        QVERIFY(projectLayer("wells")->isValid());
        QVERIFY(run("ogrinfo", {"-so", "-ro", file, "roads"}).contains("Geometry: Line String"));
    }

    void makesTablesInAPostgresSchema()
    {
        QDialog* maker = openMaker();
        QVERIFY(maker);
        // Team database connects as the postgres superuser, so schema made accepts the tables.
        choosePostgres(maker, "Team database", "made");
        // This CRS replaces the default EPSG:3857, and the DDL preview shows it in each geometry
        // column.
        maker->findChild<QgsProjectionSelectionWidget*>("crsSelector")
            ->setCrs(QgsCoordinateReferenceSystem(QStringLiteral("EPSG:25832")));
        const QString ddl = maker->findChild<QPlainTextEdit*>("plainTextEdit_preview")->toPlainText();
        // The expected DDL puts the serial fid, then geom, then the render field, then the class
        // fields in order. Each table gets a gist index, and each field alias becomes a column
        // comment.
        QVERIFY2(ddl.contains("CREATE TABLE \"made\".\"wells\" (\n    \"fid\" serial PRIMARY KEY,\n    \"geom\" "
                              "geometry(Point, 25832),\n    \"KIND\" text,\n    \"depth\" double precision,\n    "
                              "\"count\" integer,\n    \"owner\" text,\n    \"built\" date\n);")
                     && ddl.contains("CREATE INDEX ON \"made\".\"roads\" USING gist (\"geom\");")
                     && ddl.contains("COMMENT ON COLUMN \"made\".\"wells\".\"owner\" IS 'Owner';"),
                 qPrintable(ddl));
        QVERIFY(make(maker));

        // information_schema reports PostGIS geometry as USER-DEFINED.
        QCOMPARE(psql("select column_name || ':' || data_type from information_schema.columns where table_schema = "
                      "'made' and table_name = 'wells' order by ordinal_position"),
                 (QStringList{"fid:integer", "geom:USER-DEFINED", "KIND:text", "depth:double precision",
                              "count:integer", "owner:text", "built:date"}));
        QCOMPARE(psql("select f_table_name || ':' || type || ':' || srid from geometry_columns where f_table_schema "
                      "= 'made' order by 1"),
                 (QStringList{"roads:LINESTRING:25832", "wells:POINT:25832"}));
        // The unique index behind each primary key is excluded, so only the spatial indexes are
        // compared.
        QCOMPARE(psql("select tablename || ':' || (indexdef like '%USING gist (geom)%') from pg_indexes where "
                      "schemaname = 'made' and indexdef not like '%UNIQUE%' order by 1"),
                 (QStringList{"roads:true", "wells:true"}));
        QCOMPARE(psql("select conrelid::regclass || ':' || pg_get_constraintdef(oid) from pg_constraint where "
                      "contype = 'p' and connamespace = 'made'::regnamespace order by 1"),
                 (QStringList{"made.roads:PRIMARY KEY (fid)", "made.wells:PRIMARY KEY (fid)"}));
        // Column 6 is owner: fid, geom, KIND, depth, count, owner.
        QCOMPARE(psql("select col_description('made.wells'::regclass, 6)"), QStringList{"Owner"});

        // The point is given in EPSG:25832 coordinates. The query below shows it stored with that
        // SRID unchanged.
        QVERIFY(capture(projectLayer("wells"), QgsGeometry::fromPointXY({500000, 5500000}), "well"));
        QVERIFY(capture(projectLayer("roads"), QgsGeometry::fromPolylineXY({{0, 0}, {5, 5}}), "road"));
        QCOMPARE(psql("select \"KIND\" || ':' || ST_AsText(geom) || ':' || ST_SRID(geom) from made.wells"),
                 QStringList{"well:POINT(500000 5500000):25832"});
        // The serial fid gives the first captured road the number 1.
        QCOMPARE(psql("select \"KIND\" || ':' || fid from made.roads"), QStringList{"road:1"});
    }

    void refusedWithTheDatabasesReasonAndNothingMade_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("reason");
        // The reason is the database's own error text, which the dialog must show as is.
        QTest::newRow("read-only role") << "Reader" << "closed" << "permission denied for schema closed";
        // wells is made first, roads is there already: wells is not kept.
        QTest::newRow("a table exists") << "Team database" << "closed" << "relation \"roads\" already exists";
    }

    void refusedWithTheDatabasesReasonAndNothingMade()
    {
        QFETCH(QString, connection);
        QFETCH(QString, schema);
        QFETCH(QString, reason);
        // Each row starts from an empty schema closed. A row other than Reader's then creates
        // roads with a single id column, so making roads collides with it.
        QVERIFY(pgtest::psqlRan("drop table if exists closed.wells, closed.roads"));
        if (connection != "Reader")
            QVERIFY(pgtest::psqlRan("create table closed.roads (id integer)"));
        QDialog* maker = openMaker();
        QVERIFY(maker);
        choosePostgres(maker, connection, schema);
        QVERIFY(!make(maker));
        QVERIFY2(status(maker).contains(reason), qPrintable(status(maker)));
        // Tables are made in one transaction, so a refusal leaves no wells behind even when wells
        // was created before the failing step.
        QCOMPARE(psql("select count(*) from information_schema.tables where table_schema = 'closed' and table_name "
                      "= 'wells'"),
                 QStringList{"0"});
        // coalesce turns "no columns" into "none" for the Reader row. For the other row, roads
        // must still hold only its own id column.
        QCOMPARE(psql("select coalesce(string_agg(column_name, ','), 'none') from information_schema.columns where table_schema = "
                      "'closed' and table_name = 'roads'"),
                 QStringList{connection == "Reader" ? QStringLiteral("none") : QStringLiteral("id")});
        QVERIFY(!projectLayer("wells"));
        // After a refusal Make is enabled again, so the user can retry.
        QVERIFY(maker->findChild<QPushButton*>("pushButton_make")->isEnabled());
    }

    // Twenty tables go in one transaction: the role may not make the
    // twentieth, and the nineteen made before it go with it; once it may,
    // all twenty are made by one transaction, the one xmin of their rows in
    // the catalogue.
    void twentyTablesAreMadeInOneTransaction()
    {
        // t01 to t19 are zero-padded. The twentieth class names its dataset "locked.t20", which
        // lands in schema locked rather than the chosen twenty, and joins the project as t20.
        m_model.clear();
        for (int i = 1; i <= 20; ++i)
            m_model.appendRow(classItem(QStringLiteral("C%1").arg(i),
                                        i < 20 ? QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0'))
                                               : QStringLiteral("locked.t20"),
                                        GXLayer::LT_POINT, "KIND", {field("depth", GXField::FT_DOUBLE)}));
        QDialog* maker = openMaker();
        QVERIFY(maker);
        choosePostgres(maker, "Maker", "twenty");
        // xmin of a pg_class row is the transaction that created the table. One distinct xmin
        // across all tables means a single transaction made them all, and the owners show which
        // role did it.
        const QString made = "select count(*) || ':' || count(distinct xmin::text) || ':' || "
                             "coalesce(string_agg(distinct pg_get_userbyid(relowner), ','), 'none') from pg_class "
                             "where relkind = 'r' and relnamespace in ('twenty'::regnamespace, 'locked'::regnamespace)";

        QVERIFY(!make(maker));
        QVERIFY2(status(maker).contains("permission denied for schema locked"), qPrintable(status(maker)));
        // "0:0:none" shows that the nineteen tables made before the refused one were rolled back
        // with it.
        QCOMPARE(psql(made), QStringList{"0:0:none"});
        QVERIFY(!projectLayer("t01"));

        // The same dialog is retried after the grant, with no new check run.
        QVERIFY(pgtest::psqlRan(QStringLiteral("grant create on schema locked to %1").arg(Maker)));
        QVERIFY(make(maker));
        // All twenty tables now exist, with one xmin and owned by vt_maker.
        QCOMPARE(psql(made), QStringList{"20:1:" + Maker});
        QCOMPARE(psql("select count(*) from pg_indexes where schemaname in ('twenty', 'locked') and indexdef like "
                      "'%USING gist (geom)%'"),
                 QStringList{"20"});
        QCOMPARE(psql("select count(*) from geometry_columns where f_table_schema in ('twenty', 'locked') and type "
                      "= 'POINT'"),
                 QStringList{"20"});
        QVERIFY(projectLayer("t01") && projectLayer("t01")->isValid());
        QVERIFY(projectLayer("t20") && projectLayer("t20")->isValid());
    }

    // The QGIS host's texts come with the library's translator, as the
    // plug-in's do.
    void theMakerSpeaksTheUsersLanguage()
    {
        QVERIFY(VTControlSymbolicMapping::installTranslator(QLocale(QStringLiteral("de"))));
        // The guard restores English when the test returns, even on a failed check. choosePostgres
        // and the status checks in other tests look up English texts.
        const auto english = qScopeGuard([] { VTControlSymbolicMapping::installTranslator(QLocale(QLocale::English)); });
        QDialog* maker = openMaker();
        QVERIFY(maker);
        QCOMPARE(maker->windowTitle(), QStringLiteral("Fehlende Tabellen anlegen"));
        QCOMPARE(maker->findChild<QPushButton*>("pushButton_make")->text(), QStringLiteral("Tabellen anlegen"));
        QVERIFY(maker->findChild<QComboBox*>("comboBox_target")->findText("PostgreSQL-Schema") >= 0);
        QVERIFY(maker->findChild<QPlainTextEdit*>("plainTextEdit_preview")
                    ->toPlainText()
                    .contains(QStringLiteral("jeweils mit räumlichem Index")));
    }

private:
    // From the check's table, as the maintainer opens it.
    QDialog* openMaker()
    {
        // The check is rerun each time, so it reflects the current template and map. Replacing
        // m_check destroys any earlier check dialog together with its maker.
        m_check.reset(new VTTemplateCheckDialog(VTTemplateCheck::run(m_model, *m_fixture->provider()->getMap()),
                                                nullptr));
        // The dialog is shown so that isVisible below tells whether the check offered the button.
        m_check->show();
        auto* button = m_check->findChild<QPushButton*>("pushButton_makeTables");
        if (!button || !button->isVisible())
            return nullptr;
        button->click();
        // The maker dialog opened by the click is found by its object name among the check
        // dialog's children. This returns nullptr when the button was missing or hidden.
        return m_check->findChild<QDialog*>("VTQgisMakeTablesDialog");
    }

    static void choosePostgres(QDialog* maker, const QString& connection, const QString& schema)
    {
        auto* target = maker->findChild<QComboBox*>("comboBox_target");
        // The lookup uses the English target text, so under another translation findText gives -1
        // and no target is selected.
        target->setCurrentIndex(target->findText("PostgreSQL schema"));
        auto* connections = maker->findChild<QComboBox*>("comboBox_connection");
        connections->setCurrentIndex(connections->findText(connection));
        maker->findChild<QLineEdit*>("lineEdit_schema")->setText(schema);
    }

    static QString status(QDialog* maker) { return maker->findChild<QLabel*>("label_status")->text(); }

    // Clicks Make and waits for its outcome, the dialog answering meanwhile.
    static bool make(QDialog* maker)
    {
        auto* button = maker->findChild<QPushButton*>("pushButton_make");
        // A disabled Make button returns false at once, without waiting for a signal.
        if (!button->isEnabled())
            return false;
        // The spy is created before the click, so an emission during the click itself is caught.
        QSignalSpy done(maker, SIGNAL(tablesMade(bool)));
        button->click();
        // wait runs the event loop, so the dialog keeps answering until tablesMade arrives or 60 s
        // pass; a timeout counts as failure.
        if (!done.wait(60000))
            return false;
        // The result is the signal's bool argument.
        return done.first().first().toBool();
    }

    std::unique_ptr<hosttest::QgisHostFixture> m_fixture;
    std::unique_ptr<VTTemplateCheckDialog> m_check;
    // Refilled by init and read by each openMaker run of the check.
    QStandardItemModel m_model;
};

int main(int argc, char** argv)
{
    tst_QgisMakeTables test;
    // The test object runs through qgistest::runInSandbox.
    return qgistest::runInSandbox(argc, argv, &test, QByteArray());
}

#include "tst_qgismaketables.moc"
