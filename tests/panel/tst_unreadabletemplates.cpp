// A template whose stored content turned unreadable (a colleague's broken
// save, a cut copy, a hand edit) in the user's folder and in a team's
// PostgreSQL catalogue: the manager never opens on it, nothing writes over it
// unasked, and the panel keeps the tree it last read. What is stored is read
// back from the file's bytes and with psql.
#include "ManagerAccess.h"
#include "LocationCalls.h"
#include "PanelAccess.h"
#include "PgClusterAccess.h"
#include "TestSupport.h"
#include "VTPgCatalogue.h"
#include "VTSymbolicManager.h"
#include "VTTemplateXml.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace testsupport;
using pgtest::clusterPort;
using pgtest::psql;

namespace {

// One schema name serves the seed catalogue, the panel's settings and every psql query, so all
// three address the same templates table.
const QString Schema = QStringLiteral("team");

// Two top-level features, the first with one child, so the panel's top level reads
// "0100[Transport]" and "0200[Water]", which openRoads waits for.
const QByteArray roadsXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<template name="Roads" symbolDb="">
 <feature code="0100" name="Transport" type="0">
  <feature code="0100_1" name="highway" type="3"/>
 </feature>
 <feature code="0200" name="Water" type="4"/>
</template>
)";

// One top-level feature: after a confirmed replacement, both the stored content and the panel's
// tree read "0300[River]".
const QByteArray riversXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<template name="Rivers" symbolDb="">
 <feature code="0300" name="River" type="3"/>
</template>
)";

// Built from plain literals: moc's own reader loses its way in a raw string
// that holds a document type declaration.
const QByteArray externalEntityXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<!DOCTYPE template [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n"
                                     "<template name=\"Evil XXE\" symbolDb=\"\">\n"
                                     " <feature code=\"&secret;\" name=\"leak\" type=\"1\"/>\n"
                                     "</template>\n";

// "external entity" gives the document that declares an entity in its document type; any other
// kind gives the first half of roadsXml. That half is cut mid-document, so the reader meets the
// end before the closing tags.
QByteArray damaged(const QString& kind)
{
    return kind == "external entity" ? externalEntityXml : roadsXml.left(roadsXml.size() / 2);
}

// Makes an SQL string literal by doubling each single quote, so it's becomes 'it''s'.
QString sqlText(const QByteArray& text) { return "'" + QString::fromUtf8(text).replace("'", "''") + "'"; }

// Returns an empty array when the file cannot be opened, instead of failing the test.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the modal widgets that come one after another, one step each.
class ModalSteps : public QObject
{
public:
    using Step = std::function<void(QWidget*)>;
    // Polling starts in the constructor, so the object must exist before the action that opens the
    // first modal.
    explicit ModalSteps(QList<Step> steps) : m_steps(std::move(steps))
    {
        // A modal dialog runs its own event loop while trigger() waits, so the steps are applied
        // from a timer that runs inside that loop.
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(10);
    }
    // Counts each distinct modal widget handled, including any rejected because no step was left.
    int answered() const { return m_answered; }
    // Set when any handled modal is the manager itself; tests check it to show that the manager
    // never opened.
    bool managerSeen = false;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal stays active until it closes, so without m_last each poll would apply the next
        // step to the same widget. QPointer becomes null when its widget is deleted, so a later
        // widget at the same address still counts as new.
        if (!modal || !modal->isVisible() || modal == m_last.data())
            return;
        m_last = modal;
        ++m_answered;
        if (qobject_cast<VTSymbolicManager*>(modal))
            managerSeen = true;
        // Once the steps are used up, any further modal is rejected so the test cannot hang. It is
        // still counted, so an unexpected dialog shows up as a higher answered().
        if (m_steps.isEmpty()) {
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        // Steps are used in order, one per modal, as they come.
        m_steps.takeFirst()(modal);
    }
    QList<Step> m_steps;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_answered = 0;
};

// Presses the message box button whose text equals text. When seen is given, it first records the
// title, text and icon, and the loop adds every button text. Any other kind of modal is rejected.
ModalSteps::Step press(const QString& text, SeenBox* seen = nullptr)
{
    return [text, seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        if (seen)
            *seen = SeenBox{box->windowTitle(), box->text(), {}, box->icon()};
        QAbstractButton* pressed = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            if (seen)
                seen->buttons << button->text();
            if (button->text() == text)
                pressed = button;
        }
        // When no button matches, the box is rejected rather than left open, and the recorded
        // button list shows what was offered.
        pressed ? pressed->click() : box->reject();
    };
}

