// A team's catalogue of 10,000 templates (50 classes each) in PostgreSQL, in
// a cluster of its own (tools/pgcluster.sh), under a busy team and a server
// that stops, restarts or never answers: the goals beside what a panel over
// the reference host achieves, in one run. The window's stalls are the
// longest gaps of a 5 ms heartbeat timer on the GUI thread.
#include "BenchSupport.h"
#include "LocationCalls.h"
#include "ManagerAccess.h"
#include "PanelAccess.h"
#include "PgClusterAccess.h"

#include "VTApplication.h"
#include "VTControlSymbolicMapping.h"
#include "VTPgCatalogue.h"
#include "VTTemplateStore.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/resource.h>

namespace {

// Catalogue size: t0 is stored through the catalogue, and t1 to t9999 are inserted by SQL.
constexpr int Templates = 10000;
// Port printed by the cluster script's start command. g_dir is the folder handed to every script
// call.
QString g_port;
QString g_dir;

// Runs tools/pgcluster.sh with the command and g_dir, waits up to two minutes, and returns its
// trimmed standard output. Output stays empty when the script printed nothing, which main treats
// as a failed start.
QString cluster(const QString& command)
{
    QProcess process;
    process.start(QStringLiteral("bash"), {QStringLiteral(VT_SOURCE_DIR "/tools/pgcluster.sh"), command, g_dir});
    process.waitForFinished(120000);
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

// Reads the folder named in the file g_dir/cluster. The result is empty when that file cannot be
// opened.
QString clusterFolder()
{
    QFile file(g_dir + QStringLiteral("/cluster"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
}

// Feeds the script to psql on standard input ("-f -"); ON_ERROR_STOP makes psql stop with a
// nonzero exit at the first error. Given a process, it returns true at once and psql runs on, so
// the caller waits on its state. Otherwise it blocks up to ten minutes and reports success by the
// exit code.
bool psqlScript(const QString& role, const QString& script, QProcess* process = nullptr)
{
    QProcess own;
    QProcess* run = process ? process : &own;
    run->start(QStringLiteral("psql"), {"-h", "127.0.0.1", "-p", g_port, "-U", role, "-d", "postgres", "-X", "-q",
                                        "-v", "ON_ERROR_STOP=1", "-f", "-"});
    run->write(script.toUtf8());
    run->closeWriteChannel();
    return process || (run->waitForFinished(600000) && run->exitCode() == 0);
}

// A 5 ms timer on the GUI thread. Each timeout records the gap since the previous one, so the
// longest gap is the longest time the event loop did not turn.
class Heartbeat : public QObject
{
public:
    Heartbeat()
    {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this] { m_longest = qMax(m_longest, m_clock.restart()); });
        m_timer.start(5);
    }
    // Includes the gap still open, so a stall that has not yet ended is also counted.
    qint64 longestMs() const { return qMax(m_longest, m_clock.elapsed()); }
    void reset()
    {
        m_longest = 0;
        m_clock.restart();
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// User plus system time of the whole process, all threads included, unlike the thread CPU time in
// BenchSupport.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Checks `done` after each batch of events until it holds or timeoutMs passes. With a `done` that
// never holds, this is a plain wait that keeps the event loop turning.
void waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Sleeps until the next event (this tick's at the latest), so that the
    // waiting costs no processor time of its own.
    QTimer tick;
    tick.start(50);
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Rewrites the settings from scratch. It defines the connection "team" and writes a catalogue
// array of one PostgreSQL entry over it, or of none, so the panel then has no team catalogue.
void configure(const QString& settingsFile, const QString& port, bool withCatalogue)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.clear();
    settings.setValue("PostgreSQL/connections/team/host", "127.0.0.1");
    settings.setValue("PostgreSQL/connections/team/port", port);
    settings.setValue("PostgreSQL/connections/team/database", "postgres");
    settings.setValue("PostgreSQL/connections/team/username", "postgres");
    settings.beginWriteArray("symbolicmapping/catalogues", withCatalogue ? 1 : 0);
    if (withCatalogue) {
        settings.setArrayIndex(0);
        settings.setValue("kind", "postgresql");
        settings.setValue("location", "team");
    }
    settings.endArray();
}

// SIGSTOP collects the server's processes into a static list and stops them; any other signal goes
// to the list last collected. A SIGCONT therefore resumes exactly what the previous SIGSTOP froze,
// and only works after one.
void signalServer(int signal)
{
    static QList<pid_t> stopped;
    if (signal == SIGSTOP)
        stopped = pgtest::serverProcesses(clusterFolder());
    for (pid_t pid : qAsConst(stopped))
        ::kill(pid, signal);
}

// Finds the panel's template action by its text, or returns nullptr. Callers trigger the result
// directly, so the name must be listed.
QAction* entry(VTControlSymbolicMapping* panel, const QString& name)
{
    for (QAction* action : PanelAccess(panel).templateGroup()->actions()) {
        if (action->text() == name)
            return action;
    }
    return nullptr;
}

// A template with one class whose name carries the save number. The open tree's text then shows
// which save it is on.
QString rowXml(const QString& name, const QString& feature)
{
    return QStringLiteral("<template name=\"%1\" symbolDb=\"Lib\"><feature code=\"0100_1\" name=\"%2\" "
                          "type=\"1\"/></template>")
        .arg(name, feature);
}

struct Row
{
    QString what;
    QString goal;
    QString measured;
};
QList<Row> g_rows;

// Flushes after every row so results appear while later cases, some lasting over 30 s, still run.
void report(const QString& what, const QString& goal, const QString& measured)
{
    g_rows << Row{what, goal, measured};
    std::printf("%-58s | %-44s | %s\n", qPrintable(what), qPrintable(goal), qPrintable(measured));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Forced offscreen, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QTemporaryDir host;
    // The cluster lives in one temporary folder, and the settings file in another.
    g_dir = dir.path() + "/cluster";
    g_port = cluster(QStringLiteral("start"));
    // An empty port means the cluster script printed nothing on start.
    if (g_port.isEmpty()) {
        std::fprintf(stderr, "no PostgreSQL cluster\n");
        return 1;
    }
    const QString settingsFile = host.path() + "/vtgis.ini";
    // Set before any panel exists, so every panel reads the file that configure writes.
    VTApplication::setSettingsFilePath(settingsFile);

    {
        const QMap<QString, QString> options = {{"host", "127.0.0.1"}, {"port", g_port}, {"dbname", "postgres"},
                                                {"user", "postgres"}};
        VTPgCatalogue writer(QStringLiteral("bench"), options, QString());
        // t0 is written through the catalogue's own store call. The SQL that follows fills
        // symbolic_mapping.templates with t1 to t9999.
        storeNow(writer, writer.newLocator("t0"), benchTemplateXml(0, 50), {"T0", "Lib"}, {});
    }
    QString xml = QString::fromUtf8(benchTemplateXml(0, 50));
    // T@ marks the name, so that the SQL replace gives row n the name Tn, an MD5 of that content,
    // and version n.
    xml.replace(QStringLiteral("name=\"T0\""), QStringLiteral("name=\"T@\""));
    psqlScript("postgres", QStringLiteral("INSERT INTO symbolic_mapping.templates SELECT 't' || n, 'T' || n, 'Lib', "
                                          "replace('%1', 'T@', 'T' || n), md5(replace('%1', 'T@', 'T' || n)), n, "
                                          "'bench', now() FROM generate_series(1, %2) n;")
                                .arg(xml)
                                .arg(Templates - 1));
    // A role that can only read, used below to send notices it has no right to write behind.
    psqlScript("postgres", "CREATE ROLE reader LOGIN; GRANT USAGE ON SCHEMA symbolic_mapping TO reader; "
                           "GRANT SELECT ON ALL TABLES IN SCHEMA symbolic_mapping TO reader;");
    std::printf("%d templates of 50 classes in PostgreSQL, panel over the reference host\n\n", Templates);
    std::printf("%-58s | %-44s | %s\n", "case", "goal", "measured");

    // Start: the panel's construction and first showing on the GUI thread,
    // with and without the catalogue; the listing arrives afterwards.
    const auto startMs = [&](bool withCatalogue, double* listedMs) {
        // Three runs; the medians are returned. "Built" spans construction, showing and one pass
        // of events. "Listed" runs on until the store holds all templates. Each panel is destroyed
        // at the end of its run.
        configure(settingsFile, g_port, withCatalogue);
        std::vector<double> built;
        std::vector<double> listed;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer clock;
            clock.start();
            auto panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
            panel->show();
            QCoreApplication::processEvents();
            built.push_back(clock.nsecsElapsed() / 1e6);
            if (withCatalogue) {
                waitFor([&] { return PanelAccess(panel.get()).store()->entries().size() >= Templates; }, 60000);
                listed.push_back(clock.nsecsElapsed() / 1e6);
            }
        }
        std::sort(built.begin(), built.end());
        std::sort(listed.begin(), listed.end());
        if (listedMs && !listed.empty())
            *listedMs = listed[listed.size() / 2];
        return built[built.size() / 2];
    };
    double listedMs = 0;
    // This run's figures are discarded.
    startMs(false, nullptr); // warms the process up
    const double without = startMs(false, nullptr);
    const double with = startMs(true, &listedMs);
    // The goal is on the host's whole start (bench/qgis/bench_qgis_start.py);
    // here the panel alone, in milliseconds, for what the catalogue adds.
    report("start: panel built and shown, with / without catalogue", "QGIS start <= 1.10x (bench_qgis_start.py)",
           QStringLiteral("%1 ms / %2 ms = %3x; all %4 listed after %5 ms (off the GUI thread)")
               .arg(with, 0, 'f', 1)
               .arg(without, 0, 'f', 1)
               .arg(with / qMax(without, 0.001), 0, 'f', 2)
               .arg(Templates)
               .arg(listedMs, 0, 'f', 0));

    // The panel that the remaining cases share, over the real server.
    configure(settingsFile, g_port, true);
    auto panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
    panel->show();
    waitFor([&] { return PanelAccess(panel.get()).store()->entries().size() >= Templates; }, 60000);
    const PanelAccess access(panel.get());
    // The open template is T0 or the first listed; make it t5.
    entry(panel.get(), "T5")->trigger();
    // The store's second location, cast to the PostgreSQL catalogue; the cast is null if that
    // location is of another kind.
    auto* team = qobject_cast<VTPgCatalogue*>(access.store()->locations().value(1));
    Heartbeat heartbeat;
    // How long the GUI thread goes without a turn of its loop when nothing
    // happens: the machine's own share of every figure below.
    waitFor([] { return false; }, 5000);
    report("baseline: nothing happens for 5 s", "-",
           QStringLiteral("longest stall %1 ms").arg(heartbeat.longestMs()));
    // The baseline stall must not count toward the burst below.
    heartbeat.reset();

    {
        // 400 saves by colleagues at 20 a second, over 20 templates, the
        // open one among them and saved last.
        QString script;
        for (int save = 1; save <= 400; ++save) {
            // Save 400 goes to t5; every other save goes to row save % 20, which is 0 to 19. For
            // example, save 45 goes to t5. Each version is at least the current time in
            // microseconds and at least one above the last, so versions always rise.
            const int row = save == 400 ? 5 : (save % 20);
            script += QStringLiteral("UPDATE symbolic_mapping.templates SET content = '%1', content_md5 = md5('%1'), "
                                     "version = greatest(version + 1, (extract(epoch from clock_timestamp()) * "
                                     "1000000)::bigint), saved_by = current_user, saved_at = now() WHERE name = "
                                     "'t%2';\nSELECT pg_sleep(0.05);\n")
                          .arg(rowXml("T" + QString::number(row), "save" + QString::number(save)))
                          .arg(row);
        }
        // psql runs in the background while the heartbeat watches the GUI thread through the whole
        // burst of about 20 s.
        QProcess colleague;
        heartbeat.reset();
        psqlScript("postgres", script, &colleague);
        waitFor([&] { return colleague.state() == QProcess::NotRunning; }, 120000);
        QElapsedTimer after;
        after.start();
        // The tree has converged when its only top-level text is the class written by save 400.
        waitFor([&] { return topLevelTexts(access.model()) == QStringList{"0100_1[save400]"}; }, 30000);
        report("400 saves at 20/s, the open template among them", "stall <= 100 ms; last version <= 1 s after",
               QStringLiteral("longest stall %1 ms; tree on the last version %2 ms after the burst")
                   .arg(heartbeat.longestMs())
                   .arg(after.elapsed()));
    }
    {
        // What the process costs when nothing is said, the heartbeat included.
        waitFor([] { return false; }, 3000);
        // After a 3 s settle, the process's own CPU share over 10 s of idleness is the reference
        // for the notice case.
        const double idleBefore = cpuMs();
        QElapsedTimer idle;
        idle.start();
        waitFor([] { return false; }, 10000);
        const double idleShare = 100.0 * (cpuMs() - idleBefore) / idle.elapsed();
        QString script;
        // 100 notices, 0.1 s apart, on the catalogue's channel: about 10 notices a second for 10
        // s.
        for (int notice = 0; notice < 100; ++notice)
            script += QStringLiteral("SELECT pg_notify('symbolic_mapping', 'templates');\nSELECT pg_sleep(0.1);\n");
        QProcess reader;
        heartbeat.reset();
        const double cpuBefore = cpuMs();
        QElapsedTimer wall;
        wall.start();
        psqlScript("reader", script, &reader);
        waitFor([&] { return reader.state() == QProcess::NotRunning; }, 60000);
        // The extra 500 ms counts the work that the last notices set off.
        waitFor([] { return false; }, 500);
        // Percentage of one core: CPU ms over wall ms. For example, 400 ms of CPU in 10,000 ms is
        // 4 %.
        const double share = 100.0 * (cpuMs() - cpuBefore) / wall.elapsed();
        report("a read-only role's pg_notify 10/s for 10 s", "stall <= 100 ms; <= 5 % of a core",
               QStringLiteral("longest stall %1 ms; %2 % of a core (the whole process; %3 % when idle)")
                   .arg(heartbeat.longestMs())
                   .arg(share, 0, 'f', 1)
                   .arg(idleShare, 0, 'f', 1));
    }
    {
        // A switch while the server is stopped for 30 s: the switch returns
        // at once and ends when the deadline does.
        heartbeat.reset();
        // A stopped server keeps its connections open but answers nothing.
        signalServer(SIGSTOP);
        QElapsedTimer clock;
        clock.start();
        // Keeps only the time of the first failed signal; later ones leave it unchanged.
        qint64 told = -1;
        const QMetaObject::Connection telling = QObject::connect(
            panel.get(), &VTControlSymbolicMapping::failed, [&] { told = told < 0 ? clock.elapsed() : told; });
        entry(panel.get(), "T7")->trigger();
        // How long the trigger blocked the caller.
        const qint64 returned = clock.elapsed();
        // Waits out the rest of the 30 s.
        waitFor([] { return false; }, int(qMax<qint64>(0, 30000 - clock.elapsed())));
        QObject::disconnect(telling);
        signalServer(SIGCONT);
        // Read before recovery, so the stall covers only the stopped spell.
        const qint64 stall = heartbeat.longestMs();
        waitFor([&] { return team->reachable() && team->listed(); }, 60000);
        report("server stopped 30 s during a template switch", "stall <= 100 ms; unreachable at deadline",
               QStringLiteral("longest stall %1 ms; switch returned after %2 ms, %3; back %4 ms after SIGCONT")
                   .arg(stall)
                   .arg(returned)
                   .arg(told < 0 ? QStringLiteral("opened")
                                 : QStringLiteral("unreachable (told) after %1 ms").arg(told))
                   .arg(clock.elapsed() - 30000));
    }
    {
        // A save while the server is stopped for 30 s.
        PanelManager manager(team->newLocator("t5"), panel.get());
        VTSymbolicManagerTestAccess editor(&manager);
        editor.onNewRootNode();
        heartbeat.reset();
        signalServer(SIGSTOP);
        QElapsedTimer clock;
        clock.start();
        std::optional<VTResult> told;
        // The callback stores the result when the save finishes. `returned` is how long startSave
        // itself blocked.
        editor.startSave([&told](const VTResult& result) { told = result; });
        const qint64 returned = clock.elapsed();
        waitFor([&] { return told.has_value(); }, 60000);
        const qint64 saveEnded = clock.elapsed();
        // Counts as written only when a result arrived and reports done.
        const bool saved = told && told->done();
        const int kept = editor.model()->rowCount();
        waitFor([] { return false; }, int(qMax<qint64>(0, 30000 - clock.elapsed())));
        signalServer(SIGCONT);
        const qint64 stall = heartbeat.longestMs();
        waitFor([&] { return team->reachable() && team->listed(); }, 60000);
        report("server stopped 30 s during a save", "stall <= 100 ms; ends unreachable, keeps edits",
               QStringLiteral("longest stall %1 ms; the save returned after %5 ms and ended after %2 ms, %3, %4 "
                              "classes kept in the manager")
                   .arg(stall)
                   .arg(saveEnded)
                   .arg(saved ? QStringLiteral("written") : QStringLiteral("not written"))
                   .arg(kept)
                   .arg(returned));
    }
    {
        heartbeat.reset();
        QProcess restart;
        // "-m immediate" drops every connection without a clean shutdown; "-w" makes pg_ctl wait
        // until the server is back.
        restart.start("runuser", {"-u", "postgres", "--", "/usr/lib/postgresql/15/bin/pg_ctl", "-D",
                                  clusterFolder() + "/data", "-m", "immediate", "-w", "restart"});
        waitFor([&] { return restart.state() == QProcess::NotRunning; }, 60000);
        QElapsedTimer clock;
        clock.start();
        // Gives the catalogue up to 8 s to notice the loss, then up to 60 s to be reachable and
        // listed again. `back` is timed from the restart's end.
        waitFor([&] { return !team->reachable(); }, 8000);
        waitFor([&] { return team->reachable() && team->listed(); }, 60000);
        const qint64 back = clock.elapsed();
        PanelManager manager(team->newLocator("t5"), panel.get());
        VTSymbolicManagerTestAccess editor(&manager);
        editor.onNewRootNode();
        // A blocking save through the same connection that has just recovered.
        const bool saved = editor.saveTemplate();
        report("pg_ctl restart -m immediate", "back <= 10 s without the user; next save lands",
               QStringLiteral("back %1 ms after the restart; next save %2; longest stall %3 ms")
                   .arg(back)
                   .arg(saved ? QStringLiteral("landed") : QStringLiteral("failed"))
                   .arg(heartbeat.longestMs()));
    }
    // Destroyed first, so that no panel still tied to the real server runs during the next case.
    panel.reset();
    {
        // Accepts connections and keeps their sockets, never reading or writing. A client's
        // connect succeeds, but every query hangs.
        QTcpServer silent;
        silent.listen(QHostAddress::LocalHost);
        QList<QTcpSocket*> held;
        QObject::connect(&silent, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* socket = silent.nextPendingConnection())
                held << socket;
        });
        // Baseline with no catalogue, measured the same way as the silent runs.
        const double quiet = startMs(false, nullptr);
        configure(settingsFile, QString::number(silent.serverPort()), true);
        std::vector<double> built;
        heartbeat.reset();
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer clock;
            clock.start();
            auto silentPanel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
            silentPanel->show();
            QCoreApplication::processEvents();
            built.push_back(clock.nsecsElapsed() / 1e6);
            // The first run waits 12 s so any connection attempt can play out under the heartbeat;
            // later runs wait 200 ms.
            waitFor([] { return false; }, run == 0 ? 12000 : 200);
        }
        // With five sorted runs, built[2] is the median.
        std::sort(built.begin(), built.end());
        report("a server that accepts TCP and never answers", "QGIS start <= 1.10x (there); stall <= 100 ms",
               QStringLiteral("%1 ms / %2 ms = %3x; longest stall %4 ms")
                   .arg(built[2], 0, 'f', 1)
                   .arg(quiet, 0, 'f', 1)
                   .arg(built[2] / qMax(quiet, 0.001), 0, 'f', 2)
                   .arg(heartbeat.longestMs()));
    }
    // Stops the cluster this run started.
    cluster(QStringLiteral("stop"));
    return 0;
}
