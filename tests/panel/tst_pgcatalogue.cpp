// Operators' panels on one template catalogue in PostgreSQL, in a cluster of
// the test's own (tools/pgcluster.sh); what is stored is read back with psql.
#include "PgClusterAccess.h"
#include "LocationCalls.h"
#include "ManagerAccess.h"
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTPgCatalogue.h"
#include "VTTemplateXml.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using testsupport::answerMessageBox;
using testsupport::HostEnvironment;
using testsupport::SeenBox;
using testsupport::TemplateFolder;

namespace {

// The space means every SQL reference to the schema must be quoted, as the psql checks below do
// with "team catalogue".
const QString Schema = QStringLiteral("team catalogue");

using pgtest::clusterPort;
using pgtest::psql;

// A template of one feature with code 0100_1 and type 1; templateXml("Roads", "road") is what the
// trees below show as 0100_1[road].
QByteArray templateXml(const QByteArray& name, const QByteArray& feature)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template name=\"" + name
           + "\" symbolDb=\"\"><feature code=\"0100_1\" name=\"" + feature + "\" type=\"1\"/></template>\n";
}

// Answers the message boxes that come one after another, each by the button
// of that text, and remembers what they showed.
class BoxScript : public QObject
{
public:
    // The 10 ms timer checks for a new modal message box while the code under test runs its own
    // event loop for that box.
    explicit BoxScript(QStringList buttons) : m_buttons(std::move(buttons))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(10);
    }
    QList<SeenBox> seen;

private:
    void poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Nothing is done when no message box is up, when it is the one already answered but not
        // yet gone, or when the script has no answers left.
        if (!box || !box->isVisible() || box == m_last || m_buttons.isEmpty())
            return;
        // Remembering the box keeps the next tick from answering it twice while it closes.
        m_last = box;
        SeenBox shown{box->windowTitle(), box->text(), {}, box->icon()};
        QAbstractButton* press = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            shown.buttons << button->text();
            if (button->text() == m_buttons.first())
                press = button;
        }
        seen << shown;
        m_buttons.removeFirst();
        // With {"&Yes", "Cancel"}, the first box gets its &Yes button pressed and the second its
        // Cancel; a box without the scripted button is rejected, and the answer is used up either
        // way.
        press ? press->click() : box->reject();
    }
    QStringList m_buttons;
    QTimer m_timer;
    // QPointer turns null once the box is deleted, so a later box at the same address is not taken
    // for the one already answered.
    QPointer<QMessageBox> m_last;
};

// Types the path into the file dialog's name field and accepts, then leaves
// the next message box to then().
std::unique_ptr<testsupport::ModalHandler> chooseFile(const QString& path, std::function<void()> then = {})
{
    // Any modal other than a file dialog is closed with Escape so the test cannot hang on it.
    return std::make_unique<testsupport::ModalHandler>([path, then](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        // then() runs before the dialog is accepted, so a handler for the message box that follows
        // is in place before that box can appear.
        if (then)
            then();
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        // accept is virtual, so QFileDialog's own accept runs and takes the typed name.
        static_cast<QDialog*>(dialog)->accept();
    });
}

} // namespace

