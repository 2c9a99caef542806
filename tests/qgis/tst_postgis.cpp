// Capturing into a team's PostGIS database through the QGIS host: which
// table a class finds, what a capture stores, and two QGIS instances at once.
// The database is a throwaway cluster that CTest starts (tools/pgcluster.sh);
// results are read back with psql.

#include "PgClusterAccess.h"
#include "PanelDriver.h"
#include "QgisHostFixture.h"

#include "VTControlSymbolicMapping.h"
#include "VTObjects.h"
#include "VTQgisHost.h"

#include <qgsapplication.h>
#include <qgsdatasourceuri.h>
#include <qgsmapcanvas.h>
#include <qgsmaptopixel.h>
#include <qgsmessagebar.h>
#include <qgsmessagebaritem.h>
#include <qgsmessageviewer.h>
#include <qgsproject.h>
#include <qgsvectorlayer.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QTest>
#include <QTreeView>

using namespace hosttest;

namespace {

using pgtest::clusterPort;
using pgtest::psql;

// "schema.table" as the database spells it, geometry type (Point,
// MultiPoint, …); columns code and name, made the usual unquoted way.
QString createTable(const QString& qualified, const QString& geometry)
{
    // Each part is double-quoted, so case is kept exactly: "public.ControlPoint" creates
    // "public"."ControlPoint", a different table from public.controlpoint. Geometry uses SRID
    // 3857.
    const QStringList parts = qualified.split(QLatin1Char('.'));
    return QStringLiteral("create schema if not exists \"%1\"; create table \"%1\".\"%2\" (id serial primary key, "
                          "code text, name text, geom geometry(%3, 3857));")
        .arg(parts[0], parts[1], geometry);
}

// Fields CODE and NAME take the class's code and name as values. No table the tests create has a
// column for ABSENT.
QByteArray captureClass(const QString& code, const QString& name, int type, const QString& dataset)
{
    return QStringLiteral("<feature code=\"%1\" name=\"%2\" type=\"%3\" datasetName=\"%4\" renderField=\"CODE\">"
                          "<fields><field fieldName=\"CODE\" fieldAliasName=\"Code\" value=\"%1\" fieldType=\"4\"/>"
                          "<field fieldName=\"NAME\" fieldAliasName=\"Name\" value=\"%2\" fieldType=\"4\"/>"
                          "<field fieldName=\"ABSENT\" fieldAliasName=\"\" value=\"x\" fieldType=\"4\"/>"
                          "</fields></feature>")
        .arg(code, name)
        .arg(type)
        .arg(dataset)
        .toUtf8();
}

// Wraps the classes in a template named Survey whose symbol library is Symbols, the library init
// registers.
QByteArray catalogue(const QByteArray& classes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><template name=\"Survey\" symbolDb=\"Symbols\">" + classes
           + "</template>";
}

const QList<SymbolDef> kSymbols{{0, "1101", Qt::red}, {1, "1101", Qt::red}, {2, "1101", Qt::red}};

// Messages of category "vtcsm", collected for the capture test's count and cleared in init.
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;

// Keeps only "vtcsm" messages, but forwards every message to the previous handler, so the log
// output stays unchanged.
void keepLibraryMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "vtcsm") == 0)
        g_messages << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

class tst_Postgis : public QObject
{
    Q_OBJECT

public:
    /// One QGIS instance of the concurrent capture: its own profile, `count`
    /// points into `database`, committed one by one. Returns the exit code.
    static int captureWorker(const QString& database, int count);

private slots:
    // Installed once for the whole run; init clears what it gathers.
    void initTestCase()
    {
        QVERIFY2(!clusterPort().isEmpty(), "no PostgreSQL cluster: run through ctest (tools/pgcluster.sh)");
        g_previousHandler = qInstallMessageHandler(keepLibraryMessages);
    }

    void init()
    {
        // Each test function, and each data row, gets a new database with PostGIS enabled.
        m_database = QStringLiteral("capture_%1").arg(++m_databases);
        QCOMPARE(psql("postgres", "create database " + m_database), QStringList());
        QCOMPARE(psql(m_database, "create extension postgis"), QStringList());
        m_host = std::make_unique<QgisHostFixture>();
        m_host->addLibrary("Symbols", kSymbols);
        m_messageBar = std::make_unique<QgsMessageBar>();
        // The host's warnings go to this bar, where tests can count and read them.
        m_host->host()->setMessageBar(m_messageBar.get());
        g_messages.clear();
    }

