// A team's catalogue whose server goes away: stopped (SIGSTOP of its
// processes), restarted, or a socket that accepts and never answers. The
// cluster is the test's own (tools/pgcluster.sh), apart from the other
// catalogue tests, since its server is stopped and restarted here. The
// window's stalls are measured with a heartbeat timer; the bounds are loose
// enough for a loaded machine (the tight goals are the benchmark's).
#include "PgClusterAccess.h"
#include "LocationCalls.h"
#include "ManagerAccess.h"
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTPgCatalogue.h"
#include "VTTemplateXml.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <memory>

using pgtest::clusterFile;
using pgtest::clusterPort;
using pgtest::psql;
using testsupport::HostEnvironment;
using testsupport::TemplateFolder;

namespace {

const QString Schema = QStringLiteral("symbolic_mapping");
constexpr int DeadlineSeconds = 2;
// No gap between two turns of the event loop may reach this, on any machine.
constexpr qint64 StallBoundMs = 2000;

QByteArray templateXml(const QByteArray& name, const QByteArray& feature)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template name=\"" + name
           + "\" symbolDb=\"\"><feature code=\"0100_1\" name=\"" + feature + "\" type=\"1\"/></template>\n";
}

// The longest time the GUI thread's event loop did not turn, from start on.
class Heartbeat : public QObject
{
public:
    Heartbeat()
    {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = qMax(m_longest, m_clock.restart());
        });
        m_timer.start(10);
    }
    qint64 longestGapMs() const { return qMax(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Stops the server's processes while it lives, and lets them go on however
// the test ends.
class StoppedServer
{
public:
    StoppedServer() : m_pids(pgtest::serverProcesses(clusterFile("cluster")))
    {
        for (pid_t pid : m_pids)
            ::kill(pid, SIGSTOP);
    }
    ~StoppedServer() { resume(); }
    void resume()
    {
        for (pid_t pid : qAsConst(m_pids))
            ::kill(pid, SIGCONT);
        m_pids.clear();
    }
    int count() const { return m_pids.size(); }

private:
    QList<pid_t> m_pids;
};

bool restartServer()
{
    QProcess process;
    process.start("runuser", {"-u", "postgres", "--", "/usr/lib/postgresql/15/bin/pg_ctl", "-D",
                              clusterFile("cluster") + "/data", "-m", "immediate", "-w", "restart"});
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

} // namespace

class tst_CatalogueOutage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY2(!clusterPort().isEmpty(), "no PostgreSQL cluster: run the test through ctest");
        m_database = QStringLiteral("outage_%1").arg(++m_count);
        QCOMPARE(psql("postgres", "create database " + m_database), QStringList());
        m_env = std::make_unique<HostEnvironment>();
        m_folder = std::make_unique<TemplateFolder>();
        configure(clusterPort());
        VTPgCatalogue seed("team", connection(), Schema);
        for (const auto& [name, feature] : {std::pair<QString, QByteArray>{"roads", "road"}, {"rivers", "river"}}) {
            const auto stored = storeNow(seed, seed.newLocator(name), templateXml(name.toUtf8(), feature),
                                           {name, ""}, QByteArray());
            QVERIFY2(stored.done(), qPrintable(stored.reason));
        }
        m_roads = seed.newLocator("roads");
        m_rivers = seed.newLocator("rivers");
    }
    void cleanup()
    {
        m_panel.reset();
        m_folder.reset();
        m_env.reset();
        psql("postgres", "drop database if exists " + m_database + " with (force)");
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // A save while the server is stopped waits in sight of the user and ends
    // at the deadline as unreachable, with its edits kept; after the server
    // continues the catalogue comes back by itself and the save lands. A
    // template switch returns at once: the tree tells what it waits for, the
    // own folder's templates stay at hand meanwhile, and a switch that the
    // server never answers ends at the deadline with the reason before the
    // user. The window paints on throughout.
    void aStoppedServerStallsNothingAndASaveKeepsItsEdits()
    {
        QVERIFY(openPanel());
        m_folder->write("own.xml", templateXml("Own", "house"));
        QTRY_VERIFY(entry("Own"));
        const PanelAccess panel(m_panel.get());
        QSignalSpy failures(m_panel.get(), &VTControlSymbolicMapping::failed);
        VTCatalogueLocation* team = panel.store()->locations().value(1);
        PanelManager manager(m_roads, m_panel.get());
        VTSymbolicManagerTestAccess access(&manager);
        access.onNewRootNode();
        auto* waitingLabel = manager.findChild<QLabel*>("label_waiting");
        QVERIFY(waitingLabel);
        Heartbeat heartbeat;

        {
            StoppedServer stopped;
            QVERIFY(stopped.count() > 1);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be reached: the server did not answer"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Template \"roads\" not saved"));
            manager.show();
            // The save returns at once; the dialog holds its edits still and
            // stays open until the answer, or the deadline, comes.
            std::optional<VTResult> told;
            QElapsedTimer returned;
            returned.start();
            access.startSave([&told](const VTResult& result) { told = result; });
            QVERIFY(returned.elapsed() < StallBoundMs);
            QVERIFY(!told);
            QVERIFY(!manager.getTreeView()->isEnabled());
            QTest::keyClick(&manager, Qt::Key_Escape);
            QVERIFY(manager.isVisible());
            QTRY_VERIFY(!waitingLabel->isHidden());
            QVERIFY2(waitingLabel->text().contains("waiting for the server"), qPrintable(waitingLabel->text()));
            QTRY_VERIFY_WITH_TIMEOUT(told.has_value(), DeadlineSeconds * 1000 + 5000);
            QCOMPARE(told->kind, VTResult::Unreachable);
            QVERIFY(waitingLabel->isHidden());
            QVERIFY(manager.getTreeView()->isEnabled());
            QCOMPARE(topLevelTexts(access.model()), (QStringList{"0100_1[road]", "0100_2[new_feature]"}));
            QVERIFY(!team->reachable());
            QVERIFY(team->unreachableSince().isValid());
        }
        QTRY_VERIFY_WITH_TIMEOUT(team->reachable(), 40000);
        QTRY_VERIFY(qobject_cast<VTPgCatalogue*>(team)->listed());
        QVERIFY(access.saveTemplate());
        QCOMPARE(psql(m_database, "select count(*) from symbolic_mapping.templates where content like "
                                  "'%new_feature%'"),
                 QStringList{"1"});

        // A team's style library is at hand before the host's palette asks
        // for its symbols.
        auto* database = qobject_cast<VTPgCatalogue*>(team);
        const QByteArray style = "<!DOCTYPE qgis_style>\n<qgis_style version=\"2\"><symbols/></qgis_style>\n";
        {
            VTPgCatalogue maintainer("team", connection(), Schema);
            QTRY_VERIFY(maintainer.listed());
            QCOMPARE(maintainer.saveStyleLibrary("Topographic", style, QByteArray()).kind, VTResult::Done);
        }
        QTRY_VERIFY(database->styleLibraryAtHand("Topographic"));

        StoppedServer stopped;
        QVERIFY(stopped.count() > 1);
        {
            QElapsedTimer asked;
            asked.start();
            QCOMPARE(database->styleLibrary("Topographic").content, style);
            QVERIFY(asked.elapsed() < StallBoundMs);
        }
        {
            // The manager opens what this panel last wrote without asking
            // the stopped server.
            QElapsedTimer opened;
            opened.start();
            PanelManager again(m_roads, m_panel.get());
            QVERIFY(opened.elapsed() < StallBoundMs);
            QCOMPARE(topLevelTexts(VTSymbolicManagerTestAccess(&again).model()),
                     (QStringList{"0100_1[road]", "0100_2[new_feature]"}));
        }
        const auto loading = [&] { return m_panel->findChild<QLabel*>("loadingLabel"); };
        QElapsedTimer switched;
        switched.start();
        entry("roads")->trigger();
        QVERIFY(switched.elapsed() < StallBoundMs);
        // The tree shows no other template's classes under this entry.
        QCOMPARE(topLevelTexts(panel.model()), QStringList());
        QVERIFY(loading() && !loading()->isHidden());
        QVERIFY2(loading()->text().contains("roads"), qPrintable(loading()->text()));
        entry("Own")->trigger();
        QCOMPARE(topLevelTexts(panel.model()), QStringList{"0100_1[house]"});
        QVERIFY(loading()->isHidden());
        // A new template takes the tree from one still on its way.
        entry("roads")->trigger();
        QVERIFY(!loading()->isHidden());
        command("New")->trigger();
        QCOMPARE(topLevelTexts(panel.model()), QStringList{"0100_1[new_feature]"});
        QVERIFY(loading()->isHidden());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be reached: the server did not answer"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Template \"roads\" does not open"));
        entry("roads")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(failures.count(), 1, DeadlineSeconds * 1000 + 5000);
        QCOMPARE(failures.at(0).at(0).value<VTControlSymbolicMapping::Failure>(),
                 VTControlSymbolicMapping::Failure::TemplateNotOpened);
        QVERIFY2(failures.at(0).at(3).toString().contains("did not answer within 2 s"),
                 qPrintable(failures.at(0).at(3).toString()));
        QCOMPARE(topLevelTexts(panel.model()), QStringList());
        QVERIFY(loading()->isHidden());
        QVERIFY2(heartbeat.longestGapMs() < StallBoundMs, qPrintable(QString::number(heartbeat.longestGapMs())));
    }

    // After an immediate restart the catalogue is back with no user action:
    // it follows a colleague's save again (LISTEN anew), lists its style
    // libraries anew, and the next save lands.
    void aRestartedServerIsFollowedAgainWithoutTheUser()
    {
        QVERIFY(openPanel());
        const PanelAccess panel(m_panel.get());
        auto* team = qobject_cast<VTPgCatalogue*>(panel.store()->locations().value(1));
        QVERIFY(team);
        QSignalSpy libraries(team, &VTPgCatalogue::styleLibrariesChanged);
        Heartbeat heartbeat;
        QVERIFY(restartServer());
        QTRY_VERIFY_WITH_TIMEOUT(!team->reachable() || libraries.count() > 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(team->reachable() && team->listed() && libraries.count() > 0, 30000);

        VTPgCatalogue colleague("team", connection(), Schema);
        QTRY_VERIFY(colleague.listed());
        QVERIFY(storeNow(colleague, m_rivers, templateXml("rivers", "canal"), {"rivers", ""},
                                colleague.versionOf(m_rivers))
                    .done());
        QTRY_COMPARE(topLevelTexts(panel.model()), QStringList{"0100_1[canal]"});
        QVERIFY2(heartbeat.longestGapMs() < StallBoundMs, qPrintable(QString::number(heartbeat.longestGapMs())));

        PanelManager manager(m_roads, m_panel.get());
        VTSymbolicManagerTestAccess access(&manager);
        access.onNewRootNode();
        QVERIFY(access.saveTemplate());
    }

    // A server that takes the connection and never says a word costs the
    // start nothing; the catalogue ends unreachable with its reason, and its
    // templates stay out of the way of the own folder's.
    void aSilentServerCostsTheStartNothing()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> accepted;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = silent.nextPendingConnection())
                accepted << socket;
        });
        configure(QString::number(silent.serverPort()));
        m_folder->write("own.xml", templateXml("Own", "house"));
        Heartbeat heartbeat;
        QElapsedTimer built;
        built.start();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be reached"));
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        m_panel->show();
        QVERIFY(built.elapsed() < StallBoundMs);
        const PanelAccess panel(m_panel.get());
        QCOMPARE(topLevelTexts(panel.model()), QStringList{"0100_1[house]"});
        VTCatalogueLocation* team = panel.store()->locations().value(1);
        QTRY_VERIFY_WITH_TIMEOUT(!team->reachable(), 15000);
        QVERIFY(!accepted.isEmpty());
        QVERIFY2(team->unreachableReason().contains("did not answer") || team->unreachableReason().contains("timeout"),
                 qPrintable(team->unreachableReason()));
        QCOMPARE(entryTexts(panel), QStringList{"Own"});
        QVERIFY2(heartbeat.longestGapMs() < StallBoundMs, qPrintable(QString::number(heartbeat.longestGapMs())));
    }

    // Bursts of colleagues' saves, and anyone's notices on the channel, are
    // followed without a stall; the open template ends on the last version.
    void aBurstOfSavesAndForeignNoticesEndsOnTheLastVersion()
    {
        QVERIFY(openPanel());
        const PanelAccess panel(m_panel.get());
        VTPgCatalogue colleague("team", connection(), Schema);
        QTRY_VERIFY(colleague.listed());
        Heartbeat heartbeat;
        QProcess notices;
        notices.start("psql", {"-h", "127.0.0.1", "-p", clusterPort(), "-U", "postgres", "-d", m_database, "-X",
                               "-q", "-c",
                               "select pg_notify('symbolic_mapping', 'templates'), pg_sleep(0.05) from "
                               "generate_series(1, 40)"});
        for (int save = 1; save <= 40; ++save) {
            const QByteArray feature = "river" + QByteArray::number(save);
            QVERIFY(storeNow(colleague, m_rivers, templateXml("rivers", feature), {"rivers", ""},
                                    colleague.versionOf(m_rivers))
                        .done());
            QTest::qWait(10);
        }
        QTRY_COMPARE(topLevelTexts(panel.model()), QStringList{"0100_1[river40]"});
        QVERIFY(notices.waitForFinished(30000));
        QVERIFY2(heartbeat.longestGapMs() < StallBoundMs, qPrintable(QString::number(heartbeat.longestGapMs())));
    }

