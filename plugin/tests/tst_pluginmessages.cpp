#include "VTPluginMessages.h"

#include <qgsapplication.h>
#include <qgsmessagebar.h>
#include <qgsmessagelog.h>

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
Q_LOGGING_CATEGORY(libraryLog, "vtcsm", QtWarningMsg)
Q_LOGGING_CATEGORY(otherLog, "elsewhere", QtWarningMsg)
const QString kTab = QStringLiteral("Symbolic mapping");
} // namespace

class tst_PluginMessages : public QObject
{
    Q_OBJECT

private slots:
    void libraryMessagesReachTheLogAndFailedSavesTheBar_data()
    {
        QTest::addColumn<bool>("library");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<bool>("onBar");
        QTest::newRow("folder scan") << true << "Template folder scan skips \"/t/a.xml\": Premature end of document."
                                     << true << false;
        QTest::newRow("failed save") << true << "Template \"Roads\" not saved to /t/roads.xml: Permission denied"
                                     << true << true;
        QTest::newRow("failed new template") << true << "New template not saved to /t/new.xml: No space" << true
                                             << true;
        QTest::newRow("failed export") << true << "Template \"Roads\" not exported to /t/out.xml: Disk full" << true
                                       << true;
        QTest::newRow("another category") << false << "Template \"Roads\" not saved to /t/roads.xml" << false
                                          << false;
    }

    void libraryMessagesReachTheLogAndFailedSavesTheBar()
    {
        QFETCH(bool, library);
        QFETCH(QString, message);
        QFETCH(bool, logged);
        QFETCH(bool, onBar);
        QgsMessageBar bar;
        QSignalSpy log(QgsApplication::messageLog(),
                       qOverload<const QString&, const QString&, Qgis::MessageLevel>(&QgsMessageLog::messageReceived));
        {
            VTPluginMessages messages(kTab, &bar);
            if (library)
                qCWarning(libraryLog).noquote() << message;
            else
                qCWarning(otherLog).noquote() << message;
            // QGIS's message bar logs what it shows under a tab of its own.
            QCOMPARE(entriesUnderTab(log), logged ? QStringList{message} : QStringList());
            QCOMPARE(bar.currentItem() != nullptr, onBar);
        }
        // Gone with the plug-in: nothing reaches QGIS any more.
        log.clear();
        qCWarning(libraryLog).noquote() << message;
        QCOMPARE(log.count(), 0);
    }

private:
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
    QgsApplication app(argc, argv, true, profile.path());
    QgsApplication::init(profile.path());
    tst_PluginMessages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pluginmessages.moc"