    void cleanup()
    {
        // The panel goes before the host it was opened on. "with (force)" ends any sessions still
        // open, such as the layers' own, so the drop can proceed.
        m_panel.reset();
        m_host.reset();
        m_messageBar.reset();
        psql("postgres", "drop database if exists " + m_database + " with (force)");
    }

    void classFindsItsTableAsTheDatabaseNamesIt_data()
    {
        QTest::addColumn<QStringList>("tables"); // "schema.table:Geometry", added bottom to top
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<int>("layerType");
        QTest::addColumn<QString>("taken"); // the layer (named as its table) or, empty, a scratch layer
        QTest::addColumn<QStringList>("warned");

        // Added in list order, so survey.ControlPoint is added last and sits on top.
        const QStringList both{"public.ControlPoint:Point", "survey.ControlPoint:Point"};
        QTest::newRow("unquoted lower-case table")
            << QStringList{"public.controlpoint:Point"} << "ControlPoint" << 1 << "public.controlpoint" << QStringList();
        QTest::newRow("quoted mixed case wins over folded")
            << QStringList{"public.ControlPoint:Point", "public.controlpoint:Point"} << "ControlPoint" << 1
            << "public.ControlPoint" << QStringList();
        QTest::newRow("MultiPoint for a point class")
            << QStringList{"public.controlpoint:MultiPoint"} << "ControlPoint" << 1 << "public.controlpoint"
            << QStringList();
        QTest::newRow("single type wins over multi")
            << QStringList{"public.controlpoint:Point", "survey.controlpoint:MultiPoint"} << "ControlPoint" << 1
            << "public.controlpoint" << QStringList();
        QTest::newRow("MultiLineString for a line class")
            << QStringList{"public.road:MultiLineString"} << "Road" << 3 << "public.road" << QStringList();
        QTest::newRow("MultiPolygon for an area class")
            << QStringList{"public.lake:MultiPolygon"} << "Lake" << 4 << "public.lake" << QStringList();
        // The dataset names no schema, so the top layer wins: survey.ControlPoint, added last.
        QTest::newRow("two schemas, none named: the top one") << both << "ControlPoint" << 1
                                                              << "survey.ControlPoint" << QStringList();
        QTest::newRow("two schemas, one named") << both << "public.ControlPoint" << 1 << "public.ControlPoint"
                                                << QStringList();
        // The schema name matches regardless of case, and the table then resolves to the quoted
        // mixed-case one.
        QTest::newRow("schema named in another case") << both << "PUBLIC.controlpoint" << 1 << "public.ControlPoint"
                                                      << QStringList();
        // With no table at all, a scratch layer is used, and the warning names the class, the
        // dataset, the geometry and "temporary".
        QTest::newRow("missing table") << QStringList() << "ControlPoint" << 1 << QString()
                                       << QStringList{"1101[Control point]", "ControlPoint", "Point", "temporary"};
        QTest::newRow("only another geometry")
            << QStringList{"public.controlpoint:LineString"} << "ControlPoint" << 1 << QString()
            << QStringList{"temporary", "\"public.controlpoint\"", "LineString"};
        QTest::newRow("only another schema")
            << QStringList{"public.controlpoint:Point"} << "survey.controlpoint" << 1 << QString()
            << QStringList{"temporary", "\"public.controlpoint\"", "schema public"};
    }

