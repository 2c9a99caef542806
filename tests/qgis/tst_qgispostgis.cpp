// The first activation of a class on a PostGIS table, in a throwaway
// cluster on loopback: the database answers for the render field's distinct
// values, and the categories come as QGIS's own Classify orders them.

#include "PanelDriver.h"
#include "QgisHostFixture.h"

#include "VTControlSymbolicMapping.h"
#include "VTQgisHost.h"

#include <qgsabstractdatabaseproviderconnection.h>
#include <qgscategorizedsymbolrenderer.h>
#include <qgsdatasourceuri.h>
#include <qgsexpressioncontextutils.h>
#include <qgsmapcanvas.h>
#include <qgsmessagebar.h>
#include <qgsmessagebaritem.h>
#include <qgsproject.h>
#include <qgsprovidermetadata.h>
#include <qgsproviderregistry.h>
#include <qgsrendercontext.h>
#include <qgssymbol.h>
#include <qgsvectorlayer.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace hosttest;

namespace {

/// A cluster of tools/pgcluster.sh for the life of the test object.
class Cluster
{
public:
    // m_parent is declared before m_dir, so the temporary directory exists when m_dir is built
    // from its path. The cluster's data lives in "pg" inside it and is removed with the object.
    Cluster() : m_dir(QDir(m_parent.path()).filePath(QStringLiteral("pg"))) {}
    // Stops the cluster if the test did not.
    ~Cluster() { stop(); }
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    // Runs the cluster script's start command with stderr forwarded to the test output. The port
    // is read from its stdout; output that is not a positive number counts as failure, like a
    // non-zero exit or a run over 120 s.
    bool start()
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("bash"), {script(), QStringLiteral("start"), m_dir});
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            return false;
        m_port = QString::fromLatin1(process.readAllStandardOutput()).trimmed().toInt();
        return m_port > 0;
    }

    // The port is reset after stopping, so cleanupTestCase followed by the destructor stops the
    // cluster only once.
    void stop()
    {
        if (m_port > 0)
            QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("stop"), m_dir});
        m_port = 0;
    }

    // ON_ERROR_STOP makes psql exit non-zero at the first failing statement, so a multi-statement
    // string passes only when all of it runs. -X skips any psqlrc.
    bool psql(const QString& sql) const
    {
        return QProcess::execute(QStringLiteral("psql"),
                                 {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                  QString::number(m_port), QStringLiteral("-U"), QStringLiteral("postgres"),
                                  QStringLiteral("-qX"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                  QStringLiteral("-c"), sql})
               == 0;
    }

    // Connects to the postgres database as the postgres role, with no password.
    QString connectionUri() const
    {
        QgsDataSourceUri uri;
        uri.setConnection(QStringLiteral("127.0.0.1"), QString::number(m_port), QStringLiteral("postgres"),
                          QStringLiteral("postgres"), QString());
        return uri.uri(false);
    }

    // Points a layer at public.<table> with geometry column geom, key id, SRID 3857 and point
    // type. The role lets the privilege tests connect as reader or clerk.
    QString layerUri(const QString& table, const QString& role = QStringLiteral("postgres")) const
    {
        QgsDataSourceUri uri;
        uri.setConnection(QStringLiteral("127.0.0.1"), QString::number(m_port), QStringLiteral("postgres"), role,
                          QString());
        uri.setDataSource(QStringLiteral("public"), table, QStringLiteral("geom"), QString(), QStringLiteral("id"));
        uri.setSrid(QStringLiteral("3857"));
        uri.setWkbType(QgsWkbTypes::Point);
        return uri.uri(false);
    }

private:
    // The script path is fixed at build time from VT_SOURCE_DIR.
    static QString script() { return QStringLiteral(VT_SOURCE_DIR "/tools/pgcluster.sh"); }

    QTemporaryDir m_parent;
    QString m_dir;
    int m_port = 0;
};

