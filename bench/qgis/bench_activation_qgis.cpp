// Mapping activation over QGIS on large GeoPackage point layers: the category
// rebuild against a bare QGIS walk of the same features and against a walk of
// the host's cursor, and a repeated activation that must not read the layer.
// Prints medians and ratios, then the reference host's figures for the same
// sizes when bench_activation sits in the folder above this program.
//
//   bench_activation_qgis [--cache DIR] [--runs N] [--reference PROGRAM] [FEATURES...]
//
// Run with QT_QPA_PLATFORM=offscreen where there is no display. The
// GeoPackages are written once into the cache folder and reused afterwards.

#include "PanelAccess.h"
#include "VTSymbolicFeature.h"

#include "VTApplication.h"
#include "VTMapCanvas.h"
#include "VTMapInfoProvider.h"
#include "VTObjects.h"
#include "VTQgisHost.h"
#include "VTQgisObjects.h"

#include "BenchSupport.h"
#include "QgisBenchData.h"

#include <qgsapplication.h>
#include <qgscategorizedsymbolrenderer.h>
#include <qgsgeometry.h>
#include <qgsmapcanvas.h>
#include <qgsproject.h>
#include <qgssinglesymbolrenderer.h>
#include <qgsvectorlayer.h>

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItem>
#include <QTemporaryDir>

#include <cpl_conv.h>
#include <cpl_error.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace VTObjects;
using benchdata::CountingLayer;

namespace {

constexpr int kRepeatRuns = 201;
using benchdata::kDataset;
using benchdata::kDistinct;
using benchdata::secondsSince;

// ---------------------------------------------------------------------------
// Scans counted below QGIS. With CPL_DEBUG on, GDAL's GeoPackage driver
// reports each statement it prepares to read a table from the start, whoever
// asked for the read: the host's cursor, a QGIS renderer or anything else.

std::atomic<long> g_tableReads{0};

void countTableReads(CPLErr errorClass, CPLErrorNum number, const char* message)
{
    if (errorClass != CE_Debug) {
        CPLDefaultErrorHandler(errorClass, number, message);
        return;
    }
    if (message && std::strstr(message, "ResetStatement(") && std::strstr(message, "FROM \"Big\""))
        ++g_tableReads;
}

// ---------------------------------------------------------------------------
// Walks.

/// QGIS alone: the request the host's cursor makes, the CODE value read by
/// its index.
void walkQgis(QgsVectorLayer* layer, int features)
{
    const int code = layer->fields().indexFromName(QStringLiteral("CODE"));
    QgsFeatureIterator it = layer->getFeatures(QgsFeatureRequest().setFlags(QgsFeatureRequest::NoGeometry));
    QgsFeature feature;
    long long seen = 0;
    while (it.nextFeature(feature))
        seen += feature.attribute(code).toString().isEmpty() ? 0 : 1;
    if (seen != features)
        std::printf("unexpected QGIS walk: %lld of %d features\n", seen, features);
}

/// Through the host library, as the reference host's benchmark walks.
void walkHost(GXFeatureLayer& layer, int features)
{
    const GXRefPtr<GXFeatureCursor> cursor = layer.Search(layer.query_filter().get()).dynamicCast<GXFeatureCursor>();
    const GXString field(L"CODE");
    long long seen = 0;
    while (const GXRefPtr<GXFeature> feature = cursor->NextFeature()) {
        GXVariant value;
        feature->GetValue(field, value);
        seen += value.IsEmpty() ? 0 : 1;
    }
    if (seen != features)
        std::printf("unexpected host walk: %lld of %d features\n", seen, features);
}

// ---------------------------------------------------------------------------


// What a user's "Single symbol" does. The wrapper lets go of the renderer it
// followed on its next look, which is done here so that the teardown of 5,000
// categories is not charged to the rebuild that follows.
void resetRenderer(CountingLayer& layer)
{
    layer.vectorLayer()->setRenderer(
        new QgsSingleSymbolRenderer(QgsSymbol::defaultSymbol(QgsWkbTypes::PointGeometry)));
    layer.GetRender();
    QCoreApplication::processEvents();
}

int qgisCategoryCount(const QgsVectorLayer& layer)
{
    const QgsFeatureRenderer* renderer = layer.renderer();
    if (!renderer || renderer->type() != QLatin1String("categorizedSymbol"))
        return -1;
    return static_cast<const QgsCategorizedSymbolRenderer*>(renderer)->categories().size();
}

struct Figures
{
    int features = 0;
    double generationSeconds = 0;
    MedianTimes qgisWalk;
    MedianTimes hostWalk;
    MedianTimes rebuild;
    int categories = -1;
    int qgisCategories = -1;
    double tableReadsPerRebuild = 0;
    double repeat = 0;
    int repeatSearches = 0;
    long repeatTableReads = 0;
    bool rendererKept = false;