    void classFindsItsTableAsTheDatabaseNamesIt()
    {
        QFETCH(QStringList, tables);
        QFETCH(QString, dataset);
        QFETCH(int, layerType);
        QFETCH(QString, taken);
        QFETCH(QStringList, warned);
        // Each table is created, then its layer is added, in the row's order.
        for (const QString& table : qAsConst(tables)) {
            const QStringList parts = table.split(QLatin1Char(':'));
            QCOMPARE(psql(m_database, createTable(parts[0], parts[1])), QStringList());
            addTableLayer(parts[0]);
        }
        openPanel(catalogue(captureClass("1101", "Control point", layerType, dataset)));
        activate("1101[Control point]");

        const QgsMapLayer* current = m_host->qgisCanvas()->currentLayer();
        QVERIFY(current);
        // A found table means a layer named after it and no message; otherwise a memory-provider
        // scratch layer and exactly one warning.
        if (!taken.isEmpty()) {
            QCOMPARE(current->name(), taken);
            QCOMPARE(m_messageBar->items().size(), 0);
            return;
        }
        QCOMPARE(current->providerType(), QStringLiteral("memory"));
        QCOMPARE(m_messageBar->items().size(), 1);
        QCOMPARE(int(m_messageBar->items().first()->level()), int(Qgis::MessageLevel::Warning));
        // The bar holds one line; the whole warning is behind "More info".
        const QString text = moreInfo(m_messageBar->items().first());
        for (const QString& part : qAsConst(warned))
            QVERIFY2(text.contains(part), qPrintable(part + " not in: " + text));
    }

    // The first activation falls back to a scratch layer with one warning. After the table and its
    // layer are added, a second activation switches to the table, and the bar still holds a single
    // item.
    void tableAddedLaterTakesOverFromTheScratchLayer()
    {
        openPanel(catalogue(captureClass("1101", "Control point", 1, "ControlPoint")));
        activate("1101[Control point]");
        QCOMPARE(m_host->qgisCanvas()->currentLayer()->providerType(), QStringLiteral("memory"));
        QCOMPARE(psql(m_database, createTable("public.controlpoint", "Point")), QStringList());
        QgsVectorLayer* table = addTableLayer("public.controlpoint");
        activate("1101[Control point]");
        QCOMPARE(m_host->qgisCanvas()->currentLayer(), table);
        QCOMPARE(m_messageBar->items().size(), 1);
    }

    // What the dataset dialog stores for a layer (the host's dataset name)
    // finds that layer again, also when two schemas hold the table.
    void storedDatasetNameFindsTheSameLayerAgain()
    {
        // Three tables; GetLayers(true) lists them in reverse order of adding, as the comparison
        // below shows.
        for (const QString table : {"public.ControlPoint", "survey.ControlPoint", "public.road"}) {
            QCOMPARE(psql(m_database, createTable(table, "Point")), QStringList());
            addTableLayer(table);
        }
        QByteArray classes;
        QStringList layers;
        int code = 1000;
        // Classes are built from the host's own dataset names and get codes 1001 onwards, in layer
        // order.
        for (const auto& layer : m_host->host()->map()->GetLayers(true)) {
            const auto feature = layer.dynamicCast<VTObjects::GXFeatureLayer>();
            classes += captureClass(QString::number(++code), layer->GetLayerName().toQString(),
                                    feature->GetLayerType(), feature->GetDatasetName().toQString());
            layers << layer->GetLayerName().toQString();
        }
        QCOMPARE(layers, (QStringList{"public.road", "survey.ControlPoint", "public.ControlPoint"}));
        // Only one table is named road, so its dataset name carries no schema. ControlPoint exists
        // in two schemas, so its dataset name is schema-qualified.
        QVERIFY(classes.contains("datasetName=\"road\""));
        QVERIFY(classes.contains("datasetName=\"public.ControlPoint\""));
        openPanel(catalogue(classes));
        for (int i = 0; i < layers.size(); ++i) {
            // Activates each class by "code[name]", for example "1001[public.road]", and expects
            // the layer it was built from.
            activate(QStringLiteral("%1[%2]").arg(1001 + i).arg(layers[i]));
            QCOMPARE(m_host->qgisCanvas()->currentLayer()->name(), layers[i]);
        }
    }

    void captureLandsInTheTableWithTheClassValues_data()
    {
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<int>("layerType");
        QTest::addColumn<QList<QPoint>>("clicks");
        // Clicks are in viewport pixels. Layer types are 1 for points, 3 for lines and 4 for
        // areas.
        QTest::newRow("point") << "Point" << 1 << QList<QPoint>{{100, 100}};
        QTest::newRow("point into MultiPoint") << "MultiPoint" << 1 << QList<QPoint>{{120, 80}};
        QTest::newRow("line into MultiLineString")
            << "MultiLineString" << 3 << QList<QPoint>{{50, 50}, {150, 80}, {250, 60}};
        QTest::newRow("polygon") << "Polygon" << 4 << QList<QPoint>{{50, 50}, {150, 50}, {150, 150}, {50, 150}};
    }