// Types path into the file dialog's name field, which it finds by its object name, then accepts.
// Any other kind of modal is rejected.
ModalSteps::Step chooseFile(const QString& path)
{
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    };
}

} // namespace

// Each case runs over four rows: the user's folder or a database catalogue, damaged by an external
// entity or by being cut short.
class tst_UnreadableTemplates : public QObject
{
    Q_OBJECT

private slots:
    // A fresh environment and template folder for every row. m_toldOfDamage is reset because the
    // panel's failure signal latches it.
    void init()
    {
        m_env = std::make_unique<HostEnvironment>();
        m_folder = std::make_unique<TemplateFolder>();
        m_toldOfDamage = false;
    }
    // The panel is destroyed before the folder and environment it was opened on. "with (force)"
    // ends any sessions still connected, so the drop does not wait. The last check catches a modal
    // left open by a step list.
    void cleanup()
    {
        m_panel.reset();
        m_folder.reset();
        m_env.reset();
        if (!m_database.isEmpty())
            psql("postgres", "drop database if exists " + m_database + " with (force)");
        m_database.clear();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void managementRefusesAnUnreadableTemplateAndWritesNothing_data() { locationsAndDamages(); }
    void managementRefusesAnUnreadableTemplateAndWritesNothing()
    {
        QFETCH(bool, database);
        QFETCH(QString, damage);
        // The tree is taken before the damage, so the last check shows that the panel kept it.
        openRoads(database);
        const QStringList tree = topLevelTexts(PanelAccess(m_panel.get()).model());
        damageRoads(database, damaged(damage));
        // The state is taken after the damage, so it holds the damaged bytes that nothing may
        // overwrite.
        const QByteArray stored = storedState();

        // Ok is never within reach: no manager opens, only the reason.
        SeenBox refusal;
        {
            // Scoped, so this ModalSteps and its timer are gone before the next stage and cannot
            // answer its dialogs.
            ModalSteps steps({press("Close", &refusal)});
            menuEntry("Management")->trigger();
            // QTRY_COMPARE keeps the event loop running until the box has been answered or the
            // timeout passes.
            QTRY_COMPARE(steps.answered(), 1);
            QVERIFY(!steps.managerSeen);
        }
        QCOMPARE(refusal.title, QString("Management"));
        QVERIFY2(refusal.text.contains(displayName()), qPrintable(refusal.text));
        QVERIFY2(refusal.text.contains(readerReason(damaged(damage))), qPrintable(refusal.text));
        QVERIFY2(refusal.text.contains("line"), qPrintable(refusal.text));
        // Sorted so the check does not depend on the order in which the box lays out its buttons.
        refusal.buttons.sort();
        QCOMPARE(refusal.buttons, QStringList({"Close", "Delete...", "Replace with a file..."}));
        QCOMPARE(storedState(), stored);

        // Deleting it is a question that names it and why; Cancel keeps it.
        SeenBox question;
        // Two modals in a row: Delete... on the refusal, then Cancel on the question that follows.
        ModalSteps deleting({press("Delete..."), press("Cancel", &question)});
        menuEntry("Management")->trigger();
        QTRY_COMPARE(deleting.answered(), 2);
        QVERIFY(!deleting.managerSeen);
        QVERIFY2(question.text.contains(displayName()), qPrintable(question.text));
        QVERIFY2(question.text.contains(readerReason(damaged(damage))), qPrintable(question.text));
        QVERIFY2(question.text.contains("Are you sure to delete it?"), qPrintable(question.text));
        QCOMPARE(storedState(), stored);

        // The panel went on showing what it read last (and told its host why).
        QCOMPARE(topLevelTexts(PanelAccess(m_panel.get()).model()), tree);
    }

    void anUnreadableTemplateIsReplacedOnlyByAConfirmedFile_data() { locationsAndDamages(); }
    void anUnreadableTemplateIsReplacedOnlyByAConfirmedFile()
    {
        QFETCH(bool, database);
        QFETCH(QString, damage);
        openRoads(database);
        damageRoads(database, damaged(damage));
        const QByteArray stored = storedState();
        // The replacement file is written outside the template folder.
        QTemporaryDir elsewhere;
        const QString rivers = elsewhere.filePath("rivers.xml");
        QFile file(rivers);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(riversXml) == riversXml.size());
        file.close();

        SeenBox confirmation;
        {
            // Three modals in turn: the refusal, the file dialog, and the confirmation, which is
            // cancelled.
            ModalSteps cancelled({press("Replace with a file..."), chooseFile(rivers), press("Cancel", &confirmation)});
            menuEntry("Management")->trigger();
            QTRY_COMPARE(cancelled.answered(), 3);
        }
        QVERIFY2(confirmation.text.contains(displayName()), qPrintable(confirmation.text));
        // The confirmation names the incoming template by the name inside the file, in quotes.
        QVERIFY2(confirmation.text.contains("\"Rivers\""), qPrintable(confirmation.text));
        QCOMPARE(storedState(), stored);

        // The same path as above, but this time the confirmation is accepted.
        ModalSteps replaced({press("Replace with a file..."), chooseFile(rivers), press("Replace")});
        menuEntry("Management")->trigger();
        QTRY_COMPARE(replaced.answered(), 3);
        QStandardItemModel reread;
        // The stored bytes are read back on their own, without the panel, and must parse as
        // Rivers.
        QCOMPARE(readTemplateData(&reread, storedContent(), false, {}).name, QString("Rivers"));
        QCOMPARE(topLevelTexts(&reread), QStringList({"0300[River]"}));
        // QTRY because the panel takes in the stored change some time after the dialog closes.
        QTRY_COMPARE(topLevelTexts(PanelAccess(m_panel.get()).model()), QStringList({"0300[River]"}));
    }

private:
    // Rows are named like "database, cut short".
    void locationsAndDamages()
    {
        QTest::addColumn<bool>("database");
        QTest::addColumn<QString>("damage");
        for (const bool database : {false, true}) {
            for (const char* damage : {"external entity", "cut short"})
                QTest::addRow("%s, %s", database ? "database" : "folder", damage) << database << QString(damage);
        }
    }