    bool repeatScanned() const { return repeatSearches != 0 || repeatTableReads != 0 || !rendererKept; }
};

/// QGIS's project with a canvas over its layer tree, the QGIS host over both
/// and a panel holding one point class of dataset "Big" in library "Symbols".
class Session
{
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool loadSymbols();
    /// Walks and rebuilds are timed in turns, `runs` of each.
    Figures measure(const QString& path, int features, int runs);

private:
    void addClass();
    void activate();
    void measureRepeat(CountingLayer& layer, Figures& figures);

    benchdata::PanelOverQgis m_qgis;
    QPersistentModelIndex m_class;
};

Session::Session()
{
    addClass();
}

Session::~Session() = default;

void Session::addClass()
{
    PanelAccess access(m_qgis.panel.get());
    access.addTemplate(kDataset, QStringLiteral("/big.xml"), TemplateInfo{kDataset, QStringLiteral("Symbols")});
    VTSymbolicFeature record;
    record.code = QStringLiteral("V1");
    record.name = QStringLiteral("Class");
    record.datasetName = kDataset;
    record.renderField = QStringLiteral("CODE");
    record.type = GXLayer::LT_POINT;
    record.fields = {{QStringLiteral("CODE"), QString(), QStringLiteral("V1"), GXField::FT_STRING}};
    auto* item = new QStandardItem(featureItemText(record.code, record.name));
    setFeatureOf(item, record);
    access.model()->appendRow(item);
    m_class = item->index();
}

void Session::activate()
{
    QMetaObject::invokeMethod(m_qgis.panel.get(), "onTreeViewDoubleClicked", Q_ARG(QModelIndex, m_class));
}

bool Session::loadSymbols()
{
    const QString path = QDir(VTQgisHost::styleFolder()).filePath(QStringLiteral("Symbols.xml"));
    auto start = std::chrono::steady_clock::now();
    if (!benchdata::writeStyleLibrary(path))
        return false;
    const double written = secondsSince(start);
    start = std::chrono::steady_clock::now();
    const int loaded = m_qgis.host->loadStyleLibraries(VTQgisHost::styleFolder());
    std::printf("style library: %d marker symbols written as QGIS style XML in %.2f s, loaded by the host in %.2f s\n",
                kDistinct, written, secondsSince(start));
    return loaded == 1;
}

Figures Session::measure(const QString& path, int features, int runs)
{
    Figures figures;
    figures.features = features;
    auto* vector = new QgsVectorLayer(path + QStringLiteral("|layername=") + kDataset, kDataset, QStringLiteral("ogr"));
    const GXRefPtr<CountingLayer> layer(new CountingLayer(vector));
    m_qgis.host->map()->AddLayer(layer.get());

    // Once untimed, so that the file is in the page cache for every figure.
    walkQgis(vector, features);
    long rebuildReads = 0;
    const auto rebuild = [&] {
        const long reads = g_tableReads;
        activate();
        rebuildReads += g_tableReads - reads;
    };
    const std::vector<MedianTimes> medians = medianTimesInTurns(runs, {
        {[&] { walkQgis(vector, features); }},
        {[&] { walkHost(*layer, features); }},
        {rebuild, [&] { resetRenderer(*layer); }},
    });
    figures.qgisWalk = medians[0];
    figures.hostWalk = medians[1];
    figures.rebuild = medians[2];
    figures.tableReadsPerRebuild = double(rebuildReads) / runs;
    const auto render = layer->GetRender().dynamicCast<GXMatchToSymbolsRender>();
    figures.categories = render ? render->GetCategoryCount() : -1;
    figures.qgisCategories = qgisCategoryCount(*vector);

    measureRepeat(*layer, figures);
    // QGIS's digitizing tool keeps the layer that was current when it started
    // by a plain pointer and makes it current again when it stops: stopped
    // here while that layer still exists.
    m_qgis.host->mapCanvas()->SetCurrentTool(nullptr);
    m_qgis.host->map()->RemoveLayer(layer.get());
    return figures;
}

// The layer now draws with the renderer the last rebuild installed; a
// repeated activation must keep it and read nothing.
void Session::measureRepeat(CountingLayer& layer, Figures& figures)
{
    QCoreApplication::processEvents();
    const QgsFeatureRenderer* renderer = layer.vectorLayer()->renderer();
    const GXRefPtr<GXRender> render = layer.GetRender();
    const int searches = layer.searches;
    const long reads = g_tableReads;
    figures.repeat = medianMs(kRepeatRuns, [&] { activate(); });
    figures.repeatTableReads = g_tableReads - reads;
    figures.repeatSearches = layer.searches - searches;
    figures.rendererKept = layer.vectorLayer()->renderer() == renderer && layer.GetRender().get() == render.get();
}

// ---------------------------------------------------------------------------
// Output.

void printTimes(const std::vector<Figures>& all, bool cpu)
{
    std::printf("features  QGIS walk ms  host walk ms  rebuild ms  rebuild/QGIS walk  host walk/QGIS walk  "
                "rebuild ns/feature\n");
    for (const Figures& f : all) {
        const double qgisWalk = cpu ? f.qgisWalk.cpuMs : f.qgisWalk.wallMs;
        const double hostWalk = cpu ? f.hostWalk.cpuMs : f.hostWalk.wallMs;
        const double rebuild = cpu ? f.rebuild.cpuMs : f.rebuild.wallMs;
        std::printf("%8d  %12.1f  %12.1f  %10.1f  %17.2f  %19.2f  %18.1f\n", f.features, qgisWalk, hostWalk, rebuild,
                    rebuild / qgisWalk, hostWalk / qgisWalk, rebuild * 1e6 / f.features);
    }
}

void printFigures(const std::vector<Figures>& all, int runs)
{
    std::printf("\nQGIS %s, GeoPackage point layers, %d distinct CODE values\n", Qgis::version().toUtf8().constData(),
                kDistinct);
    std::printf("features  generated s  categories (QGIS)  table reads/rebuild\n");
    for (const Figures& f : all) {
        const QByteArray generated = f.generationSeconds > 0 ? QByteArray::number(f.generationSeconds, 'f', 1)
                                                              : QByteArray("reused");
        std::printf("%8d  %11s  %10d (%4d)  %19.1f\n", f.features, generated.constData(), f.categories,
                    f.qgisCategories, f.tableReadsPerRebuild);
    }
    std::printf("\nwall time, medians of %d runs taken in turns\n", runs);
    printTimes(all, false);
    std::printf("\nCPU time of the thread, medians of %d runs taken in turns\n", runs);
    printTimes(all, true);

    std::printf("\nrepeated activation without rebuild, wall time, median of %d runs\n", kRepeatRuns);
    std::printf("features  repeat ms  host searches  GDAL table reads  renderer kept  scan\n");
    for (const Figures& f : all) {
        std::printf("%8d  %9.3f  %13d  %16ld  %13s  %s\n", f.features, f.repeat, f.repeatSearches,
                    f.repeatTableReads, f.rendererKept ? "yes" : "NO",
                    f.repeatScanned() ? "SCANNED" : (f.repeat < 1.0 ? "none (< 1 ms)" : "none"));
    }
}

struct ReferenceFigures
{
    std::map<int, std::pair<double, double>> walkAndRebuild;
    int repeatFeatures = 0;
    double repeat = 0;
};

/// Runs the reference host's benchmark and reads its tables; false when it
/// is missing or fails.
bool runReference(const QString& program, ReferenceFigures& reference)
{
    if (!QFile::exists(program))
        return false;
    std::printf("\nreference host (%s):\n", qPrintable(QDir::cleanPath(program)));
    std::fflush(stdout);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, QStringList());
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    std::printf("%s", qPrintable(output));
    const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+([\\d.]+)\\s+([\\d.]+)\\s"),
                                 QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(output); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        reference.walkAndRebuild[m.captured(1).toInt()] = {m.captured(2).toDouble(), m.captured(3).toDouble()};
    }
    const QRegularExpressionMatch repeat =
        QRegularExpression(QStringLiteral("on (\\d+) features: ([\\d.]+) ms median")).match(output);
    if (repeat.hasMatch()) {
        reference.repeatFeatures = repeat.captured(1).toInt();
        reference.repeat = repeat.captured(2).toDouble();
    }
    return true;
}