    void captureLandsInTheTableWithTheClassValues()
    {
        QFETCH(QString, geometry);
        QFETCH(int, layerType);
        QFETCH(QList<QPoint>, clicks);
        QCOMPARE(psql(m_database, createTable("public.feature", geometry)), QStringList());
        QgsVectorLayer* layer = addTableLayer("public.feature");
        openPanel(catalogue(captureClass("1101", "Control point", layerType, "Feature")));
        activate("1101[Control point]");
        QCOMPARE(m_host->qgisCanvas()->currentLayer(), layer);

        QgsMapCanvas* canvas = m_host->qgisCanvas();
        canvas->show();
        QVERIFY(QTest::qWaitForWindowExposed(canvas));
        // Two rounds, so two features. Each point takes a single click; lines and areas are
        // finished by a right click on the last vertex.
        for (int round = 0; round < 2; ++round) {
            for (const QPoint& click : clicks)
                QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, click);
            if (layerType != 1)
                QTest::mouseClick(canvas->viewport(), Qt::RightButton, {}, clicks.last());
        }
        // Commits the edit buffer to the PostGIS table.
        QVERIFY(layer->commitChanges());

        // The first click turned into map coordinates through the canvas transform, for comparison
        // with the stored first vertex.
        const QgsPointXY first = canvas->getCoordinateTransform()->toMapCoordinates(clicks.first());
        // The output fields are split on '|'. ST_DumpPoints gives one row per vertex, and "order
        // by id limit 1" keeps the first vertex of the first feature.
        const QStringList read =
            psql(m_database, QStringLiteral("select code, name, GeometryType(geom), "
                                            "round(ST_X((ST_DumpPoints(geom)).geom)), "
                                            "round(ST_Y((ST_DumpPoints(geom)).geom)) from public.feature "
                                            "order by id limit 1"));
        QCOMPARE(psql(m_database, "select count(*) from public.feature"), QStringList{"2"});
        QCOMPARE(read.size(), 1);
        const QStringList fields = read.first().split(QLatin1Char('|'));
        // GeometryType answers in upper case, so "point into MultiPoint" expects MULTIPOINT, which
        // shows that a single point was stored as a multi geometry.
        QCOMPARE(fields.mid(0, 3), (QStringList{"1101", "Control point", geometry.toUpper()}));
        // Allows 5 map units, since the stored coordinates were rounded.
        QVERIFY(qAbs(fields[3].toDouble() - first.x()) < 5.0);
        QVERIFY(qAbs(fields[4].toDouble() - first.y()) < 5.0);
        // The field the table lacks is named once, not on every capture.
        QCOMPARE(g_messages.filter("\"ABSENT\"").size(), 1);
    }

    // Works today; a team's capture must keep working with two QGIS at once.
    void twoQgisInstancesCaptureIntoOneTableAtOnce()
    {
        // Runs this binary twice with --capture-worker, which main hands to captureWorker. Each
        // worker commits count points, so 15 each must give 30 rows with 30 distinct ids.
        QCOMPARE(psql(m_database, createTable("public.controlpoint", "Point")), QStringList());
        const int count = 15;
        QList<QProcess*> workers;
        for (int i = 0; i < 2; ++i) {
            auto* worker = new QProcess(this);
            // The workers' output goes straight into this test's log.
            worker->setProcessChannelMode(QProcess::ForwardedChannels);
            worker->start(QCoreApplication::applicationFilePath(),
                          {"--capture-worker", m_database, QString::number(count)});
            workers << worker;
        }
        for (QProcess* worker : qAsConst(workers)) {
            // Each worker gets up to 240 seconds.
            QVERIFY(worker->waitForFinished(240000));
            QCOMPARE(worker->exitCode(), 0);
            delete worker;
        }
        QCOMPARE(psql(m_database, "select count(*), count(distinct id) from public.controlpoint where code = '1101'"),
                 QStringList{QStringLiteral("%1|%1").arg(2 * count)});
    }

