// The first activation of a class over QGIS, side by side with what QGIS's own
// "Classify" asks of the data provider (QgsVectorLayer::uniqueValues), on a
// GeoPackage and on a PostGIS table of the same points; the repeated
// activation, which must not read the layer; the host's start with a large
// style library and the first palette of a group whose symbols live in it;
// then QGIS's own start with and without the plug-in (bench_qgis_start.py),
// with --pg-catalogue also with a team's catalogue of templates and the
// library in PostgreSQL.
//
//   bench_first_activation_qgis [--features N] [--symbols N] [--runs N] [--starts N]
//                               [--cache DIR] [--no-postgis] [--no-start] [--pg-catalogue]
//
// Run with QT_QPA_PLATFORM=offscreen where there is no display. The PostGIS
// table lives in a throwaway cluster on loopback (tools/pgcluster.sh), made
// and dropped by each run; the GeoPackage is cached.

#include "PanelAccess.h"
#include "VTSymbolicFeature.h"

#include "VTApplication.h"
#include "VTMapCanvas.h"
#include "VTObjects.h"
#include "VTQgisHost.h"
#include "VTQgisObjects.h"

#include "BenchSupport.h"
#include "QgisBenchCluster.h"
#include "QgisBenchData.h"

#include <qgsapplication.h>
#include <qgscategorizedsymbolrenderer.h>
#include <qgsdatasourceuri.h>
#include <qgslayertreemapcanvasbridge.h>
#include <qgsmapcanvas.h>
#include <qgssinglesymbolrenderer.h>

#include <QCommandLineParser>
#include <QProcess>
#include <QScrollArea>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <cstdio>
#include <memory>

using namespace VTObjects;
using benchdata::CountingLayer;
using benchdata::kDataset;