void printAgainstReference(const std::vector<Figures>& all, const ReferenceFigures& reference)
{
    std::printf("\nQGIS against the reference host (in-memory table), wall time\n");
    std::printf("features  QGIS rebuild ms  ref rebuild ms  QGIS/ref  host walk ms  ref walk ms  QGIS/ref\n");
    for (const Figures& f : all) {
        const auto it = reference.walkAndRebuild.find(f.features);
        if (it == reference.walkAndRebuild.end())
            continue;
        const auto [walk, rebuild] = it->second;
        std::printf("%8d  %15.1f  %14.1f  %8.2f  %12.1f  %11.1f  %8.2f\n", f.features, f.rebuild.wallMs, rebuild,
                    f.rebuild.wallMs / rebuild, f.hostWalk.wallMs, walk, f.hostWalk.wallMs / walk);
    }
    for (const Figures& f : all) {
        if (f.features == reference.repeatFeatures && reference.repeat > 0)
            std::printf("repeated activation on %d features: QGIS %.3f ms, reference %.3f ms, QGIS/ref %.2f\n",
                        f.features, f.repeat, reference.repeat, f.repeat / reference.repeat);
    }
}

struct Options
{
    QDir cache;
    QString reference;
    int runs = 5;
    std::vector<int> sizes;
};