// A one-class template named Pg, drawing from the library Symbols. Its class is named Well and has
// the given code and dataset, and its render field CODE takes the code as value. It is activated
// as "<code>[Well]".
QByteArray catalogue(const char* dataset, const char* code = "W")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><template name=\"Pg\" symbolDb=\"Symbols\">"
                      "<feature code=\"")
           + code + "\" name=\"Well\" type=\"1\" datasetName=\"" + dataset
           + "\" renderField=\"CODE\"><fields><field fieldName=\"CODE\" fieldAliasName=\"\" value=\"" + code
           + "\" fieldType=\"4\"/></fields></feature></template>";
}

// The colour QGIS draws the feature with, as its renderer picks the symbol.
QColor drawnColour(QgsVectorLayer& layer, const QgsFeature& feature)
{
    QgsRenderContext context;
    // What QGIS's layer renderer gives the renderer for each feature.
    context.expressionContext().appendScopes(QgsExpressionContextUtils::globalProjectLayerScopes(&layer));
    context.expressionContext().setFeature(feature);
    QgsFeatureRenderer* renderer = layer.renderer();
    // startRender must come before symbolForFeature and be paired with stopRender. A feature that
    // matches no category gives a null symbol, and so an invalid colour.
    renderer->startRender(context, layer.fields());
    QgsSymbol* symbol = renderer->symbolForFeature(feature, context);
    const QColor colour = symbol ? symbol->color() : QColor();
    renderer->stopRender(context);
    return colour;
}

} // namespace