namespace {

constexpr int kRepeatRuns = 201;
constexpr int kGroupSize = 20;

struct Options
{
    int features = 1000000;
    int symbols = benchdata::kDistinct;
    int runs = 5;
    int starts = 5;
    QDir cache;
    bool postgis = true;
    bool start = true;
    bool pgCatalogue = false;
};

// ---------------------------------------------------------------------------
// A throwaway PostgreSQL cluster with one PostGIS table of the points, and the
// server's statement log as an independent count of the table's reads.

class PgCluster : public benchdata::BenchCluster
{
public:
    bool loadPoints(int features) const;
    QString layerUri() const;
    /// Statements of the server's log so far that name the table.
    int statementsOnTable() const;
};

bool PgCluster::loadPoints(int features) const
{
    // The same points and codes as the GeoPackage, written by the server.
    return psql(QStringLiteral("CREATE TABLE \"%1\" AS SELECT i AS id, 'V' || mod(i, %2) AS \"CODE\","
                               " ST_SetSRID(ST_MakePoint(mod(i, 1000), i / 1000), 3857)::geometry(Point, 3857) AS geom"
                               " FROM generate_series(0, %3) AS i")
                    .arg(kDataset)
                    .arg(benchdata::kDistinct)
                    .arg(features - 1))
           && psql(QStringLiteral("ALTER TABLE \"%1\" ADD PRIMARY KEY (id)").arg(kDataset))
           && psql(QStringLiteral("VACUUM ANALYZE \"%1\"").arg(kDataset));
}

QString PgCluster::layerUri() const
{
    return BenchCluster::layerUri(QStringLiteral("public"), kDataset, QStringLiteral("id"), QgsWkbTypes::Point);
}

int PgCluster::statementsOnTable() const
{
    QFile log(logPath());
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    const QByteArray table = QByteArray("\"") + kDataset.toUtf8() + "\"";
    while (!log.atEnd()) {
        const QByteArray line = log.readLine();
        if (line.contains("statement:") && line.contains(table))
            ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------


struct LayerFigures
{
    QString store;
    double firstMs = 0;
    MedianTimes activation;
    MedianTimes uniqueValues;
    int categories = -1;
    int distinct = 0;
    double repeatMs = 0;
    int repeatReads = 0;
    int repeatStatements = -1;
};

struct LibraryFigures
{
    int symbols = 0;
    double writtenSeconds = 0;
    MedianTimes load;
    MedianTimes firstPalette;
    int buttons = 0;
};

/// QGIS's project with a canvas over its layer tree, the QGIS host over both
/// and a panel holding a group of point classes of dataset "Big" in library
/// "Symbols", and a class of no library to move away to.
class Session
{
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool writeLibrary(int symbols, LibraryFigures& figures);
    void measureLibrary(int runs, LibraryFigures& figures);
    LayerFigures measureLayer(QgsVectorLayer* vector, const QString& store, int runs, const PgCluster* cluster);

private:
    void addClasses();
    void activate();
    void resetRenderer(CountingLayer& layer);
    void measureRepeat(CountingLayer& layer, LayerFigures& figures, const PgCluster* cluster);

    benchdata::PanelOverQgis m_qgis;
    QPersistentModelIndex m_class;
    QPersistentModelIndex m_elsewhere;
};

Session::Session()
{
    m_qgis.panel->resize(300, 600);
    addClasses();
}

Session::~Session() = default;

QStandardItem* classItem(const QString& code, const QString& name, const QString& dataset)
{
    VTSymbolicFeature record;
    record.code = code;
    record.name = name;
    record.datasetName = dataset;
    record.renderField = QStringLiteral("CODE");
    record.type = GXLayer::LT_POINT;
    record.fields = {{QStringLiteral("CODE"), QString(), code, GXField::FT_STRING}};
    auto* item = new QStandardItem(featureItemText(record.code, record.name));
    setFeatureOf(item, record);
    return item;
}

void Session::addClasses()
{
    PanelAccess access(m_qgis.panel.get());
    access.addTemplate(kDataset, QStringLiteral("/big.xml"), TemplateInfo{kDataset, QStringLiteral("Symbols")});
    QStandardItem* group = classItem(QStringLiteral("G"), QStringLiteral("Group"), QString());
    for (int i = 1; i <= kGroupSize; ++i)
        group->appendRow(classItem(QStringLiteral("V%1").arg(i), QStringLiteral("Class %1").arg(i), kDataset));
    access.model()->appendRow(group);
    access.model()->appendRow(classItem(QStringLiteral("X"), QStringLiteral("Elsewhere"), QString()));
    m_class = group->child(0)->index();
    m_elsewhere = access.model()->item(1)->index();
}

void Session::activate()
{
    QMetaObject::invokeMethod(m_qgis.panel.get(), "onTreeViewDoubleClicked", Q_ARG(QModelIndex, m_class));
}

bool Session::writeLibrary(int symbols, LibraryFigures& figures)
{
    figures.symbols = symbols;
    const QString path = QDir(VTQgisHost::styleFolder()).filePath(QStringLiteral("Symbols.xml"));
    const auto start = std::chrono::steady_clock::now();
    if (!benchdata::writeStyleLibrary(path, symbols))
        return false;
    figures.writtenSeconds = benchdata::secondsSince(start);
    return true;
}

// What the plug-in does at QGIS's start (the libraries of the style folder)
// and the first palette of a group after it, in turns; each round starts
// from a fresh load, as QGIS's next start would.
void Session::measureLibrary(int runs, LibraryFigures& figures)
{
    auto* tree = m_qgis.panel->findChild<QTreeView*>(QStringLiteral("treeView"));
    const std::vector<MedianTimes> medians = medianTimesInTurns(runs, {
        {[&] { m_qgis.host->loadStyleLibraries(VTQgisHost::styleFolder()); },
         [&] { tree->setCurrentIndex(m_elsewhere); }},
        {[&] { tree->setCurrentIndex(m_class); }},
    });
    figures.load = medians[0];
    figures.firstPalette = medians[1];
    const auto* area = m_qgis.panel->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    figures.buttons = area && area->widget() ? area->widget()->findChildren<QWidget*>(QString(),
                                                                                      Qt::FindDirectChildrenOnly).size()
                                             : 0;
}

// What a user's "Single symbol" does; the wrapper lets go of the renderer it
// followed on its next look, done here so that the teardown of thousands of
// categories is not charged to the activation that follows.
void Session::resetRenderer(CountingLayer& layer)
{
    layer.vectorLayer()->setRenderer(
        new QgsSingleSymbolRenderer(QgsSymbol::defaultSymbol(QgsWkbTypes::PointGeometry)));
    layer.GetRender();
    QCoreApplication::processEvents();
}

int categoryCount(const QgsVectorLayer& layer)
{
    const QgsFeatureRenderer* renderer = layer.renderer();
    if (!renderer || renderer->type() != QLatin1String("categorizedSymbol"))
        return -1;
    return static_cast<const QgsCategorizedSymbolRenderer*>(renderer)->categories().size();
}

LayerFigures Session::measureLayer(QgsVectorLayer* vector, const QString& store, int runs, const PgCluster* cluster)
{
    LayerFigures figures;
    figures.store = store;
    const GXRefPtr<CountingLayer> layer(new CountingLayer(vector));
    m_qgis.host->map()->AddLayer(layer.get());
    const int code = vector->fields().indexFromName(QStringLiteral("CODE"));
    // Once untimed, so that the data is in the caches for every figure.
    figures.distinct = vector->uniqueValues(code).size();

    figures.firstMs = timeOnce([&] { activate(); }).wallMs;
    const std::vector<MedianTimes> medians = medianTimesInTurns(runs, {
        {[&] { vector->uniqueValues(code); }},
        {[&] { activate(); }, [&] { resetRenderer(*layer); }},
    });
    figures.uniqueValues = medians[0];
    figures.activation = medians[1];
    figures.categories = categoryCount(*vector);
    measureRepeat(*layer, figures, cluster);
    // QGIS's digitizing tool keeps the layer that was current when it started
    // by a plain pointer and makes it current again when it stops: stopped
    // here while that layer still exists.
    m_qgis.host->mapCanvas()->SetCurrentTool(nullptr);
    m_qgis.host->map()->RemoveLayer(layer.get());
    return figures;
}

void Session::measureRepeat(CountingLayer& layer, LayerFigures& figures, const PgCluster* cluster)
{
    QCoreApplication::processEvents();
    const int reads = layer.reads();
    const int statements = cluster ? cluster->statementsOnTable() : -1;
    figures.repeatMs = medianMs(kRepeatRuns, [&] { activate(); });
    figures.repeatReads = layer.reads() - reads;
    if (cluster) {
        // The server writes its log a moment after it answers.
        QThread::msleep(500);
        figures.repeatStatements = cluster->statementsOnTable() - statements;
    }
}

// ---------------------------------------------------------------------------
// Output.

void printLayers(const std::vector<LayerFigures>& all, int features, int runs)
{
    std::printf("\nfirst activation (double-click: layer categorized, capture tool on) against QGIS's "
                "uniqueValues,\n%d points, %d distinct CODE values; medians of %d runs taken in turns\n",
                features, benchdata::kDistinct, runs);
    std::printf("store       uniqueValues ms  activation ms  activation/uniqueValues  first in process ms  "
                "categories  CPU: uniqueValues ms  activation ms\n");
    for (const LayerFigures& f : all)
        std::printf("%-10s  %15.1f  %13.1f  %23.2f  %19.1f  %10d  %20.1f  %13.1f\n", qPrintable(f.store),
                    f.uniqueValues.wallMs, f.activation.wallMs, f.activation.wallMs / f.uniqueValues.wallMs,
                    f.firstMs, f.categories, f.uniqueValues.cpuMs, f.activation.cpuMs);
    std::printf("\nrepeated activation, median of %d runs\n", kRepeatRuns);
    std::printf("store       repeat ms  host reads  server statements on the table\n");
    for (const LayerFigures& f : all)
        std::printf("%-10s  %9.3f  %10d  %30s\n", qPrintable(f.store), f.repeatMs, f.repeatReads,
                    f.repeatStatements < 0 ? "-" : qPrintable(QString::number(f.repeatStatements)));
}

void printLibrary(const LibraryFigures& f, int runs)
{
    std::printf("\nstyle library of %d markers (QGIS style XML, written in %.1f s), medians of %d rounds\n",
                f.symbols, f.writtenSeconds, runs);
    std::printf("host start: load libraries ms  first palette of a %d-class group ms  buttons  "
                "CPU: load ms  palette ms\n", kGroupSize);
    std::printf("%29.1f  %37.1f  %7d  %12.1f  %10.1f\n", f.load.wallMs, f.firstPalette.wallMs, f.buttons,
                f.load.cpuMs, f.firstPalette.cpuMs);
}

Options optionsOf(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption features(QStringLiteral("features"), QStringLiteral("Points in each layer."),
                                      QStringLiteral("n"), QStringLiteral("1000000"));
    const QCommandLineOption symbols(QStringLiteral("symbols"), QStringLiteral("Markers in the style library."),
                                     QStringLiteral("n"), QString::number(benchdata::kDistinct));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Timed runs per figure."),
                                  QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption starts(QStringLiteral("starts"), QStringLiteral("QGIS starts of each kind."),
                                    QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption cache(QStringLiteral("cache"), QStringLiteral("Folder of the generated GeoPackages."),
                                   QStringLiteral("dir"), QDir(app.applicationDirPath()).filePath("gpkg-cache"));
    const QCommandLineOption noPostgis(QStringLiteral("no-postgis"), QStringLiteral("Leave PostGIS out."));
    const QCommandLineOption noStart(QStringLiteral("no-start"), QStringLiteral("Leave QGIS's own start out."));
    const QCommandLineOption pgCatalogue(QStringLiteral("pg-catalogue"),
                                         QStringLiteral("Also start QGIS with 200 templates and the library in a "
                                                        "PostgreSQL catalogue."));
    parser.addOptions({features, symbols, runs, starts, cache, noPostgis, noStart, pgCatalogue});
    parser.process(app);
    Options options;
    options.features = qMax(1, parser.value(features).toInt());
    options.symbols = qMax(1, parser.value(symbols).toInt());
    options.runs = qMax(1, parser.value(runs).toInt());
    options.starts = qMax(1, parser.value(starts).toInt());
    options.cache = QDir(parser.value(cache));
    options.postgis = !parser.isSet(noPostgis);
    options.start = !parser.isSet(noStart);
    options.pgCatalogue = parser.isSet(pgCatalogue);
    return options;
}

bool measureGeoPackage(Session& session, const Options& options, std::vector<LayerFigures>& all)
{
    double generated = 0;
    if (!QDir().mkpath(options.cache.path()))
        return false;
    const QString path = benchdata::geoPackageOf(options.cache, options.features, generated);
    if (path.isEmpty())
        return false;
    std::printf("%s: %s\n", qPrintable(path),
                generated > 0 ? qPrintable(QStringLiteral("written in %1 s").arg(generated, 0, 'f', 1)) : "reused");
    std::fflush(stdout);
    auto* vector = new QgsVectorLayer(path + QStringLiteral("|layername=") + kDataset, kDataset, QStringLiteral("ogr"));
    all.push_back(session.measureLayer(vector, QStringLiteral("GeoPackage"), options.runs, nullptr));
    return true;
}

bool measurePostgis(Session& session, const Options& options, std::vector<LayerFigures>& all)
{
    PgCluster cluster;
    const auto start = std::chrono::steady_clock::now();
    if (!cluster.start() || !cluster.loadPoints(options.features)) {
        std::printf("cannot start the PostgreSQL cluster or load the points\n");
        return false;
    }
    std::printf("PostGIS table of %d points written in %.1f s\n", options.features, benchdata::secondsSince(start));
    std::fflush(stdout);
    auto* vector = new QgsVectorLayer(cluster.layerUri(), kDataset, QStringLiteral("postgres"));
    if (!vector->isValid()) {
        std::printf("QGIS cannot open the PostGIS table\n");
        delete vector;
        return false;
    }
    all.push_back(session.measureLayer(vector, QStringLiteral("PostGIS"), options.runs, &cluster));
    return true;
}

/// QGIS's own start, in another process: its output goes straight to ours.
bool measureQgisStart(const Options& options)
{
    QTemporaryDir work;
    const QString library = QDir(work.path()).filePath(QStringLiteral("Symbols.xml"));
    if (!benchdata::writeStyleLibrary(library, options.symbols))
        return false;
    std::fflush(stdout);
    QStringList arguments{QStringLiteral(VT_SOURCE_DIR "/bench/qgis/bench_qgis_start.py"),
                          QStringLiteral("--plugin-path"), QStringLiteral(VT_PLUGIN_DIR),
                          QStringLiteral("--library"), library,
                          QStringLiteral("--symbols"), QString::number(options.symbols),
                          QStringLiteral("--starts"), QString::number(options.starts),
                          QStringLiteral("--work"), QDir(work.path()).filePath(QStringLiteral("qgis"))};
    if (options.pgCatalogue)
        arguments << QStringLiteral("--pg-catalogue");
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), arguments) == 0;
}

int run(const Options& options)
{
    std::vector<LayerFigures> layers;
    LibraryFigures library;
    {
        Session session;
        if (!session.writeLibrary(options.symbols, library))
            return 1;
        session.measureLibrary(options.runs, library);
        if (!measureGeoPackage(session, options, layers))
            return 1;
        if (options.postgis && !measurePostgis(session, options, layers))
            return 1;
    }
    std::printf("\nQGIS %s\n", Qgis::version().toUtf8().constData());
    printLibrary(library, options.runs);
    printLayers(layers, options.features, options.runs);
    std::fflush(stdout);
    if (options.start && !measureQgisStart(options))
        return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return benchdata::runInQgis(
        argc, argv, [](QgsApplication& app) { return run(optionsOf(app)); });
}
