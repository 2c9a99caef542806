// The check of a template against a QGIS project: 500 classes against 50
// layers, half GeoPackage tables in five files, half PostGIS tables in a
// throwaway cluster on loopback (tools/pgcluster.sh). Times the check alone
// and the panel's command (check, marks in the tree, the table shown), and
// counts what the stores were asked meanwhile, three ways: searches through
// the host's layers, GDAL's GeoPackage statements and the server's own
// statement log. The goal is under 1 s without reading a feature.
//
//   bench_templatecheck_qgis [--runs N] [--features N]
//
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include "PanelAccess.h"

#include "VTObjects.h"
#include "VTQgisHost.h"
#include "VTQgisObjects.h"
#include "VTTemplateCheck.h"

#include "BenchSupport.h"
#include "QgisBenchCluster.h"
#include "QgisBenchData.h"

#include <qgsapplication.h>
#include <qgsdatasourceuri.h>
#include <qgsfeatureiterator.h>
#include <qgslinestring.h>
#include <qgspolygon.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cpl_conv.h>
#include <cpl_error.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace VTObjects;
using benchdata::CountingLayer;

namespace {

constexpr int kGeoPackageFiles = 5;
constexpr int kTablesPerFile = 5;
constexpr int kPostgisTables = 25;
constexpr int kClassesPerLayer = 9;
constexpr int kMissingDatasets = 10;
constexpr int kClassesPerMissing = 5;
constexpr double kGoalMs = 1000;

// The benchmark's tables: GeoPackage g00..g24, PostGIS team.p00..p24.
QString geoPackageTable(int i) { return QStringLiteral("g%1").arg(i, 2, 10, QLatin1Char('0')); }
QString postgisTable(int i) { return QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')); }

// Points, lines and areas in turn, as GXLayer types and QGIS's.
int layerTypeOf(int i)
{
    const int types[] = {GXLayer::LT_POINT, GXLayer::LT_POLYLINE, GXLayer::LT_POLYGON};
    return types[i % 3];
}

QgsWkbTypes::Type wkbOf(int i)
{
    const QgsWkbTypes::Type types[] = {QgsWkbTypes::Point, QgsWkbTypes::LineString, QgsWkbTypes::Polygon};
    return types[i % 3];
}

QgsGeometry geometryOf(int i, int feature)
{
    const double x = feature % 100 * 10.0;
    const double y = feature / 100 * 10.0;
    switch (i % 3) {
    case 0:
        return QgsGeometry(new QgsPoint(x, y));
    case 1:
        return QgsGeometry(new QgsLineString(QVector<QgsPointXY>{{x, y}, {x + 5, y + 5}}));
    default:
        return QgsGeometry::fromRect(QgsRectangle(x, y, x + 5, y + 5));
    }
}

// ---------------------------------------------------------------------------
// GDAL's GeoPackage driver, with CPL_DEBUG on, reports each statement it
// prepares to read a table from the start, whoever asked: a QGIS feature
// iterator, a renderer, a count. Every other message of the driver is
// counted beside it.

std::atomic<long> g_gpkgTableReads{0};
std::atomic<long> g_gpkgMessages{0};

void countGeoPackageReads(CPLErr errorClass, CPLErrorNum number, const char* message)
{
    if (errorClass != CE_Debug) {
        CPLDefaultErrorHandler(errorClass, number, message);
        return;
    }
    if (!message || !std::strstr(message, "GPKG"))
        return;
    ++g_gpkgMessages;
    if (std::strstr(message, "ResetStatement(") && std::strstr(message, "FROM \"g"))
        ++g_gpkgTableReads;
}

// ---------------------------------------------------------------------------
// A throwaway cluster with the PostGIS tables; its statement log is the
// server's own count of what QGIS asked of it.

class PgCluster : public benchdata::BenchCluster
{
public:
    bool loadTables(int features) const;
    QString layerUri(int i) const;

    struct Statements
    {
        int all = 0;
        int onTables = 0;
    };
    /// Statements the server logged since the log's `offset`; the offset
    /// moves to the log's end.
    Statements statementsSince(qint64& offset) const;

    bool m_showStatements = false;
};

// Lower-case columns, as a team's tables made in SQL have them: the
// template's CODE finds code as an activation would.
bool PgCluster::loadTables(int features) const
{
    QString sql = QStringLiteral("CREATE SCHEMA team;\n");
    for (int i = 0; i < kPostgisTables; ++i) {
        const QString shape = i % 3 == 0   ? QStringLiteral("ST_MakePoint(x, y)")
                              : i % 3 == 1 ? QStringLiteral("ST_MakeLine(ST_MakePoint(x, y), ST_MakePoint(x + 5, y + 5))")
                                           : QStringLiteral("ST_MakeEnvelope(x, y, x + 5, y + 5)");
        sql += QStringLiteral("CREATE TABLE team.%1 (fid serial PRIMARY KEY, geom geometry(%2, 3857), "
                              "code varchar(8), name varchar(60), width integer, built date);\n"
                              "INSERT INTO team.%1 (geom, code, name, width, built) SELECT ST_SetSRID(%3, 3857), "
                              "'C' || mod(n, 9), 'feature ' || n, mod(n, 7), date '2020-01-01' + mod(n, 365) "
                              "FROM generate_series(0, %4) AS n, LATERAL (SELECT mod(n, 100) * 10.0 AS x, "
                              "(n / 100) * 10.0 AS y) AS xy;\n"
                              "CREATE INDEX ON team.%1 USING gist (geom);\n")
                   .arg(postgisTable(i), QgsWkbTypes::displayString(wkbOf(i)), shape)
                   .arg(features - 1);
    }
    return psql(sql) && psql(QStringLiteral("VACUUM ANALYZE"));
}

QString PgCluster::layerUri(int i) const
{
    return BenchCluster::layerUri(QStringLiteral("team"), postgisTable(i), QStringLiteral("fid"), wkbOf(i));
}

PgCluster::Statements PgCluster::statementsSince(qint64& offset) const
{
    Statements statements;
    QFile log(logPath());
    if (!log.open(QIODevice::ReadOnly)) {
        statements.all = statements.onTables = -1;
        return statements;
    }
    log.seek(offset);
    while (!log.atEnd()) {
        const QByteArray line = log.readLine();
        // Simple queries log "statement:", prepared ones "execute <name>:".
        if (!line.contains("statement: ") && !line.contains("execute "))
            continue;
        ++statements.all;
        if (line.contains("team"))
            ++statements.onTables;
        if (m_showStatements)
            std::printf("  server: %s", line.constData());
    }
    offset = log.pos();
    return statements;
}

// ---------------------------------------------------------------------------


struct Reads
{
    long hostReads = 0;
    long gpkgTableReads = 0;
    long gpkgMessages = 0;
    PgCluster::Statements server;

    long featureReads() const { return hostReads + gpkgTableReads + server.onTables; }
};

/// What the stores were asked between its making and take().
class ReadCounter
{
public:
    ReadCounter(const std::vector<GXRefPtr<CountingLayer>>& layers, PgCluster& cluster)
        : m_layers(layers), m_cluster(cluster)
    {
        // Only what is logged while measuring is shown.
        const bool show = std::exchange(cluster.m_showStatements, false);
        m_cluster.statementsSince(m_logOffset);
        cluster.m_showStatements = show;
        m_hostReads = hostReads();
        m_gpkgTableReads = g_gpkgTableReads;
        m_gpkgMessages = g_gpkgMessages;
    }

    Reads take()
    {
        // The server writes its log a moment after it answers.
        QThread::msleep(500);
        Reads reads;
        reads.hostReads = hostReads() - m_hostReads;
        reads.gpkgTableReads = g_gpkgTableReads - m_gpkgTableReads;
        reads.gpkgMessages = g_gpkgMessages - m_gpkgMessages;
        reads.server = m_cluster.statementsSince(m_logOffset);
        return reads;
    }

private:
    long hostReads() const
    {
        long reads = 0;
        for (const GXRefPtr<CountingLayer>& layer : m_layers)
            reads += layer->reads();
        return reads;
    }

    const std::vector<GXRefPtr<CountingLayer>>& m_layers;
    const PgCluster& m_cluster;
    qint64 m_logOffset = 0;
    long m_hostReads = 0;
    long m_gpkgTableReads = 0;
    long m_gpkgMessages = 0;
};

// ---------------------------------------------------------------------------
// The data.

bool writeGeoPackages(const QDir& dir, int features, QStringList& uris)
{
    QgsFields fields;
    fields.append(QgsField(QStringLiteral("CODE"), QVariant::String, QString(), 8));
    fields.append(QgsField(QStringLiteral("NAME"), QVariant::String, QString(), 60));
    fields.append(QgsField(QStringLiteral("WIDTH"), QVariant::Int));
    fields.append(QgsField(QStringLiteral("BUILT"), QVariant::Date));
    for (int file = 0; file < kGeoPackageFiles; ++file) {
        const QString path = dir.filePath(QStringLiteral("team%1.gpkg").arg(file));
        for (int t = 0; t < kTablesPerFile; ++t) {
            const int i = file * kTablesPerFile + t;
            QgsVectorFileWriter::SaveVectorOptions options;
            options.driverName = QStringLiteral("GPKG");
            options.layerName = geoPackageTable(i);
            options.actionOnExistingFile =
                t == 0 ? QgsVectorFileWriter::CreateOrOverwriteFile : QgsVectorFileWriter::CreateOrOverwriteLayer;
            // Every fifth table in geographic coordinates, which the check
            // reports beside the project's.
            const QgsCoordinateReferenceSystem crs(i % 5 == 4 ? QStringLiteral("EPSG:4326")
                                                              : QStringLiteral("EPSG:3857"));
            const std::unique_ptr<QgsVectorFileWriter> writer(QgsVectorFileWriter::create(
                path, fields, wkbOf(i), crs, QgsProject::instance()->transformContext(), options));
            if (!writer || writer->hasError() != QgsVectorFileWriter::NoError) {
                std::printf("cannot write %s: %s\n", qPrintable(path), writer ? qPrintable(writer->errorMessage()) : "");
                return false;
            }
            QgsFeature feature(fields);
            for (int n = 0; n < features; ++n) {
                feature.setGeometry(geometryOf(i, n));
                feature.setAttribute(0, QStringLiteral("C%1").arg(n % 9));
                feature.setAttribute(1, QStringLiteral("feature %1").arg(n));
                feature.setAttribute(2, n % 7);
                feature.setAttribute(3, QDate(2020, 1, 1).addDays(n % 365));
                writer->addFeature(feature);
            }
            uris << path + QStringLiteral("|layername=") + geoPackageTable(i);
        }
    }
    return true;
}

QString fieldXml(const QString& name, const QString& alias, const QString& value, int type)
{
    return QStringLiteral("        <field fieldName=\"%1\" fieldAliasName=\"%2\" value=\"%3\" fieldType=\"%4\"/>\n")
        .arg(name, alias, value)
        .arg(type);
}

QString classXml(const QString& code, const QString& dataset, int type, const QString& codeValue,
                 const QString& extraField)
{
    QString xml = QStringLiteral("      <feature code=\"%1\" name=\"Class %1\" type=\"%2\" datasetName=\"%3\" "
                                 "renderField=\"CODE\">\n       <fields>\n")
                      .arg(code)
                      .arg(type)
                      .arg(dataset);
    xml += fieldXml(QStringLiteral("CODE"), QStringLiteral("Code"), codeValue, GXField::FT_STRING);
    xml += fieldXml(QStringLiteral("NAME"), QStringLiteral("Name"), QString(), GXField::FT_STRING);
    xml += fieldXml(QStringLiteral("WIDTH"), QStringLiteral("Width"), QStringLiteral("3"), GXField::FT_INTEGER);
    xml += fieldXml(QStringLiteral("BUILT"), QStringLiteral("Built"), QStringLiteral("2024-05-01"), GXField::FT_DATE);
    if (!extraField.isEmpty())
        xml += fieldXml(extraField, QString(), QStringLiteral("open"), GXField::FT_STRING);
    return xml + QStringLiteral("       </fields>\n      </feature>\n");
}

/// A team's template: a group per dataset, nine classes for each of the
/// project's 50 tables and five for each of ten datasets it lacks, half of
/// them a slip away from a table's name. A few classes hold a value too long
/// for its column or a column the tables lack, as a real template's do.
QString templateXml(int& classes)
{
    classes = 0;
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<template name=\"Team\" symbolDb=\"\">\n");
    const auto group = [&](const QString& dataset, int type, int count, int number) {
        xml += QStringLiteral("    <feature code=\"%1\" name=\"%2\" type=\"0\" datasetName=\"\" renderField=\"\">\n"
                              "     <fields/>\n")
                   .arg(number * 100)
                   .arg(dataset);
        for (int c = 0; c < count; ++c) {
            const QString code = QString::number(number * 100 + c + 1);
            const QString value = c == count - 1 && number % 4 == 0 ? QStringLiteral("C%1-long-value").arg(c)
                                                                    : QStringLiteral("C%1").arg(c);
            xml += classXml(code, dataset, type, value, c == 0 && number % 5 == 0 ? QStringLiteral("STATUS") : QString());
            ++classes;
        }
        xml += QStringLiteral("    </feature>\n");
    };
    int number = 1;
    for (int i = 0; i < kGeoPackageFiles * kTablesPerFile; ++i)
        group(geoPackageTable(i), layerTypeOf(i), kClassesPerLayer, number++);
    for (int i = 0; i < kPostgisTables; ++i)
        group(postgisTable(i), layerTypeOf(i), kClassesPerLayer, number++);
    for (int i = 0; i < kMissingDatasets; ++i) {
        const QString dataset = i % 2 == 0 ? QStringLiteral("%1x").arg(postgisTable(i)) : QStringLiteral("planned%1").arg(i);
        group(dataset, layerTypeOf(i), kClassesPerMissing, number++);
    }
    return xml + QStringLiteral("</template>\n");
}

// ---------------------------------------------------------------------------

struct Figures
{
    int layers = 0;
    int classes = 0;
    int findings = 0;
    int newTables = 0;
    double firstMs = 0;
    MedianTimes check;
    MedianTimes command;
    Reads checkReads;
    Reads commandReads;
    Reads control;
};

class Session
{
public:
    bool setUp(const PgCluster& cluster, const QDir& dir, int features);
    Figures measure(PgCluster& cluster, int runs);

private:
    VTTemplateCheck::Result check() const;
    void runCommand();