    // The panel with Roads open in its tree, from the user's folder or from
    // a team's catalogue in a database of this test's own.
    void openRoads(bool database)
    {
        if (database) {
            QVERIFY2(!clusterPort().isEmpty(), "no PostgreSQL cluster: run the test through ctest");
            // m_count lives as long as the test object, so each call gets a new database name, for
            // example unreadable_1, then unreadable_2.
            m_database = QStringLiteral("unreadable_%1").arg(++m_count);
            QCOMPARE(psql("postgres", "create database " + m_database), QStringList());
            const QMap<QString, QString> options{
                {"host", "127.0.0.1"}, {"port", clusterPort()}, {"dbname", m_database}, {"user", "postgres"}};
            // The seed catalogue stores Roads directly, before the panel exists, so the panel
            // finds it when it lists the catalogue.
            VTPgCatalogue seed("team", options, Schema);
            m_locator = seed.newLocator("roads");
            QCOMPARE(storeNow(seed, m_locator, roadsXml, {"Roads", ""}, QByteArray()).kind,
                     VTCatalogueLocation::Outcome::Done);
            // The settings must be written before the panel below is constructed.
            useCatalogue();
        } else {
            m_locator = m_folder->write("roads.xml", roadsXml);
        }
        // In the folder case this leaves m_database empty, so storedContent, storedState and
        // cleanup take the file branch.
        m_database = database ? m_database : QString();
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        // The failure latches: once TemplateNotOpened arrives, m_toldOfDamage stays true.
        // damageRoads waits for it.
        connect(m_panel.get(), &VTControlSymbolicMapping::failed, this,
                [this](VTControlSymbolicMapping::Failure failure) {
                    m_toldOfDamage = m_toldOfDamage || failure == VTControlSymbolicMapping::Failure::TemplateNotOpened;
                });
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        const PanelAccess panel(m_panel.get());
        // A database's catalogue is listed once the panel shows.
        QTRY_COMPARE(panel.store()->checkedLocator(), m_locator);
        // Waits until the panel has read Roads, so later steps start from a known tree.
        QTRY_COMPARE(topLevelTexts(panel.model()), QStringList({"0100[Transport]", "0200[Water]"}));
    }