class tst_QgisPostgis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A fresh cluster is started once and serves every test.
        QVERIFY2(m_cluster.start(), "tools/pgcluster.sh could not start a cluster (tools/deps.sh installs it)");
        QVERIFY(m_cluster.psql(QStringLiteral("CREATE EXTENSION postgis")));
        // Codes with blanks, empty and missing ones, one without a symbol, and
        // numbers whose text order differs from their order as numbers.
        QVERIFY(m_cluster.psql(QStringLiteral(
            "CREATE TABLE wells (id serial PRIMARY KEY, \"CODE\" text, geom geometry(Point, 3857));"
            "INSERT INTO wells (\"CODE\", geom) SELECT c, ST_SetSRID(ST_MakePoint(0, 0), 3857)"
            " FROM unnest(ARRAY['B', ' A ', 'A', '', '  ', NULL, 'C', 'B']) AS c;"
            "CREATE TABLE depths (id serial PRIMARY KEY, \"CODE\" integer, geom geometry(Point, 3857));"
            "INSERT INTO depths (\"CODE\", geom) SELECT c, ST_SetSRID(ST_MakePoint(0, 0), 3857)"
            " FROM unnest(ARRAY[100, 9, NULL, 10, 9]) AS c;")));
        // Made as an operator makes them: unquoted names, which PostgreSQL
        // folds to lower case; a colleague's building captured earlier.
        QVERIFY(m_cluster.psql(QStringLiteral(
            "CREATE TABLE buildingarea (id serial PRIMARY KEY, code text, geom geometry(Point, 3857));"
            "INSERT INTO buildingarea (code, geom) VALUES ('3101', ST_SetSRID(ST_MakePoint(0, 0), 3857));"
            "CREATE TABLE buildingcodes (id serial PRIMARY KEY, code integer, geom geometry(Point, 3857));"
            "INSERT INTO buildingcodes (code, geom) VALUES (3101, ST_SetSRID(ST_MakePoint(0, 0), 3857));"
            "CREATE ROLE reader LOGIN; GRANT SELECT ON buildingarea TO reader;"
            "CREATE ROLE clerk LOGIN; GRANT SELECT, UPDATE, DELETE ON buildingarea TO clerk;")));
    }

    void cleanupTestCase() { m_cluster.stop(); }

    void init() { m_host = std::make_unique<QgisHostFixture>(); }
    void cleanup()
    {
        // The panel goes before the host fixture it was opened in.
        m_panel.reset();
        m_host.reset();
    }

    void firstActivationTakesTheDistinctValuesFromTheDatabase_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("values");
        // The template's own value W appears after the database's values.
        QTest::newRow("text") << "wells" << QStringList{"<all other values>", "A", "B", "W"};
        QTest::newRow("numbers") << "depths" << QStringList{"<all other values>", "9", "10", "100", "W"};
    }

    void firstActivationTakesTheDistinctValuesFromTheDatabase()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, values);
        // The library has symbols for every value the tables should yield, but none for C, so C in
        // wells can show only whether values without a symbol are dropped.
        m_host->addLibrary(QStringLiteral("Symbols"), {{0, "A", Qt::red}, {0, "B", Qt::green}, {0, "9", Qt::blue},
                                                        {0, "10", Qt::cyan}, {0, "100", Qt::gray},
                                                        {0, "W", Qt::black}});
        auto* layer = new QgsVectorLayer(m_cluster.layerUri(table), table, QStringLiteral("postgres"));
        QVERIFY(layer->isValid());
        QgsProject::instance()->addMapLayer(layer);
        openPanel(catalogue(table.toUtf8().constData()));
        activate(QStringLiteral("W[Well]"));
        QCOMPARE(m_host->renderer(table).values, values);
        QVERIFY(m_host->toolActive());
    }

    // The render field CODE is the column code: QGIS's renderer gets the
    // column as the table spells it, and the existing feature its category.
    void theRenderFieldIsTheColumnAsTheTableSpellsIt_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("valueType");
        QTest::newRow("text") << "buildingarea" << int(QVariant::String);
        QTest::newRow("numeric code") << "buildingcodes" << int(QVariant::Int);
    }

    void theRenderFieldIsTheColumnAsTheTableSpellsIt()
    {
        QFETCH(QString, table);
        QFETCH(int, valueType);
        m_host->addLibrary(QStringLiteral("Symbols"), {{0, "3101", Qt::red}, {0, "3102", Qt::blue}});
        auto* layer = new QgsVectorLayer(m_cluster.layerUri(table), table, QStringLiteral("postgres"));
        QVERIFY(layer->isValid());
        QgsProject::instance()->addMapLayer(layer);
        openPanel(catalogue(table.toUtf8().constData(), "3102"));
        activate(QStringLiteral("3102[Well]"));
        QVERIFY(m_host->toolActive());

        QCOMPARE(layer->renderer()->type(), QStringLiteral("categorizedSymbol"));
        const auto* renderer = static_cast<const QgsCategorizedSymbolRenderer*>(layer->renderer());
        // The class attribute is the quoted lower-case column code, not the template's CODE, so
        // QGIS finds the column.
        QCOMPARE(renderer->classAttribute(), QStringLiteral("\"code\""));
        QStringList values;
        for (const QgsRendererCategory& category : renderer->categories()) {
            values << category.value().toString();
            // The empty value of the catch-all category has no database type, so only real values
            // are checked against the column's type.
            if (!category.value().toString().isEmpty())
                QCOMPARE(int(category.value().type()), valueType);
        }
        // The empty catch-all comes first, then 3101 from the feature already in the table, then
        // 3102 from the class.
        QCOMPARE(values, (QStringList{QString(), "3101", "3102"}));
        QgsFeature building;
        QVERIFY(layer->getFeatures().nextFeature(building));
        // The captured building is drawn with the library's colour for 3101.
        QCOMPARE(drawnColour(*layer, building), QColor(Qt::red));
    }

    // The role's privileges, as QGIS's provider found them, refuse the class
    // before the first click.
    void aTableTheRoleMayNotInsertIntoIsRefused_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read only") << "reader" << "the database role \"reader\" may only read table \"public\".\"buildingarea\"";
        QTest::newRow("no insert") << "clerk"
                                   << "the database role \"clerk\" may not insert into table \"public\".\"buildingarea\"";
    }

    void aTableTheRoleMayNotInsertIntoIsRefused()
    {
        QFETCH(QString, role);
        QFETCH(QString, reason);
        m_host->addLibrary(QStringLiteral("Symbols"), {{0, "3101", Qt::red}});
        auto* layer =
            new QgsVectorLayer(m_cluster.layerUri(QStringLiteral("buildingarea"), role), QStringLiteral("buildings"),
                               QStringLiteral("postgres"));
        QVERIFY(layer->isValid());
        QgsProject::instance()->addMapLayer(layer);
        openPanel(catalogue("buildingarea", "3102"));
        QSignalSpy failed(m_panel.get(), &VTControlSymbolicMapping::failed);
        activate(QStringLiteral("3102[Well]"));
        QCOMPARE(failed.count(), 1);
        // The fourth argument of failed carries the message, which names the layer as the project
        // calls it, buildings.
        QCOMPARE(failed.at(0).at(3).toString(),
                 QStringLiteral("layer \"buildings\" cannot take new features: ") + reason);
        QVERIFY(!m_host->toolActive());
        // The refused class leaves the layer's renderer as it was, single symbol.
        QCOMPARE(layer->renderer()->type(), QStringLiteral("singleSymbol"));
    }

    // The scratch-layer warning fetches the table from the team's saved
    // connection, folded to lower case as PostgreSQL made it.
    void theScratchLayerWarningAddsTheTableFromASavedConnection()
    {
        QgsProviderMetadata* postgres = QgsProviderRegistry::instance()->providerMetadata(QStringLiteral("postgres"));
        std::unique_ptr<QgsAbstractProviderConnection> connection(
            postgres->createConnection(m_cluster.connectionUri(), {{QStringLiteral("saveUsername"), true}}));
        postgres->saveConnection(connection.get(), QStringLiteral("Team database"));
        // The saved connection is deleted when the test returns, so other tests never see it.
        auto forget = qScopeGuard([postgres]() { postgres->deleteConnection(QStringLiteral("Team database")); });
        QgsMessageBar bar;
        m_host->host()->setMessageBar(&bar);
        // Dataset BuildingArea has no layer, so activating warns of a scratch layer. The button
        // offers the table as PostgreSQL folded its name, buildingarea.
        openPanel(catalogue("BuildingArea", "3102"));
        activate(QStringLiteral("3102[Well]"));
        QgsMessageBarItem* warning = bar.currentItem();
        QVERIFY(warning && warning->widget());
        auto* add = warning->widget()->findChild<QToolButton*>(QStringLiteral("scratchLayerAddSavedTable"));
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_VERIFY(m_host->layerNamed(QStringLiteral("buildingarea")));
        QgsVectorLayer* table = m_host->layerNamed(QStringLiteral("buildingarea"));
        QCOMPARE(table->providerType(), QStringLiteral("postgres"));
        QCOMPARE(table->wkbType(), QgsWkbTypes::Point);
        // The one row counted is the building inserted in initTestCase.
        QCOMPARE(table->featureCount(), 1);

        // Activating again now targets the added table rather than warning.
        activate(QStringLiteral("3102[Well]"));
        QCOMPARE(m_host->qgisCanvas()->currentLayer(), table);
        QVERIFY(m_host->toolActive());
    }

private:
    void openPanel(const QByteArray& content)
    {
        // A failure here is recorded and returns only from this helper.
        m_panel = hosttest::openPanel(*m_host, "Pg.xml", content);
        QVERIFY(m_panel);
    }

    void activate(const QString& text) { QVERIFY2(hosttest::activateClass(*m_panel, text), qPrintable(text)); }

    // Started in initTestCase and stopped in cleanupTestCase or at destruction.
    Cluster m_cluster;
    std::unique_ptr<QgisHostFixture> m_host;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
};

int main(int argc, char** argv)
{
    tst_QgisPostgis test;
    // The test object runs through hosttest::runQgisTest.
    return hosttest::runQgisTest(argc, argv, &test);
}

#include "tst_qgispostgis.moc"
