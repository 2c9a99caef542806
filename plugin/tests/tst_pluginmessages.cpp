/*
 * Tests VTPluginMessages. While it lives, it forwards Qt warnings of the "vtcsm" logging category
 * to QGIS's message log under the plug-in's tab, and shows failures emitted by a followed
 * VTControlSymbolicMapping panel in a QgsMessageBar. A QSignalSpy on
 * QgsMessageLog::messageReceived records every log entry, and entriesUnderTab keeps the messages
 * filed under kTab. One test creates the routing from a separately loaded library and unloads it
 * while another handler, installed later, still chains to it.
 */
#include "VTControlSymbolicMapping.h"
#include "VTPluginMessages.h"

#include <qgsapplication.h>
#include <qgsmessagebar.h>
#include <qgsmessagebaritem.h>
#include <qgsmessagelog.h>

#include <QLibrary>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// vtcsm is the category the routing forwards; "elsewhere" must not reach the tab. QtWarningMsg
// leaves warnings and above enabled.
Q_LOGGING_CATEGORY(libraryLog, "vtcsm", QtWarningMsg)
Q_LOGGING_CATEGORY(otherLog, "elsewhere", QtWarningMsg)
const QString kTab = QStringLiteral("Symbolic mapping");

// Handlers of other libraries, below and above the plug-in's.
QStringList g_seenBelow;
// handlerBelow records and ends the chain. handlerAbove records and then calls whatever handler it
// replaced.
QStringList g_seenAbove;
QtMessageHandler g_belowPrevious = nullptr;
QtMessageHandler g_abovePrevious = nullptr;

void handlerBelow(QtMsgType, const QMessageLogContext&, const QString& message) { g_seenBelow << message; }

void handlerAbove(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_seenAbove << message;
    if (g_abovePrevious)
        g_abovePrevious(type, context, message);
}

QString barText(QgsMessageBar& bar)
{
    // An empty string when the bar shows nothing.
    return bar.currentItem() ? bar.currentItem()->text() : QString();
}

} // namespace

class tst_PluginMessages : public QObject
{
    Q_OBJECT

private slots:
    void libraryMessagesReachTheLogTab_data()
    {
        QTest::addColumn<bool>("library");
        QTest::addColumn<bool>("logged");
        QTest::newRow("the library's category") << true << true;
        QTest::newRow("another category") << false << false;
    }

    void libraryMessagesReachTheLogTab()
    {
        QFETCH(bool, library);
        QFETCH(bool, logged);
        const QString message = QStringLiteral("Template \"Roads\" not saved to /t/roads.xml: Permission denied");
        QgsMessageBar bar;
        QSignalSpy log(QgsApplication::messageLog(),
                       qOverload<const QString&, const QString&, Qgis::MessageLevel>(&QgsMessageLog::messageReceived));
        {
            // The routing lives only inside this block, so its destructor runs before the last
            // check.
            VTPluginMessages messages(kTab, &bar);
            if (library)
                qCWarning(libraryLog).noquote() << message;
            else
                qCWarning(otherLog).noquote() << message;
            QCOMPARE(entriesUnderTab(log), logged ? QStringList{message} : QStringList());
            // Log lines stay in the log, whatever their words.
            QVERIFY(!bar.currentItem());
        }
        // Gone with the plug-in: nothing reaches QGIS any more.
        log.clear();
        qCWarning(libraryLog).noquote() << message;
        // After destruction, not a single log entry appears under any tab.
        QCOMPARE(log.count(), 0);
    }

    void failuresThePanelReportsReachTheMessageBar_data()
    {
        using Failure = VTControlSymbolicMapping::Failure;
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("save") << Failure::TemplateNotSaved
                              << "Template \"Roads\" not saved to /t/roads.xml: Permission denied";
        QTest::newRow("new template") << Failure::NewTemplateNotSaved
                                      << "New template \"Roads\" not saved to /t/roads.xml: Permission denied";
        QTest::newRow("export") << Failure::TemplateNotExported
                                << "Template \"Roads\" not exported to /t/roads.xml: Permission denied";
        QTest::newRow("not opened") << Failure::TemplateNotOpened
                                    << "Template \"Roads\" does not open from /t/roads.xml: Permission denied";
    }

    void failuresThePanelReportsReachTheMessageBar()
    {
        QFETCH(VTControlSymbolicMapping::Failure, failure);
        QFETCH(QString, shown);
        QgsMessageBar bar;
        VTPluginMessages messages(kTab, &bar);
        VTControlSymbolicMapping panel(nullptr, nullptr);
        // follow ties the panel's failed signal to the bar. The shown text combines the failure
        // kind, template name, path and reason, as in each data row.
        messages.follow(&panel);
        emit panel.failed(failure, "Roads", "/t/roads.xml", "Permission denied");
        QCOMPARE(barText(bar), shown);
    }

    // Another library puts its handler on top of the plug-in's, and the
    // plug-in is unloaded while that handler still calls the one below it.
    void unloadUnderALaterHandlerKeepsMessagesFlowing()
    {
        // Installed first, so it sits lowest in the chain.
        g_belowPrevious = qInstallMessageHandler(handlerBelow);
        QLibrary probe(QStringLiteral(VT_PLUGIN_MESSAGES_PROBE));
        QVERIFY2(probe.load(), qPrintable(probe.errorString()));
        using Create = QObject* (*)(const QString*);
        const auto create = reinterpret_cast<Create>(probe.resolve("vtCreatePluginMessages"));
        QVERIFY(create);
        QSignalSpy log(QgsApplication::messageLog(),
                       qOverload<const QString&, const QString&, Qgis::MessageLevel>(&QgsMessageLog::messageReceived));
        QObject* messages = create(&kTab);
        // Installed after the routing, so the previous handler it calls is the routing's own
        // handler. "loaded" then passes down to handlerBelow and is logged.
        g_abovePrevious = qInstallMessageHandler(handlerAbove);
        qCWarning(libraryLog, "loaded");
        delete messages;
        QVERIFY(probe.unload());

        qCWarning(libraryLog, "unloaded");
        // Even after the unload, "unloaded" still reaches both handlers, but only "loaded" ever
        // reached the log.
        QCOMPARE(g_seenAbove, (QStringList{"loaded", "unloaded"}));
        QCOMPARE(g_seenBelow, (QStringList{"loaded", "unloaded"}));
        QCOMPARE(entriesUnderTab(log), QStringList{"loaded"});

        // The later handler goes too: messages still reach the first one.
        qInstallMessageHandler(g_abovePrevious);
        qCWarning(libraryLog, "alone");
        QCOMPARE(g_seenBelow.last(), QStringLiteral("alone"));
        QCOMPARE(entriesUnderTab(log), QStringList{"loaded"});
        // Puts back the handler that was active before the test.
        qInstallMessageHandler(g_belowPrevious);
    }

private:
    // Argument 0 of each recorded signal is the message and argument 1 is the tab.
    static QStringList entriesUnderTab(const QSignalSpy& log)
    {
        QStringList entries;
        for (const QList<QVariant>& entry : log) {
            if (entry.at(1).toString() == kTab)
                entries << entry.at(0).toString();
        }
        return entries;
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir profile;
    // The application and its paths both use a temporary profile folder, which is removed when
    // main returns.
    QgsApplication app(argc, argv, true, profile.path());
    QgsApplication::init(profile.path());
    tst_PluginMessages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pluginmessages.moc"