    benchdata::PanelOverQgis m_qgis;
    std::vector<GXRefPtr<CountingLayer>> m_layers;
    QString m_templatePath;
    int m_classes = 0;
};

bool Session::setUp(const PgCluster& cluster, const QDir& dir, int features)
{
    QStringList geoPackages;
    if (!writeGeoPackages(dir, features, geoPackages))
        return false;
    std::vector<QgsVectorLayer*> vectors;
    // The two stores in turns down the layer list.
    for (int i = 0; i < kPostgisTables; ++i) {
        vectors.push_back(new QgsVectorLayer(geoPackages.at(i), geoPackageTable(i), QStringLiteral("ogr")));
        vectors.push_back(new QgsVectorLayer(cluster.layerUri(i), postgisTable(i), QStringLiteral("postgres")));
    }
    for (QgsVectorLayer* vector : vectors) {
        if (!vector->isValid()) {
            std::printf("layer %s does not open: %s\n", qPrintable(vector->name()), qPrintable(vector->source()));
            return false;
        }
        m_layers.emplace_back(new CountingLayer(vector));
        m_qgis.host->map()->AddLayer(m_layers.back().get());
    }
    // QGIS's canvas takes its extent from the first layers that join it,
    // asking PostGIS for each table's (st_extent reads every geometry) when
    // the event loop next runs: in a session, long before a check.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    m_templatePath = dir.filePath(QStringLiteral("Team.xml"));
    QFile file(m_templatePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(templateXml(m_classes).toUtf8()) < 0)
        return false;
    file.close();
    PanelAccess access(m_qgis.panel.get());
    QAction* entry = access.addTemplate(QStringLiteral("Team"), m_templatePath, TemplateInfo{QStringLiteral("Team"), QString()});
    if (!entry)
        return false;
    entry->trigger();
    return true;
}

VTTemplateCheck::Result Session::check() const
{
    return VTTemplateCheck::run(*PanelAccess(m_qgis.panel.get()).model(), *m_qgis.host->map());
}

// The panel's command as the user gives it, until its table shows: the
// table is closed as soon as it is up.
void Session::runCommand()
{
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    m_qgis.panel->checkTemplate();
}

Figures Session::measure(PgCluster& cluster, int runs)
{
    Figures figures;
    figures.layers = int(m_layers.size());
    figures.classes = m_classes;
    {
        ReadCounter counter(m_layers, cluster);
        VTTemplateCheck::Result result;
        figures.firstMs = timeOnce([&] { result = check(); }).wallMs;
        figures.findings = result.findings.size();
        figures.newTables = result.newTables.size();
        if (result.classes != m_classes || result.layers != figures.layers)
            std::printf("the check saw %d classes and %d layers, the template holds %d and the project %d\n",
                        result.classes, result.layers, m_classes, figures.layers);
        figures.check = medianTimes(runs, [&] { check(); });
        figures.checkReads = counter.take();
    }
    {
        ReadCounter counter(m_layers, cluster);
        figures.command = medianTimes(runs, [&] { runCommand(); });
        figures.commandReads = counter.take();
    }
    // The counters see a read: one feature of a table of each store, through
    // the host's layer and through QGIS.
    {
        ReadCounter counter(m_layers, cluster);
        for (const std::size_t i : {std::size_t(0), std::size_t(1)}) {
            const GXRefPtr<GXCursor> cursor = m_layers.at(i)->Search(nullptr);
            QgsFeature feature;
            m_layers.at(i)->vectorLayer()->getFeatures(QgsFeatureRequest().setLimit(1)).nextFeature(feature);
        }
        figures.control = counter.take();
    }
    return figures;
}

void printReads(const char* what, const Reads& reads)
{
    std::printf("%-34s  %10ld  %16ld  %14ld  %17d  %17d\n", what, reads.hostReads, reads.gpkgTableReads,
                reads.gpkgMessages, reads.server.all, reads.server.onTables);
}

void printFigures(const Figures& f, int runs)
{
    std::printf("\nQGIS %s: a template of %d classes against %d layers (%d GeoPackage tables in %d files, %d PostGIS "
                "tables);\nthe check finds %d problems and %d tables to make\n",
                Qgis::version().toUtf8().constData(), f.classes, f.layers, kGeoPackageFiles * kTablesPerFile,
                kGeoPackageFiles, kPostgisTables, f.findings, f.newTables);
    std::printf("\n%-44s  %12s  %12s  %9s  %s\n", "", "measured ms", "goal ms", "CPU ms", "within goal");
    const auto row = [](const char* what, double ms, double cpu) {
        std::printf("%-44s  %12.1f  %12.0f  %9s  %s\n", what, ms, kGoalMs,
                    cpu < 0 ? "-" : qPrintable(QString::number(cpu, 'f', 1)), ms < kGoalMs ? "yes" : "NO");
    };
    row("first check in the process", f.firstMs, -1);
    row(qPrintable(QStringLiteral("check, median of %1").arg(runs)), f.check.wallMs, f.check.cpuMs);
    row(qPrintable(QStringLiteral("panel's command to its table, median of %1").arg(runs)), f.command.wallMs,
        f.command.cpuMs);

    std::printf("\nreads meanwhile (goal: 0 feature reads)\n");
    std::printf("%-34s  %10s  %16s  %14s  %17s  %17s\n", "", "host reads", "GPKG table reads", "GPKG messages",
                "server statements", "on the team tables");
    printReads(qPrintable(QStringLiteral("%1 checks").arg(runs + 1)), f.checkReads);
    printReads(qPrintable(QStringLiteral("%1 commands").arg(runs)), f.commandReads);
    printReads("control: one feature of g00 and p00", f.control);
    std::printf("\nfeature reads: %ld by the checks, %ld by the commands (goal 0); the control shows %ld\n",
                f.checkReads.featureReads(), f.commandReads.featureReads(), f.control.featureReads());
}

struct Options
{
    int runs = 11;
    int features = 1000;
    bool showStatements = false;
};

Options optionsOf(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Timed runs per figure."),
                                  QStringLiteral("n"), QStringLiteral("11"));
    const QCommandLineOption features(QStringLiteral("features"), QStringLiteral("Features in each table."),
                                      QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption statements(QStringLiteral("show-statements"),
                                        QStringLiteral("Print the statements the server logged while measuring."));
    parser.addOptions({runs, features, statements});
    parser.process(app);
    return Options{qMax(1, parser.value(runs).toInt()), qMax(1, parser.value(features).toInt()),
                   parser.isSet(statements)};
}

int run(const Options& options)
{
    PgCluster cluster;
    if (!cluster.start() || !cluster.loadTables(options.features)) {
        std::printf("no PostGIS cluster (tools/pgcluster.sh)\n");
        return 1;
    }
    cluster.m_showStatements = options.showStatements;
    const QTemporaryDir dir;
    Figures figures;
    {
        Session session;
        if (!session.setUp(cluster, QDir(dir.path()), options.features))
            return 1;
        figures = session.measure(cluster, options.runs);
    }
    printFigures(figures, options.runs);
    const bool read = figures.checkReads.featureReads() != 0 || figures.commandReads.featureReads() != 0;
    const bool controlSeen = figures.control.hostReads > 0 && figures.control.gpkgTableReads > 0
                             && figures.control.server.onTables > 0;
    if (!controlSeen)
        std::printf("a counter missed the control's reads: its zero above says nothing\n");
    return read || !controlSeen ? 2 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    return benchdata::runInQgis(
        argc, argv, [](QgsApplication& app) { return run(optionsOf(app)); }, countGeoPackageReads);
}