private:
    QMap<QString, QString> connection() const
    {
        return {{"host", "127.0.0.1"}, {"port", clusterPort()}, {"dbname", m_database}, {"user", "postgres"}};
    }
    void configure(const QString& port)
    {
        QSettings settings(m_env->settingsFile(), QSettings::IniFormat);
        settings.beginGroup("PostgreSQL/connections/team");
        settings.setValue("host", "127.0.0.1");
        settings.setValue("port", port);
        settings.setValue("database", m_database);
        settings.setValue("username", "postgres");
        settings.endGroup();
        settings.beginWriteArray("symbolicmapping/catalogues");
        settings.setArrayIndex(0);
        settings.setValue("kind", "postgresql");
        settings.setValue("location", "team");
        settings.setValue("schema", Schema);
        settings.setValue("deadline", DeadlineSeconds);
        settings.endArray();
    }
    // Shown, the catalogue listed and its first template open.
    bool openPanel()
    {
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        testsupport::testModel(PanelAccess(m_panel.get()).model());
        m_panel->show();
        return QTest::qWaitFor(
            [this] { return topLevelTexts(PanelAccess(m_panel.get()).model()) == QStringList{"0100_1[river]"}; })
            && QTest::qWaitFor([this] { return entry("roads") != nullptr; });
    }
    QAction* command(const QString& text) const
    {
        for (QAction* action : m_panel->findChild<QToolButton*>("toolButton")->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    QAction* entry(const QString& name) const
    {
        for (QAction* action : PanelAccess(m_panel.get()).templateGroup()->actions()) {
            if (action->objectName() == name)
                return action;
        }
        return nullptr;
    }

    int m_count = 0;
    QString m_database;
    QString m_roads;
    QString m_rivers;
    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<TemplateFolder> m_folder;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
};

QTEST_MAIN(tst_CatalogueOutage)
#include "tst_catalogueoutage.moc"