Options optionsOf(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption cache(QStringLiteral("cache"), QStringLiteral("Folder of the generated GeoPackages."),
                                   QStringLiteral("dir"), QDir(app.applicationDirPath()).filePath("gpkg-cache"));
    const QCommandLineOption reference(QStringLiteral("reference"),
                                       QStringLiteral("The reference host's bench_activation, or \"none\"."),
                                       QStringLiteral("program"),
                                       QDir(app.applicationDirPath()).filePath("../bench_activation"));
    // A shared machine may want more than five runs for a steady median.
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Timed runs per figure."),
                                  QStringLiteral("n"), QStringLiteral("5"));
    parser.addOptions({cache, runs, reference});
    parser.addPositionalArgument(QStringLiteral("features"), QStringLiteral("Layer sizes to measure."));
    parser.process(app);
    Options options{QDir(parser.value(cache)), parser.value(reference), qMax(1, parser.value(runs).toInt()), {}};
    for (const QString& size : parser.positionalArguments())
        options.sizes.push_back(size.toInt());
    if (options.sizes.empty())
        options.sizes = {250000, 500000, 1000000};
    return options;
}

int run(const Options& options)
{
    Session session;
    if (!session.loadSymbols() || !QDir().mkpath(options.cache.path()))
        return 1;
    std::vector<Figures> all;
    for (const int features : options.sizes) {
        double generationSeconds = 0;
        const QString path = benchdata::geoPackageOf(options.cache, features, generationSeconds);
        if (path.isEmpty())
            return 1;
        std::printf("%s: %s\n", qPrintable(path),
                    generationSeconds > 0 ? qPrintable(QStringLiteral("written in %1 s").arg(generationSeconds, 0, 'f', 1))
                                          : "reused");
        std::fflush(stdout);
        all.push_back(session.measure(path, features, options.runs));
        all.back().generationSeconds = generationSeconds;
    }
    printFigures(all, options.runs);
    ReferenceFigures reference;
    if (options.reference != QLatin1String("none") && runReference(options.reference, reference))
        printAgainstReference(all, reference);
    for (const Figures& f : all) {
        if (f.repeatScanned())
            return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return benchdata::runInQgis(
        argc, argv, [](QgsApplication& app) { return run(optionsOf(app)); }, countTableReads);
}