    // Writes a PostgreSQL connection named "team" and a catalogue list whose single entry refers
    // to it by location and schema.
    void useCatalogue()
    {
        QSettings settings(m_env->settingsFile(), QSettings::IniFormat);
        settings.beginGroup("PostgreSQL/connections/team");
        settings.setValue("host", "127.0.0.1");
        settings.setValue("port", clusterPort());
        settings.setValue("database", m_database);
        settings.setValue("username", "postgres");
        settings.endGroup();
        settings.beginWriteArray("symbolicmapping/catalogues");
        settings.setArrayIndex(0);
        settings.setValue("kind", "postgresql");
        settings.setValue("location", "team");
        settings.setValue("schema", Schema);
        settings.endArray();
    }

    // As a colleague's broken save or a hand edit leaves it: the listing's
    // header still says Roads.
    void damageRoads(bool database, const QByteArray& content)
    {
        // The update covers every row, and the seed stored only Roads. The checksum is computed in
        // SQL from the same literal, so it matches the new content.
        if (database) {
            const QString text = sqlText(content);
            QCOMPARE(psql(m_database, "update " + Schema + ".templates set content = " + text
                                          + ", content_md5 = md5(" + text + "), version = version + 1000"),
                     QStringList());
        } else {
            // Truncated and overwritten in place, so the locator still points to the same file.
            QFile file(m_locator);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(content), qint64(content.size()));
        }
        // The panel hears of the change and fails to read it.
        QTRY_VERIFY(m_toldOfDamage);
    }

    QByteArray storedContent() const
    {
        if (m_database.isEmpty())
            return fileBytes(m_locator);
        // Rejoins the lines psql returns and adds the final newline, as riversXml ends with one.
        return psql(m_database, "select content from " + Schema + ".templates").join('\n').toUtf8() + '\n';
    }

    // Everything a save would change: the content, and in a database also
    // its version and who saved it.
    QByteArray storedState() const
    {
        if (m_database.isEmpty())
            return fileBytes(m_locator);
        // Version and saved_by are included, so a rewrite that stored identical content would
        // still change this value.
        return psql(m_database, "select md5(content), version, saved_by from " + Schema + ".templates")
            .join('\n')
            .toUtf8();
    }

    // The name the store shows for the template; the refusal and the question must both contain
    // it.
    QString displayName() const { return PanelAccess(m_panel.get()).store()->displayName(m_locator); }

    // The expected reason comes from the same reader run on the same damaged bytes, so the tests
    // do not hard-code message text.
    static QString readerReason(const QByteArray& content)
    {
        QStandardItemModel model;
        TemplateReadError error;
        readTemplateData(&model, content, false, {}, &error);
        return error.toUserText();
    }

    QAction* menuEntry(const QString& text) const
    {
        for (QAction* action : PanelAccess(m_panel.get()).templateMenu()->actions()) {
            if (action->text() == text)
                return action;
        }
        // Returns null when no entry in the template menu has that text.
        return nullptr;
    }

    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<TemplateFolder> m_folder;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
    QString m_database;
    // A file path for the folder case, or the catalogue locator that newLocator returned.
    QString m_locator;
    // The number of databases created so far, used to build unique names.
    int m_count = 0;
    bool m_toldOfDamage = false;
};

QTEST_MAIN(tst_UnreadableTemplates)
#include "tst_unreadabletemplates.moc"