private:
    // The text the message's "More info" shows.
    static QString moreInfo(QgsMessageBarItem* item)
    {
        // Clicking the button opens a message viewer window. Its text is read and the viewer
        // closed, so no window is left behind. If the button or viewer is not found, the result is
        // empty, and the callers' contains checks then fail, showing the text.
        auto* more = item->widget() ? item->widget()->findChild<QToolButton*>(QStringLiteral("scratchLayerMoreInfo"))
                                    : nullptr;
        if (!more)
            return QString();
        QTest::mouseClick(more, Qt::LeftButton);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* viewer = qobject_cast<QgsMessageViewer*>(widget);
            if (!viewer || !viewer->isVisible())
                continue;
            auto* browser = viewer->findChild<QTextBrowser*>();
            const QString text = browser ? browser->toPlainText() : QString();
            viewer->close();
            return text;
        }
        return QString();
    }

    // The layer is named by its qualified name, which tests compare with currentLayer()->name(),
    // and uses column geom with key id. An invalid layer is only warned about and is still added.
    QgsVectorLayer* addTableLayer(const QString& qualified)
    {
        const QStringList parts = qualified.split(QLatin1Char('.'));
        QgsDataSourceUri uri;
        uri.setConnection("127.0.0.1", clusterPort(), m_database, "postgres", QString());
        uri.setDataSource(parts[0], parts[1], "geom", QString(), "id");
        // Built from uri(false), a URI without the password part; the connection above sets no
        // password.
        auto* layer = new QgsVectorLayer(uri.uri(false), qualified, "postgres");
        if (!layer->isValid())
            qWarning("layer %s is not valid", qPrintable(qualified));
        QgsProject::instance()->addMapLayer(layer);
        return layer;
    }

    void openPanel(const QByteArray& content)
    {
        m_panel = hosttest::openPanel(*m_host, "Survey.xml", content);
        QVERIFY(m_panel);
    }

    // A failed activation reports the class text it looked for.
    void activate(const QString& text) { QVERIFY2(hosttest::activateClass(*m_panel, text), qPrintable(text)); }

    QString m_database;
    int m_databases = 0;
    std::unique_ptr<QgisHostFixture> m_host;
    std::unique_ptr<QgsMessageBar> m_messageBar;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
};

// Runs in the worker process without QTest, so failures become exit codes: 2 for failed setup, 3
// for a failed commit. Each click moves 10 px along x at y 100, and each point is committed on its
// own, so the two workers' transactions interleave.
int tst_Postgis::captureWorker(const QString& database, int count)
{
    tst_Postgis test;
    test.m_database = database;
    test.m_host = std::make_unique<QgisHostFixture>();
    test.m_host->addLibrary("Symbols", kSymbols);
    QgsVectorLayer* layer = test.addTableLayer("public.controlpoint");
    test.openPanel(catalogue(captureClass("1101", "Control point", 1, "ControlPoint")));
    test.activate("1101[Control point]");
    QgsMapCanvas* canvas = test.m_host->qgisCanvas();
    canvas->show();
    if (!layer->isValid() || canvas->currentLayer() != layer || !QTest::qWaitForWindowExposed(canvas))
        return 2;
    for (int i = 0; i < count; ++i) {
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(20 + 10 * i, 100));
        if (!layer->commitChanges())
            return 3;
    }
    // Panel and host are destroyed here, before main calls exitQgis.
    test.m_panel.reset();
    test.m_host.reset();
    return 0;
}

int main(int argc, char** argv)
{
    // Worker mode needs exactly three arguments. Each worker gets its own throwaway profile, so
    // two QGIS instances never share settings files.
    if (argc == 4 && qstrcmp(argv[1], "--capture-worker") == 0) {
        const QString database = QString::fromLocal8Bit(argv[2]);
        const int count = QByteArray(argv[3]).toInt();
        QTemporaryDir profile;
        int result = 0;
        {
            QgsApplication app(argc, argv, true, profile.path());
            QgsApplication::setPrefixPath(QStringLiteral("/usr"), true);
            QgsApplication::initQgis();
            result = tst_Postgis::captureWorker(database, count);
            QgsApplication::exitQgis();
        }
        return result;
    }
    // Otherwise this is the normal test run, started through the shared QGIS test runner.
    tst_Postgis test;
    return hosttest::runQgisTest(argc, argv, &test);
}

#include "tst_postgis.moc"