class tst_PgCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Without the port that ctest's cluster provides, nothing here can connect.
        QVERIFY2(!clusterPort().isEmpty(), "no PostgreSQL cluster: run the test through ctest");
        // m_count lives on across test functions, so each test gets its own database: catalogue_1,
        // catalogue_2 and so on.
        m_database = QStringLiteral("catalogue_%1").arg(++m_count);
        // An empty result from psql is what the tests take as success.
        QCOMPARE(psql("postgres", "create database " + m_database), QStringList());
        m_env = std::make_unique<HostEnvironment>();
        m_folder = std::make_unique<TemplateFolder>();
        // The settings name the postgres role, so panels built later in the test connect as
        // postgres.
        useRole("postgres");
        // The catalogue's first save makes its tables.
        VTPgCatalogue seed("team", connection("postgres"), Schema);
        const VTCatalogueLocation::Outcome stored =
            storeNow(seed, seed.newLocator("roads"), templateXml("Roads", "road"), {"Roads", ""}, QByteArray());
        QVERIFY2(stored.done(), qPrintable(stored.reason));
        // The locator of this first template, the "roads" row, is reused by the tests to open and
        // change it.
        m_roads = seed.newLocator("roads");
    }
    void cleanup()
    {
        // Panels go before the folder and environment they were built in.
        m_a.reset();
        m_b.reset();
        m_folder.reset();
        m_env.reset();
        // with (force) ends connections that panels or catalogues still hold, so the database can
        // be dropped.
        psql("postgres", "drop database if exists " + m_database + " with (force)");
        // A modal left open here would block the next test, so it fails this one instead.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
    // The reader role belongs to the cluster, not a database, so dropping the databases does not
    // remove it.
    void cleanupTestCase() { psql("postgres", "drop role if exists reader"); }

    void aColleaguesSavesReachTheOtherPanelWithoutARestart()
    {
        QVERIFY(openPanels());
        const PanelAccess b(m_b.get());
        QCOMPARE(entryTexts(b), QStringList{"Roads"});
        QCOMPARE(topLevelTexts(b.model()), QStringList{"0100_1[road]"});

        // A saves a new feature class; B's tree shows it.
        {
            // The manager is opened for A's roads template; saving there is what B has to follow.
            PanelManager manager(m_roads, m_a.get());
            VTSymbolicManagerTestAccess(&manager).onNewRootNode();
            QVERIFY(VTSymbolicManagerTestAccess(&manager).saveTemplate());
        }
        // B is never told to reload; QTRY waits until its tree shows A's new 0100_2 row.
        QTRY_COMPARE(topLevelTexts(b.model()), (QStringList{"0100_1[road]", "0100_2[new_feature]"}));

        // A adds a template; B's menu gains it, B's open template stays.
        command(m_a.get(), "New")->trigger();
        QTRY_COMPARE(entryTexts(b), (QStringList{"Roads", "new_template1"}));
        // The list of templates grows but B's checked entry stays the one it had open.
        QCOMPARE(b.templateGroup()->checkedAction()->text(), QString("Roads"));
        QCOMPARE(psql(m_database, "select name, template_name, saved_by from \"team catalogue\".templates "
                                  "order by name"),
                 (QStringList{"new_template1|new_template1|postgres", "roads|Roads|postgres"}));
        // The seed save created the catalogue's tables, and they report layout version 2.
        QCOMPARE(psql(m_database, "select version from \"team catalogue\".catalogue_schema"), QStringList{"2"});
    }

    void theSecondOfTwoSavesOfOneTemplateIsRefusedAndLosesNothing()
    {
        QVERIFY(openPanels());
        auto first = std::make_unique<PanelManager>(m_roads, m_a.get());
        // Both managers are open before the first saves, so both start from the same stored
        // version.
        PanelManager second(m_roads, m_b.get());
        second.show();
        VTSymbolicManagerTestAccess(first.get()).onNewRootNode();
        QVERIFY(VTSymbolicManagerTestAccess(first.get()).saveTemplate());
        first.reset();
        // The version after the first save; a refused second save must leave it unchanged.
        const QStringList firstSaved = psql(m_database, "select version from \"team catalogue\".templates");

        VTSymbolicManagerTestAccess access(&second);
        access.onNewRootNode();
        // Two new roots bring the dialog to three rows, against the two now stored.
        access.onNewRootNode();
        access.modified() = true;
        // The first box asks whether to save and gets &Yes; the second is the refusal and gets
        // Cancel, so the dialog stays open with its edits.
        BoxScript script({"&Yes", "Cancel"});
        QTest::mouseClick(access.okButton(), Qt::LeftButton);
        QTRY_COMPARE(script.seen.size(), 2);
        const SeenBox& refusal = script.seen.at(1);
        QVERIFY2(refusal.text.contains("changed by someone else"), qPrintable(refusal.text));
        QVERIFY2(refusal.text.contains("by postgres"), qPrintable(refusal.text));
        QVERIFY2(refusal.text.contains(Schema), qPrintable(refusal.text));
        QVERIFY(refusal.buttons.contains("Reload"));
        QVERIFY(refusal.buttons.contains("Save as..."));
        // The edits stay in the dialog, the colleague's save in the catalogue.
        QVERIFY(second.isVisible());
        // The edits stay in the dialog, with all three rows.
        QCOMPARE(topLevelTexts(access.model()), (QStringList{"0100_1[road]", "0100_2[new_feature]", "0100_3[new_feature]"}));
        QCOMPARE(psql(m_database, "select version from \"team catalogue\".templates"), firstSaved);
        QStandardItemModel stored;
        // The stored content is parsed into a separate model to show that it still holds only the
        // first save's two rows.
        readTemplateData(&stored, psql(m_database, "select content from \"team catalogue\".templates")
                                      .join('\n').toUtf8(), false, {});
        QCOMPARE(topLevelTexts(&stored), (QStringList{"0100_1[road]", "0100_2[new_feature]"}));
    }

    // Delete of a catalogue's entry removes it for everyone; made anew
    // under its name, it is a new template that shows again.
    void aDeletedEntryGoesForEveryoneAndOneMadeAnewComesBack()
    {
        QVERIFY(openPanels());
        // The confirmation asks, and the Delete button is pressed for the user.
        auto handler = answerMessageBox("Delete");
        command(m_a.get(), "Delete")->trigger();
        QVERIFY(handler->handled());
        QCOMPARE(psql(m_database, "select count(*) from \"team catalogue\".templates"), QStringList{"0"});
        // B is not told; it must see by itself that the entry is gone.
        QTRY_COMPARE(entryTexts(PanelAccess(m_b.get())), QStringList());

        VTPgCatalogue colleague("team", connection("postgres"), Schema);
        // Saved with an empty version as new, the template made anew under the same name must
        // reappear in A's menu and tree.
        QCOMPARE(storeNow(colleague, m_roads, templateXml("Roads", "lane"), {"Roads", ""}, QByteArray()).kind,
                 VTCatalogueLocation::Outcome::Done);
        QTRY_COMPARE(entryTexts(PanelAccess(m_a.get())), QStringList{"Roads"});
        QTRY_COMPARE(topLevelTexts(PanelAccess(m_a.get()).model()), QStringList{"0100_1[lane]"});
    }

    // A panel that still holds the version of a template deleted since must
    // not save over the one a colleague made anew under its name.
    void aStaleSaveNeverLandsOnATemplateMadeAnewUnderItsName()
    {
        VTPgCatalogue stale("team", connection("postgres"), Schema);
        VTPgCatalogue colleague("team", connection("postgres"), Schema);
        // stale reads the template and keeps its version, as a panel would before the delete.
        const VTCatalogueLocation::Outcome loaded = stale.load(m_roads);
        QVERIFY2(loaded.done() && !loaded.content.isEmpty(), qPrintable(loaded.reason));
        const QByteArray seen = loaded.version;
        // versionOf needs the colleague's listing, so the test waits for it before removing.
        QTRY_VERIFY(colleague.listed());
        QCOMPARE(removeNow(colleague, m_roads, colleague.versionOf(m_roads)).kind, VTCatalogueLocation::Outcome::Done);
        QCOMPARE(storeNow(colleague, m_roads, templateXml("Roads", "lane"), {"Roads", ""}, QByteArray()).kind,
                 VTCatalogueLocation::Outcome::Done);

        // stale still offers the version read before the delete, and its save must come back as
        // Conflict, not land on the new row.
        QCOMPARE(storeNow(stale, m_roads, templateXml("Roads", "river"), {"Roads", ""}, seen).kind,
                 VTCatalogueLocation::Outcome::Conflict);
        // The stored content is still the colleague's "lane" template.
        QVERIFY(psql(m_database, "select content from \"team catalogue\".templates").join('\n').contains("lane"));
    }

    // A colleague's save that reaches the panel while Delete asks is not
    // what the user agreed to delete.
    void aSaveFollowedWhileDeleteAsksIsNotDeleted()
    {
        QVERIFY(openPanels());
        QCOMPARE(topLevelTexts(PanelAccess(m_a.get()).model()), QStringList{"0100_1[road]"});
        VTPgCatalogue colleague("team", connection("postgres"), Schema);
        QTRY_VERIFY(colleague.listed());
        bool followed = false;
        std::unique_ptr<testsupport::ModalHandler> refusal;
        SeenBox seen;
        // While the confirmation is up, the colleague saves, the test waits for A's tree to show
        // that save, a handler for the later refusal is put in place, and only then is Delete
        // pressed.
        testsupport::ModalHandler question([&](QWidget* modal) {
            storeNow(colleague, m_roads, templateXml("Roads", "lane"), {"Roads", ""}, colleague.versionOf(m_roads));
            followed = QTest::qWaitFor(
                [&] { return topLevelTexts(PanelAccess(m_a.get()).model()) == QStringList{"0100_1[lane]"}; });
            refusal = answerMessageBox("Close", &seen);
            for (QAbstractButton* button : qobject_cast<QMessageBox*>(modal)->buttons()) {
                if (button->text() == "Delete")
                    button->click();
            }
        });
        command(m_a.get(), "Delete")->trigger();
        QVERIFY(question.handled());
        QVERIFY(followed);
        // The server's answer comes after the command returned.
        QTRY_VERIFY(refusal && refusal->handled());
        QVERIFY2(seen.text.contains("Someone else changed"), qPrintable(seen.text));
        // The row survives: the delete was refused because the template changed after the user was
        // asked.
        QCOMPARE(psql(m_database, "select count(*) from \"team catalogue\".templates"), QStringList{"1"});
    }

    void aRoleThatMayOnlyReadSeesTheCatalogueAndIsToldWhyItCannotWrite()
    {
        // A reader left by an earlier test is dropped so create role does not fail.
        psql("postgres", "drop role if exists reader");
        // The reader gets schema usage and select only, so any write by it must fail on the
        // server.
        QCOMPARE(psql(m_database, "create role reader login; grant usage on schema \"team catalogue\" to reader; "
                                  "grant select on all tables in schema \"team catalogue\" to reader"),
                 QStringList());
        useRole("reader");
        // The panel is built after useRole, so it connects as reader.
        m_a = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        m_a->show();
        const PanelAccess a(m_a.get());
        QTRY_COMPARE(entryTexts(a), QStringList{"Roads"});
        QTRY_COMPARE(topLevelTexts(a.model()), QStringList{"0100_1[road]"});
        const QStringList before = psql(m_database, "select name, version, content from \"team catalogue\".templates");

        // New and Delete must each show a box that names the role and says it may only read.
        for (const QString& refused : {QStringLiteral("New"), QStringLiteral("Delete")}) {
            SeenBox seen;
            auto handler = answerMessageBox("Close", &seen);
            command(m_a.get(), refused)->trigger();
            QVERIFY2(handler->handled(), qPrintable(refused));
            QVERIFY2(seen.text.contains("\"reader\" may only read"), qPrintable(seen.text));
        }
        {
            std::unique_ptr<testsupport::ModalHandler> box;
            SeenBox seen;
            auto dialog = chooseFile(writeOutside("rivers.xml", templateXml("Rivers", "river")),
                                     [&] { box = answerMessageBox("Close", &seen); });
            command(m_a.get(), "Import")->trigger();
            QVERIFY(box && box->handled());
            QVERIFY2(seen.text.contains("\"reader\" may only read"), qPrintable(seen.text));
        }
        {
            PanelManager manager(m_roads, m_a.get());
            manager.show();
            VTSymbolicManagerTestAccess access(&manager);
            access.onNewRootNode();
            access.modified() = true;
            // The first box asks whether to save and gets &Yes; the second is the refusal and gets
            // Close.
            BoxScript script({"&Yes", "Close"});
            QTest::mouseClick(access.okButton(), Qt::LeftButton);
            QTRY_COMPARE(script.seen.size(), 2);
            QVERIFY2(script.seen.at(1).text.contains("\"reader\" may only read"), qPrintable(script.seen.at(1).text));
            // After the refusal the manager stays open, so the user's edits are not lost.
            QVERIFY(manager.isVisible());
        }
        QCOMPARE(entryTexts(a), QStringList{"Roads"});
        // Neither the menu nor any stored row changed.
        QCOMPARE(psql(m_database, "select name, version, content from \"team catalogue\".templates"), before);
    }

    // Import into a catalogue that keeps no files stores a copy there, for
    // every colleague.
    void anImportedTemplateIsStoredInTheReceivingCatalogue()
    {
        QVERIFY(openPanels());
        // The file is named rivers.xml but holds a template named Roads, so its name clashes with
        // the stored Roads template.
        auto dialog = chooseFile(writeOutside("rivers.xml", templateXml("Roads", "river")));
        command(m_a.get(), "Import")->trigger();
        QVERIFY(dialog->handled());
        // The clash is settled by a suffix: the new entry is Roads1, and it is the one A opens,
        // with the river feature.
        QTRY_COMPARE(entryTexts(PanelAccess(m_a.get())), (QStringList{"Roads", "Roads1"}));
        QCOMPARE(topLevelTexts(PanelAccess(m_a.get()).model()), QStringList{"0100_1[river]"});
        QTRY_COMPARE(entryTexts(PanelAccess(m_b.get())), (QStringList{"Roads", "Roads1"}));
        // The row is named Roads1, while its template_name keeps the name inside the file, Roads.
        QCOMPARE(psql(m_database, "select name, template_name from \"team catalogue\".templates order by name"),
                 (QStringList{"Roads1|Roads", "roads|Roads"}));
    }

    // The row of the open template is named "roads"; a template of that name
    // imported must take a row of its own, not the open one's.
    void anImportNeverTakesOverARowWhoseNameItShares()
    {
        QVERIFY(openPanels());
        QCOMPARE(topLevelTexts(PanelAccess(m_a.get()).model()), QStringList{"0100_1[road]"});
        // The template is named "roads", the very name of the row that holds Roads.
        auto dialog = chooseFile(writeOutside("lowercase.xml", templateXml("roads", "river")));
        command(m_a.get(), "Import")->trigger();
        QVERIFY(dialog->handled());
        QTRY_COMPARE(entryTexts(PanelAccess(m_a.get())), (QStringList{"Roads", "roads"}));
        // The import takes a new row, roads1, and the existing roads row keeps its road content.
        QCOMPARE(psql(m_database, "select name, template_name from \"team catalogue\".templates order by name"),
                 (QStringList{"roads|Roads", "roads1|roads"}));
        QVERIFY(psql(m_database, "select content from \"team catalogue\".templates where name = 'roads'")
                    .join('\n').contains("\"road\""));
    }

    void aDamagedEntryIsLoggedAndTheRestLoads_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("not a template") << "<style name=\"x\"/>";
        QTest::newRow("not XML") << "road, river";
        // 300 nested features make a template deeper than the panel reads, yet it is well-formed
        // XML.
        QTest::newRow("too deep") << "<template name=\"Deep\">" + QString("<feature code=\"1\">").repeated(300)
                                         + QString("</feature>").repeated(300) + "</template>";
    }
    void aDamagedEntryIsLoggedAndTheRestLoads()
    {
        QFETCH(QString, content);
        // Values go by position; single quotes in the content are doubled as SQL literals need,
        // and the md5 is left empty.
        psql(m_database, "insert into \"team catalogue\".templates values ('broken', 'Broken', '', '"
                             + content.replace("'", "''") + "', '', 1, 'intruder', now())");
        // QTest fails the test if this warning never comes, so the skip must be logged, not only
        // silent.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("skips template \"broken\""));
        m_a = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        m_a->show();
        // The damaged row is left out and the good one, Roads, still loads.
        QTRY_COMPARE(entryTexts(PanelAccess(m_a.get())), QStringList{"Roads"});
    }

    void anUnreachableCatalogueIsLoggedAndTheOwnFolderLoads()
    {
        // A template in the panel's own folder must load whatever happens to the catalogue.
        m_folder->write("own.xml", templateXml("Own", "house"));
        QSettings settings(m_env->settingsFile(), QSettings::IniFormat);
        // Port 1 is where the test expects the connection to be refused.
        settings.setValue("PostgreSQL/connections/team/port", "1");
        settings.sync();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("catalogue team: team catalogue cannot be reached"));
        m_a = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        m_a->show();
        const PanelAccess a(m_a.get());
        QCOMPARE(entryTexts(a), QStringList{"Own"});
        // value returns null when there is no second location, so the check below fails cleanly
        // instead of crashing.
        VTCatalogueLocation* team = a.store()->locations().value(1);
        QVERIFY(team);
        QTRY_VERIFY(!team->reachable());
        // "onnection refused" matches the reason whether its first letter is capital or not.
        QVERIFY2(team->unreachableReason().contains("onnection refused"), qPrintable(team->unreachableReason()));
        QVERIFY(team->unreachableSince().isValid());
        QCOMPARE(entryTexts(a), QStringList{"Own"});

        // Reached at a reload, its templates join the menu and stay there.
        settings.setValue("PostgreSQL/connections/team/port", clusterPort());
        settings.sync();
        m_a->reloadCatalogues();
        QTRY_COMPARE(entryTexts(a), (QStringList{"Own", "Roads"}));
    }

    // A schema name that Qt's driver would send unquoted must never run as
    // SQL; the catalogue is still read, only not followed.
    void aHostileSchemaNameIsNotListenedToAndRunsNothing()
    {
        QCOMPARE(psql(m_database, "create table t (id integer)"), QStringList());
        // The schema name holds a semicolon, a statement and a quote; it must never run as SQL.
        const QString hostile = QStringLiteral("x; DROP TABLE t; --\"");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not followed live"));
        VTPgCatalogue catalogue("team", connection("postgres"), hostile);
        // Saving and listing still work under this name.
        QCOMPARE(storeNow(catalogue, catalogue.newLocator("roads"), templateXml("Roads", "road"), {"Roads", ""},
                                 QByteArray())
                     .kind,
                 VTCatalogueLocation::Outcome::Done);
        catalogue.watch();
        QTRY_VERIFY(catalogue.listed());
        const auto listed = catalogue.scan();
        QVERIFY(listed);
        QCOMPARE(listed->size(), 1);
        // to_regclass returns non-null only while table t exists, so "t" (true) shows that the
        // DROP never ran.
        QCOMPARE(psql(m_database, "select to_regclass('public.t') is not null"), QStringList{"t"});
    }

    // Read on the GUI thread, a catalogue must not wait for ever on a lock
    // or a slow server; settings that name their own bounds keep them.
    void aConnectionBoundsItsStatementsUnlessItsSettingsSayOtherwise()
    {
        {
            VTPgCatalogue catalogue("team", connection("postgres"), Schema);
            // Without options of its own, the connection bounds statements at 30s and lock waits
            // at 10s.
            QCOMPARE(settingsOf(catalogue), QStringList({"30s", "10s"}));
        }
        QMap<QString, QString> own = connection("postgres");
        own.insert("options", "-c statement_timeout=1min");
        VTPgCatalogue catalogue("team", own, Schema);
        // With statement_timeout named in the options, that 1min is kept, and lock_timeout stays
        // 0, so it is not bounded either.
        QCOMPARE(settingsOf(catalogue), QStringList({"1min", "0"}));
    }

    // Style libraries beside the templates: listed without their content,
    // fetched one at a time, saved against the version read, and every
    // other connection hears of a change.
    void styleLibrariesAreListedFetchedAndSavedWithoutLosingAnUpdate()
    {
        VTPgCatalogue maintainer("team", connection("postgres"), Schema);
        VTPgCatalogue colleague("team", connection("postgres"), Schema);
        // Only the colleague watches, so the signal it receives can only come from the
        // maintainer's save on its other connection.
        colleague.watch();
        QSignalSpy heard(&colleague, &VTPgCatalogue::styleLibrariesChanged);
        const QByteArray style = "<!DOCTYPE qgis_style>\n<qgis_style version=\"2\"><symbols/></qgis_style>\n";
        QCOMPARE(maintainer.saveStyleLibrary("Topographic", style, QByteArray()).kind,
                 VTCatalogueLocation::Outcome::Done);
        QTRY_VERIFY(heard.count() >= 1);
        // Until the colleague has listed, styleLibraries has no value, and value_or gives an empty
        // list.
        QTRY_COMPARE(colleague.styleLibraries().value_or(QList<VTPgCatalogue::StyleLibrary>()).size(), 1);

        const std::optional<QList<VTPgCatalogue::StyleLibrary>> listed = colleague.styleLibraries();
        QVERIFY(listed);
        QCOMPARE(listed->at(0).name, QString("Topographic"));
        QByteArray version;
        const VTCatalogueLocation::Outcome fetched = colleague.styleLibrary("Topographic");
        QCOMPARE(fetched.content, style);
        version = fetched.version;
        // The version in the listing equals the one fetched with the content, so a listing can
        // stand for a fetch when saving.
        QCOMPARE(version, listed->at(0).version);

        const VTCatalogueLocation::Outcome second =
            maintainer.saveStyleLibrary("Topographic", style + "<!-- 2 -->", version);
        QCOMPARE(second.kind, VTCatalogueLocation::Outcome::Done);
        // The colleague still holds the version read before the maintainer's second save, so its
        // save must be refused as Conflict.
        const VTCatalogueLocation::Outcome stale = colleague.saveStyleLibrary("Topographic", style, version);
        QCOMPARE(stale.kind, VTCatalogueLocation::Outcome::Conflict);
        QVERIFY2(stale.reason.contains("by postgres"), qPrintable(stale.reason));
        // One row, carrying the maintainer's second version: the stale save changed nothing.
        QCOMPARE(psql(m_database, "select name, version from \"team catalogue\".style_libraries"),
                 QStringList{"Topographic|" + QString::fromLatin1(second.version)});
    }

    // A catalogue of the first layout is read as it is by a role that may
    // not change it, brought to the second in place by the first role that
    // owns its tables, and only read by a panel that meets a newer one.
    void aCatalogueOfTheFirstLayoutIsMigratedByItsOwnerAndANewerOneOnlyRead()
    {
        const QString s = "\"layout one\"";
        // A catalogue of layout version 1, made by hand: 'roads' carries the md5 of its content,
        // while 'hand' has an empty md5 and a template_name, Stale, that differs from the name in
        // its content.
        QCOMPARE(psql(m_database,
                      QString("create schema %1; create table %1.catalogue_schema (version integer not null); "
                              "insert into %1.catalogue_schema values (1); create table %1.templates (name text "
                              "primary key, template_name text not null, symbol_db text not null default '', "
                              "content text not null, content_md5 text not null, version bigint not null, saved_by "
                              "text not null, saved_at timestamptz not null); create table %1.style_libraries (name "
                              "text primary key, content text not null, version bigint not null, saved_by text not "
                              "null, saved_at timestamptz not null); insert into %1.templates values ('roads', "
                              "'Roads', '', '%2', md5('%2'), 1, 'maintainer', now()), ('hand', 'Stale', '', '%3', "
                              "'', 1, 'intruder', now())")
                          .arg(s, QString(templateXml("Roads", "road")), QString(templateXml("Hand", "edit")))),
                 QStringList());
        // A failed scan gives an empty list, so the comparison fails instead of crashing.
        const auto namesOf = [](VTPgCatalogue& catalogue) {
            QStringList names;
            for (const VTCatalogueLocation::Found& found : catalogue.scan().value_or(QList<VTCatalogueLocation::Found>()))
                names << found.header.name;
            return names;
        };
        psql("postgres", "drop role if exists reader");
        QCOMPARE(psql(m_database, "create role reader login; grant usage on schema " + s
                                      + " to reader; grant select on all tables in schema " + s + " to reader"),
                 QStringList());
        {
            // The reader can list the old layout, yet the schema stays at version 1 because it may
            // not change it.
            VTPgCatalogue reader("team", connection("reader"), "layout one");
            QTRY_VERIFY(reader.listed());
            // Names come from the content, so the 'hand' row shows as Hand, not as Stale.
            QCOMPARE(namesOf(reader), (QStringList{"Hand", "Roads"}));
            QCOMPARE(psql(m_database, "select version from " + s + ".catalogue_schema"), QStringList{"1"});
        }

        // The postgres role owns the tables, so its catalogue brings the schema to version 2 in
        // place.
        VTPgCatalogue owner("team", connection("postgres"), "layout one");
        QTRY_VERIFY(owner.listed());
        QCOMPARE(owner.schemaVersion(), 2);
        QCOMPARE(psql(m_database, "select version from " + s + ".catalogue_schema"), QStringList{"2"});
        // After the migration only 'hand', the row with the empty md5, is marked header_stale.
        QCOMPARE(psql(m_database, "select name, header_stale from " + s + ".templates order by name"),
                 (QStringList{"hand|t", "roads|f"}));
        QCOMPARE(namesOf(owner), (QStringList{"Hand", "Roads"}));
        // A change by hand is caught by the trigger and named in the notice.
        QSignalSpy changed(&owner, &VTCatalogueLocation::changed);
        // The content is changed behind the catalogue's back, as a maintainer would do by hand in
        // psql.
        QCOMPARE(psql(m_database, "update " + s + ".templates set content = replace(content, 'Roads', 'Streets') "
                                  "where name = 'roads'"),
                 QStringList());
        QTRY_VERIFY(changed.count() >= 1);
        // The name shown now follows the new content, Streets, and the row is marked stale.
        QTRY_COMPARE(namesOf(owner), (QStringList{"Hand", "Streets"}));
        QCOMPARE(psql(m_database, "select header_stale from " + s + ".templates where name = 'roads'"),
                 QStringList{"t"});

        // A layout number above 2 must make catalogues read it without writing to it.
        QCOMPARE(psql(m_database, "update " + s + ".catalogue_schema set version = 3"), QStringList());
        VTPgCatalogue newer("team", connection("postgres"), "layout one");
        QTRY_VERIFY(newer.listed());
        QCOMPARE(namesOf(newer), (QStringList{"Hand", "Streets"}));
        QVERIFY2(newer.whyReadOnly().contains("newer layout"), qPrintable(newer.whyReadOnly()));
        const QStringList before = psql(m_database, "select name, version, content from " + s + ".templates");
        const VTCatalogueLocation::Outcome refused =
            storeNow(newer, newer.newLocator("roads"), templateXml("Roads", "lane"), {"Roads", ""},
                        newer.versionOf(newer.newLocator("roads")));
        // A save against the newer layout is Refused and no stored row changes.
        QCOMPARE(refused.kind, VTCatalogueLocation::Outcome::Refused);
        QCOMPARE(psql(m_database, "select name, version, content from " + s + ".templates"), before);
    }

private:
    // statement_timeout and lock_timeout as the catalogue's own connection
    // sees them.
    static QStringList settingsOf(VTPgCatalogue& catalogue)
    {
        return {catalogue.serverSetting("statement_timeout"), catalogue.serverSetting("lock_timeout")};
    }
    // A connection as the catalogue classes take it: the cluster on localhost, this test's
    // database and the given role.
    QMap<QString, QString> connection(const QString& role) const
    {
        return {{"host", "127.0.0.1"}, {"port", clusterPort()}, {"dbname", m_database}, {"user", role}};
    }
    // Writes the team connection and a one-entry list of catalogues that points to it by the name
    // "team" in Schema, allowing new templates; panels built afterwards read these settings.
    void useRole(const QString& role)
    {
        QSettings settings(m_env->settingsFile(), QSettings::IniFormat);
        settings.beginGroup("PostgreSQL/connections/team");
        settings.setValue("host", "127.0.0.1");
        settings.setValue("port", clusterPort());
        settings.setValue("database", m_database);
        settings.setValue("username", role);
        settings.endGroup();
        settings.beginWriteArray("symbolicmapping/catalogues");
        settings.setArrayIndex(0);
        settings.setValue("kind", "postgresql");
        settings.setValue("location", "team");
        settings.setValue("schema", Schema);
        settings.setValue("newTemplates", true);
        settings.endArray();
    }
    QString writeOutside(const QString& fileName, const QByteArray& content) const
    {
        // The file lives in the environment's folder, outside the template folder, as a file a
        // user imports would.
        const QString path = m_env->dir() + "/" + fileName;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }
    // Both panels shown, their catalogue listed and its template open.
    bool openPanels()
    {
        m_a = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        m_b = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        testsupport::testModel(PanelAccess(m_a.get()).model());
        testsupport::testModel(PanelAccess(m_b.get()).model());
        m_a->show();
        m_b->show();
        // qWaitFor returns false on timeout, which the callers turn into a failed check.
        return QTest::qWaitFor([this] {
            return topLevelTexts(PanelAccess(m_a.get()).model()) == QStringList{"0100_1[road]"}
                && topLevelTexts(PanelAccess(m_b.get()).model()) == QStringList{"0100_1[road]"};
        });
    }

    // QTest runs every test function on one object, so this counter keeps growing over the whole
    // run.
    int m_count = 0;
    QString m_database;
    QString m_roads;
    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<TemplateFolder> m_folder;
    std::unique_ptr<VTControlSymbolicMapping> m_a;
    std::unique_ptr<VTControlSymbolicMapping> m_b;
};

QTEST_MAIN(tst_PgCatalogue)
#include "tst_pgcatalogue.moc"
