/*
 * Tests the template manager dialog's save, new, import and export flows against template files
 * written into a template folder, with a panel that shows the open template. Each test writes XML
 * templates, opens a manager over one of them, and drives its buttons and actions by object name.
 * The message boxes and file dialogs these open block in nested event loops, so a ModalScript
 * answering them in order is always built before the click or trigger that opens them. Afterwards
 * the tests compare file bytes on disk, the manager's path, name, tree and modified flag, and the
 * panel's menu group and its name and info maps. init gives every test the same folder, two
 * templates and a panel showing Alpha, and cleanup fails any test that leaves a window shown.
 */
#include "ManagerAccess.h"
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTControlSymbolicMapping.h"
#include "VTSymbolicFeature.h"
#include "VTSymbolicManager.h"
#include "VTTemplateXml.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// Writes one feature per name, with codes numbered from 1 in list order. For example {"road",
// "river"} yields 0100_1 and 0100_2, which the tests see as "0100_1[road]" and "0100_2[river]".
// Names go in as UTF-8 without escaping, so callers pass names free of quotes and ampersands.
QByteArray templateXml(const QString& name, const QString& symbolDb, const QStringList& featureNames)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template name=\"" + name.toUtf8()
                     + "\" symbolDb=\"" + symbolDb.toUtf8() + "\">\n";
    int number = 1;
    for (const QString& featureName : featureNames) {
        // The number is post-incremented, so the first feature gets 1 and an empty list writes a
        // template with no features.
        xml += "  <feature code=\"0100_" + QByteArray::number(number++) + "\" name=\"" + featureName.toUtf8()
               + "\" type=\"1\" datasetName=\"\" renderField=\"\"><fields/></feature>\n";
    }
    return xml + "</template>\n";
}

// Returns the whole file, or an empty array when the file cannot be opened, for example after
// makeUnwritable has put a directory at the path. Comparing against an earlier result therefore
// catches any write.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the modal widgets that appear one after another, one step each, in
// order; a widget already answered is never answered twice.
class ModalScript
{
public:
    using Step = std::function<void(QWidget*)>;

    // Polling starts at once and keeps running inside a modal's nested event loop, which is why
    // the script must exist before the call that opens the first modal.
    explicit ModalScript(QList<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    // Counts every new modal seen, including extra ones that were escaped for lack of a step, so
    // comparing it to the expected number of prompts catches unexpected ones.
    int answered() const { return m_answered; }

private:
    void poll()
    {
        // 1000 ticks at 10 ms is about ten seconds, after which the script stops, so a leftover
        // script cannot answer modals of later steps.
        if (++m_ticks > 1000) {
            m_timer.stop();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        // A modal that stays open across ticks is answered only once. Because m_last is a QPointer
        // it becomes null when its widget is destroyed, so a new widget later placed at the same
        // address still counts as new.
        if (!modal || !modal->isVisible() || modal == m_last.data())
            return;
        m_last = modal;
        ++m_answered;
        if (m_steps.isEmpty()) {
            // Unexpected: close it so the test fails instead of hanging.
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        // takeFirst consumes each step exactly once and in the order given.
        m_steps.takeFirst()(modal);
    }

    QList<Step> m_steps;
    QTimer m_timer;
    // Last modal answered; it clears itself when that widget is destroyed.
    QPointer<QWidget> m_last;
    int m_answered = 0;
    int m_ticks = 0;
};

// Builds a step that records the box in seen when one is given, then clicks the button whose text
// matches exactly. If the text matches nothing, or the modal is not a message box, the step
// presses Escape, so the wrong answer shows up in the assertions instead of hanging the test.
ModalScript::Step pressButton(const QString& text, SeenBox* seen = nullptr)
{
    return [text, seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        if (seen) {
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            // Cleared first so a SeenBox reused by later boxes holds only the last box's buttons.
            seen->buttons.clear();
            for (QAbstractButton* button : box->buttons())
                seen->buttons << button->text();
        }
        for (QAbstractButton* button : box->buttons()) {
            // Text is compared as shown, mnemonic included, so standard buttons are named as
            // "&Yes" and "&No".
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        QTest::keyClick(modal, Qt::Key_Escape);
    };
}

// Records what chooseFile found. seen is set only when the modal really was a QFileDialog, and
// directory holds the absolute path the dialog opened in.
struct SeenFileDialog
{
    bool seen = false;
    QString title;
    QString directory;
    // True only when the dialog runs as Qt's own widget and its name field was found; only then
    // can a step type into it.
    bool nonNative = false;
};

// Types the path into the file dialog's name field and accepts, as a user
// would; an empty path cancels.
ModalScript::Step chooseFile(const QString& path, SeenFileDialog* seen = nullptr)
{
    return [path, seen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // "fileNameEdit" is the name field of Qt's widget-based file dialog. A native dialog has
        // no such child, so edit stays null and the step escapes.
        auto* edit = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (seen && dialog) {
            seen->seen = true;
            seen->title = dialog->windowTitle();
            seen->directory = dialog->directory().absolutePath();
            seen->nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog) && edit;
        }
        // An empty path rejects the dialog through Escape, which is how the import test cancels.
        if (!edit || path.isEmpty()) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        edit->setText(path);
        // Invoked directly, so the dialog is accepted and closed before this step returns, which
        // suits a file that does not exist yet.
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

// Like chooseFile, for a file that exists: the dialog's question whether to
// replace it comes from within its accept, so accept runs only after this
// step, and the script's next step answers the question.
ModalScript::Step chooseExistingFile(const QString& path)
{
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* edit = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!edit) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        edit->setText(path);
        // A direct call would open the replace question while poll is still on the stack, inside
        // this very step.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
}

} // namespace

// Each private slot runs as one test, with init before it and cleanup after it. A slot ending in
// _data supplies rows, and Qt Test runs the slot of the same name once per row.
class tst_TemplateFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void okWithoutEditsClosesWithoutPrompt();
    void okAfterRenameSavesAndRenamesTheOpenTemplate();
    void okAnsweredNoClosesWithoutWriting();
    void savingATemplateEmptiedOfItsClassesAsksFirst();
    void savingRefusesAnEmptyOrBlankName_data();
    void savingRefusesAnEmptyOrBlankName();
    void savingUnderATakenNameKeepsTheMenuEntry();
    void savingATemplateNotOpenInThePanelLeavesThePanelTreeAlone();
    void cancelAfterEditsClosesWithoutPromptAndKeepsTheFile();
    void newTemplateNumbersAfterExistingNewTemplates_data();
    void newTemplateNumbersAfterExistingNewTemplates();
    void newTemplateAsksToSaveTheEditsFirst();
    void newTemplateWithoutFolderChangesNothing();
    void importReadsTheChosenFileWhereItLies();
    void editsTypedAfterImportAreSavedIntoTheImportedFile();
    void importClearsModifiedEvenWhenTheDialogIsCancelled();
    void importOfANonTemplateKeepsEverything();
    void exportAppendsXmlUnlessTheNameEndsWithIt_data();
    void exportAppendsXmlUnlessTheNameEndsWithIt();
    void exportWithAnEmptyNameWarnsAndWritesNothing();
    void savingAfterAnExportWritesTheExportedFile();
    void failedExportWarnsAndKeepsPathAndModified();
    void failedSaveOnOkKeepsTheDialogAndThePanel();
    void failedSaveBeforeNewOrImportKeepsTheEdits_data();
    void failedSaveBeforeNewOrImportKeepsTheEdits();
    void savingOverAFileChangedSinceOpeningIsRefusedAndKeepsTheEdits();
    void reloadAfterARefusalShowsTheFileAsItIsNow();
    void saveAsAfterARefusalWritesTheEditsElsewhere();
    void exportOverTheChangedFileIsRefused();

private:
    // Creates a manager for the panel and returns it; tests keep the pointer in m_manager.
    VTSymbolicManager* openManager(const QString& path);
    void click(const char* buttonName);
    void trigger(const char* actionName);
    QLineEdit* nameEdit() const;
    QStandardItemModel* managerModel() const;
    QStringList folderFiles() const;
    QSettings settings() const;
    void makeUnwritable(const QString& path) const;

    // Owned here and released in cleanup, after the panel, so the files and environment outlive
    // every widget that reads them.
    std::unique_ptr<TemplateFolder> m_folder;
    std::unique_ptr<HostEnvironment> m_environment;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
    // Not deleted here; cleanup only drops the pointer after the panel is reset.
    VTSymbolicManager* m_manager = nullptr;
    QString m_alphaPath;
    QString m_betaPath;
};

// The two templates are written before the panel is built, and the checks below show the panel
// picking Alpha and its two features from them. Every test starts from that state.
void tst_TemplateFiles::init()
{
    m_folder = std::make_unique<TemplateFolder>();
    m_environment = std::make_unique<HostEnvironment>();
    m_alphaPath = m_folder->write("a.xml", templateXml("Alpha", "DbA", {"road", "river"}));
    m_betaPath = m_folder->write("b.xml", templateXml("Beta", "DbB", {"house", "wall", "tree"}));
    m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
    m_panel->show();

    PanelAccess panel(m_panel.get());
    testModel(panel.model());
    QVERIFY(panel.templateGroup());
    QVERIFY(panel.templateGroup()->checkedAction());
    QCOMPARE(panel.templateGroup()->checkedAction()->text(), QString("Alpha"));
    QCOMPARE(topLevelTexts(panel.model()), QStringList({"0100_1[road]", "0100_2[river]"}));
}

void tst_TemplateFiles::cleanup()
{
    // The panel goes first, and then every top-level widget must be hidden. A modal left open by a
    // script that did not match, or a window still shown, fails the test with its object name as
    // the message. Environment and folder are removed last.
    m_panel.reset();
    m_manager = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
    m_environment.reset();
    m_folder.reset();
}

VTSymbolicManager* tst_TemplateFiles::openManager(const QString& path)
{
    // show() rather than exec() keeps the dialog non-modal, so the test can go on driving it.
    m_manager = new PanelManager(path, m_panel.get());
    testModel(VTSymbolicManagerTestAccess(m_manager).model());
    m_manager->show();
    return m_manager;
}

void tst_TemplateFiles::click(const char* buttonName)
{
    // A missing name fails through QVERIFY2, which returns only from this helper; the calling test
    // goes on but is already marked failed.
    auto* button = m_manager->findChild<QPushButton*>(QString::fromLatin1(buttonName));
    QVERIFY2(button, buttonName);
    QTest::mouseClick(button, Qt::LeftButton);
}

void tst_TemplateFiles::trigger(const char* actionName)
{
    auto* action = m_manager->findChild<QAction*>(QString::fromLatin1(actionName));
    QVERIFY2(action, actionName);
    // trigger() runs the action's handlers at once, with no menu or toolbar needed; any modal it
    // opens runs inside this call.
    action->trigger();
}

QLineEdit* tst_TemplateFiles::nameEdit() const
{
    // The line edit holding the template name.
    return m_manager->findChild<QLineEdit*>("lineEdit");
}

QStandardItemModel* tst_TemplateFiles::managerModel() const
{
    // Depends on a child named "treeView" whose model is a QStandardItemModel; with any other
    // model the cast yields null.
    return qobject_cast<QStandardItemModel*>(m_manager->findChild<QTreeView*>("treeView")->model());
}

QStringList tst_TemplateFiles::folderFiles() const
{
    // Files only, sorted by name, so comparing a before list with an after list reveals any file
    // the manager created.
    return QDir(TemplateFolder::path()).entryList(QDir::Files, QDir::Name);
}

QSettings tst_TemplateFiles::settings() const
{
    // Returns a fresh QSettings on the environment's INI file. A temporary such as
    // settings().setValue(...) writes the value to the file when it is destroyed at the end of
    // that statement, so the manager reads it when it opens its dialogs.
    return QSettings(m_environment->settingsFile(), QSettings::IniFormat);
}

// A directory in the file's place: no writer can replace it, not even root's.
void tst_TemplateFiles::makeUnwritable(const QString& path) const
{
    // After this, contentOf on the path returns an empty array, and saving to the path fails.
    QFile::remove(path);
    QDir().mkpath(path);
}

void tst_TemplateFiles::okWithoutEditsClosesWithoutPrompt()
{
    openManager(m_alphaPath);
    const QByteArray before = contentOf(m_alphaPath);
    // An empty script escapes any modal and counts it, so answered() staying 0 proves that no
    // prompt appeared.
    ModalScript script({});
    click("pushButton_ok");
    QCOMPARE(script.answered(), 0);
    QVERIFY(!m_manager->isVisible());
    QCOMPARE(m_manager->result(), int(QDialog::Accepted));
    QCOMPARE(contentOf(m_alphaPath), before);
}

void tst_TemplateFiles::okAfterRenameSavesAndRenamesTheOpenTemplate()
{
    openManager(m_alphaPath);
    nameEdit()->clear();
    QTest::keyClicks(nameEdit(), "Roads");
    // Adds a third top-level feature, which the reread file shows as 0100_3[new_feature].
    trigger("actionNew_root_node");

    SeenBox seen;
    ModalScript script({pressButton("&Yes", &seen)});
    click("pushButton_ok");
    QCOMPARE(script.answered(), 1);
    QCOMPARE(seen.title, QString("Save template"));
    QCOMPARE(seen.text, QString("Whether the current template needs to be saved"));
    QCOMPARE(seen.buttons.size(), 2);
    QCOMPARE(m_manager->result(), int(QDialog::Accepted));
    QVERIFY(!m_manager->isVisible());

    PanelAccess panel(m_panel.get());
    QStandardItemModel reread;
    // Reads the file as written on disk, independent of what the manager or the panel hold.
    const TemplateInfo info = readTemplateFile(&reread, m_alphaPath, false, {});
    QCOMPARE(info.name, QString("Roads"));
    QCOMPARE(info.symbolDb, QString("DbA"));
    const QStringList saved({"0100_1[road]", "0100_2[river]", "0100_3[new_feature]"});
    QCOMPARE(topLevelTexts(&reread), saved);

    QCOMPARE(topLevelTexts(panel.model()), saved);
    QAction* checked = panel.templateGroup()->checkedAction();
    QCOMPARE(checked->text(), QString("Roads"));
    QCOMPARE(checked->objectName(), QString("Roads"));
    // The panel's menu entry and its name-to-path map take the new name, while templateInfos stays
    // keyed by the unchanged path.
    QVERIFY(!panel.templateFiles().contains("Alpha"));
    QCOMPARE(panel.templateFiles().value("Roads"), m_alphaPath);
    QCOMPARE(panel.templateInfos().value(m_alphaPath).name, QString("Roads"));
    QCOMPARE(panel.templateInfos().value(m_alphaPath).symbolDb, QString("DbA"));
    // Saving leaves the modified flag alone.
    QVERIFY(VTSymbolicManagerTestAccess(m_manager).modified());
}

void tst_TemplateFiles::okAnsweredNoClosesWithoutWriting()
{
    openManager(m_alphaPath);
    const QByteArray before = contentOf(m_alphaPath);
    trigger("actionNew_root_node");

    // Answering No still closes the dialog as accepted, with the file left byte for byte as it
    // was.
    ModalScript script({pressButton("&No")});
    click("pushButton_ok");
    QCOMPARE(script.answered(), 1);
    QCOMPARE(m_manager->result(), int(QDialog::Accepted));
    QCOMPARE(contentOf(m_alphaPath), before);
    QCOMPARE(PanelAccess(m_panel.get()).templateGroup()->checkedAction()->text(),
             QString("Alpha"));
}

// A tree emptied node by node reaches the file only when the user says so,
// told how many classes would be gone; emptying stays possible.
void tst_TemplateFiles::savingATemplateEmptiedOfItsClassesAsksFirst()
{
    openManager(m_betaPath);
    const QByteArray before = contentOf(m_betaPath);
    VTSymbolicManagerTestAccess manage(m_manager);
    // Beta has three features, so this loop deletes three times. Each deletion asks for
    // confirmation, which needs a fresh one-step script, and QTRY_COMPARE waits for the answer.
    while (managerModel()->rowCount() > 0) {
        manage.select(manage.node({0}));
        ModalScript confirm({pressButton("Delete")});
        trigger("actionDelete_node");
        QTRY_COMPARE(confirm.answered(), 1);
    }

    SeenBox asked;
    {
        // The first box is the save prompt and the second is the warning about the emptied
        // template, cancelled here. The braces destroy this script, and stop its timer, before the
        // next script starts polling.
        ModalScript keep({pressButton("&Yes"), pressButton("Cancel", &asked)});
        click("pushButton_ok");
        QTRY_COMPARE(keep.answered(), 2);
    }
    // Three is the number of features Beta had when the manager opened it, although the tree now
    // holds none.
    QVERIFY2(asked.text.contains("the classes it holds now (3) would be gone"), qPrintable(asked.text));
    QVERIFY2(asked.text.contains(QDir::toNativeSeparators(m_betaPath)), qPrintable(asked.text));
    asked.buttons.sort();
    QCOMPARE(asked.buttons, QStringList({"Cancel", "Save empty template"}));
    QVERIFY(m_manager->isVisible());
    QCOMPARE(contentOf(m_betaPath), before);

    // The same path with the other button writes the empty tree and closes the dialog.
    ModalScript empty({pressButton("&Yes"), pressButton("Save empty template")});
    click("pushButton_ok");
    QTRY_COMPARE(empty.answered(), 2);
    QVERIFY(!m_manager->isVisible());
    QStandardItemModel reread;
    // The name stays Beta and no feature rows remain in the file.
    QCOMPARE(readTemplateFile(&reread, m_betaPath, false, {}).name, QString("Beta"));
    QCOMPARE(reread.rowCount(), 0);
}

void tst_TemplateFiles::savingRefusesAnEmptyOrBlankName_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");

    // Each command gives its prompt's title; blank means whitespace only, tabs included.
    QTest::newRow("ok, empty") << "pushButton_ok" << "Save template" << "";
    QTest::newRow("ok, blank") << "pushButton_ok" << "Save template" << " \t ";
    QTest::newRow("new, empty") << "actionNew_template" << "New template" << "";
    QTest::newRow("new, blank") << "actionNew_template" << "New template" << "  ";
    QTest::newRow("import, empty") << "actionImport_template" << "Import template" << "";
    QTest::newRow("import, blank") << "actionImport_template" << "Import template" << "  ";
}

void tst_TemplateFiles::savingRefusesAnEmptyOrBlankName()
{
    QFETCH(QString, command);
    QFETCH(QString, title);
    QFETCH(QString, name);

    openManager(m_alphaPath);
    const QByteArray before = contentOf(m_alphaPath);
    nameEdit()->setText(name);
    trigger("actionNew_root_node");

    // A third modal widget would be a file dialog of an import that went on.
    SeenBox seen;
    // The save prompt is answered Yes and the warning is closed. A command that went on after the
    // warning would open a third modal, and answered() would then read 3.
    ModalScript script({pressButton("&Yes"), pressButton("Close", &seen)});
    if (command.startsWith("pushButton_"))
        click(command.toLatin1().constData());
    else
        trigger(command.toLatin1().constData());
    QCOMPARE(script.answered(), 2);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, QString("The template name cannot be empty!"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.buttons, QStringList({"Close"}));

    QCOMPARE(contentOf(m_alphaPath), before);
    QVERIFY(m_manager->isVisible());
    VTSymbolicManagerTestAccess access(m_manager);
    // A refused save changes nothing: the edits, the name as typed, the path and the panel's info
    // all stay as they were.
    QVERIFY(access.modified());
    QCOMPARE(access.templatePath(), m_alphaPath);
    QCOMPARE(nameEdit()->text(), name);
    QCOMPARE(topLevelTexts(managerModel()),
             QStringList({"0100_1[road]", "0100_2[river]", "0100_3[new_feature]"}));
    QCOMPARE(PanelAccess(m_panel.get()).templateInfos().value(m_alphaPath).name,
             QString("Alpha"));

    // Closes the dialog so that cleanup finds no shown window.
    click("pushButton_cancel");
}

void tst_TemplateFiles::savingUnderATakenNameKeepsTheMenuEntry()
{
    openManager(m_alphaPath);
    // Beta is already taken by b.xml. The file is still written under that name, but the menu
    // entry and the name map keep Alpha for a.xml and Beta for b.xml.
    nameEdit()->setText("Beta");

    ModalScript script({pressButton("&Yes")});
    click("pushButton_ok");
    QCOMPARE(script.answered(), 1);

    PanelAccess panel(m_panel.get());
    QCOMPARE(panel.templateGroup()->checkedAction()->text(), QString("Alpha"));
    QCOMPARE(panel.templateFiles().value("Alpha"), m_alphaPath);
    QCOMPARE(panel.templateFiles().value("Beta"), m_betaPath);
    QCOMPARE(panel.templateInfos().value(m_alphaPath).name, QString("Beta"));
}

void tst_TemplateFiles::savingATemplateNotOpenInThePanelLeavesThePanelTreeAlone()
{
    openManager(m_betaPath);
    nameEdit()->setText("Buildings");
    trigger("actionNew_root_node");

    ModalScript script({pressButton("&Yes")});
    click("pushButton_ok");
    QCOMPARE(script.answered(), 1);

    PanelAccess panel(m_panel.get());
    QStandardItemModel reread;
    // Four rows are Beta's three features plus the new one. The panel keeps showing Alpha's tree;
    // for Beta only its info entry takes the new name.
    QCOMPARE(readTemplateFile(&reread, m_betaPath, false, {}).name, QString("Buildings"));
    QCOMPARE(reread.rowCount(), 4);
    QCOMPARE(topLevelTexts(panel.model()), QStringList({"0100_1[road]", "0100_2[river]"}));
    QCOMPARE(panel.templateGroup()->checkedAction()->text(), QString("Alpha"));
    QCOMPARE(panel.templateFiles().value("Beta"), m_betaPath);
    QCOMPARE(panel.templateInfos().value(m_betaPath).name, QString("Buildings"));
}

void tst_TemplateFiles::cancelAfterEditsClosesWithoutPromptAndKeepsTheFile()
{
    openManager(m_alphaPath);
    const QByteArray before = contentOf(m_alphaPath);
    nameEdit()->setText("Changed");
    trigger("actionNew_root_node");

    // Cancel discards the edits without any prompt, so the empty script must stay unanswered.
    ModalScript script({});
    click("pushButton_cancel");
    QCOMPARE(script.answered(), 0);
    QVERIFY(!m_manager->isVisible());
    QCOMPARE(m_manager->result(), int(QDialog::Rejected));
    QCOMPARE(contentOf(m_alphaPath), before);
    QCOMPARE(topLevelTexts(PanelAccess(m_panel.get()).model()),
             QStringList({"0100_1[road]", "0100_2[river]"}));
}

void tst_TemplateFiles::newTemplateNumbersAfterExistingNewTemplates_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");

    // The new name takes the number one past the highest new_templateN file whose suffix matches
    // .xml in any case and whose prefix matches exactly. For example files 1 and 3 give 4, not 2;
    // a .txt file, a capitalised prefix or only 0 give 1.
    QTest::newRow("none") << QStringList() << "new_template1";
    QTest::newRow("1 and 3") << QStringList{"new_template1.xml", "new_template3.xml"} << "new_template4";
    QTest::newRow("capital suffix counts") << QStringList{"new_template2.XML"} << "new_template3";
    QTest::newRow("other suffix ignored") << QStringList{"new_template5.txt"} << "new_template1";
    QTest::newRow("name match is case-sensitive") << QStringList{"New_Template9.xml"} << "new_template1";
    QTest::newRow("zero") << QStringList{"new_template0.xml"} << "new_template1";
}

void tst_TemplateFiles::newTemplateNumbersAfterExistingNewTemplates()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);

    for (const QString& file : files)
        m_folder->write(file, templateXml("x" + file, QString(), {}));
    const QStringList before = folderFiles();
    openManager(m_alphaPath);

    ModalScript script({});
    // Nothing was edited, so no save prompt may appear.
    trigger("actionNew_template");
    QCOMPARE(script.answered(), 0);

    VTSymbolicManagerTestAccess access(m_manager);
    QCOMPARE(nameEdit()->text(), expected);
    // The path points into the template folder, yet the final check shows no file written there.
    QCOMPARE(access.templatePath(), TemplateFolder::path() + "/" + expected + ".xml");
    QVERIFY(access.symbolDb().isEmpty());
    QVERIFY(access.modified());
    // A new template starts with one feature, and that feature is the current node.
    QCOMPARE(topLevelTexts(managerModel()), QStringList({"0100_1[new_feature]"}));
    QCOMPARE(m_manager->getTreeView()->currentIndex(), managerModel()->index(0, 0));
    // Nothing reaches the disk until the template is saved.
    QCOMPARE(folderFiles(), before);
}

void tst_TemplateFiles::newTemplateAsksToSaveTheEditsFirst()
{
    openManager(m_alphaPath);
    // Changing only the name counts as an edit, so New asks first, and Yes writes the rename into
    // a.xml before the new template replaces it.
    nameEdit()->setText("Roads");

    SeenBox seen;
    ModalScript script({pressButton("&Yes", &seen)});
    trigger("actionNew_template");
    QCOMPARE(script.answered(), 1);
    QCOMPARE(seen.title, QString("New template"));
    QCOMPARE(seen.text, QString("Whether the current template needs to be saved"));
    QStandardItemModel reread;
    QCOMPARE(readTemplateFile(&reread, m_alphaPath, false, {}).name,
             QString("Roads"));
    QCOMPARE(nameEdit()->text(), QString("new_template1"));
}

void tst_TemplateFiles::newTemplateWithoutFolderChangesNothing()
{
    openManager(m_alphaPath);
    // With the folder gone, New leaves the name, path, symbol database and tree as they were. No
    // script runs here, so any modal opened would wait unanswered.
    QDir(TemplateFolder::path()).removeRecursively();

    trigger("actionNew_template");
    VTSymbolicManagerTestAccess access(m_manager);
    QCOMPARE(nameEdit()->text(), QString("Alpha"));
    QCOMPARE(access.templatePath(), m_alphaPath);
    QCOMPARE(access.symbolDb(), QString("DbA"));
    QCOMPARE(topLevelTexts(managerModel()), QStringList({"0100_1[road]", "0100_2[river]"}));
}

void tst_TemplateFiles::importReadsTheChosenFileWhereItLies()
{
    // The imported file lies outside the template folder. The stored last-open path makes the
    // import dialog start in that folder, as seen.directory confirms.
    const QString elsewhere = m_environment->dir() + "/elsewhere";
    QDir().mkpath(elsewhere);
    const QString gammaPath = elsewhere + "/c.xml";
    {
        QFile file(gammaPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(templateXml("Gamma", "DbC", {"lake", "pond"}));
    }
    settings().setValue("history/lastOpenTemplatePath", elsewhere);
    const QStringList before = folderFiles();
    openManager(m_alphaPath);

    SeenFileDialog seen;
    // No edits were made, so the file dialog is the only modal.
    ModalScript script({chooseFile(gammaPath, &seen)});
    trigger("actionImport_template");
    QCOMPARE(script.answered(), 1);
    QVERIFY(seen.seen);
    QVERIFY(seen.nonNative);
    QCOMPARE(seen.title, QString("Import template"));
    QCOMPARE(seen.directory, elsewhere);

    VTSymbolicManagerTestAccess access(m_manager);
    QCOMPARE(nameEdit()->text(), QString("Gamma"));
    QCOMPARE(access.templatePath(), gammaPath);
    QCOMPARE(access.symbolDb(), QString("DbC"));
    QCOMPARE(topLevelTexts(managerModel()), QStringList({"0100_1[lake]", "0100_2[pond]"}));
    QVERIFY(managerModel()->item(0)->isCheckable());
    // The first node is current and its settings show.
    QCOMPARE(m_manager->getTreeView()->currentIndex(), managerModel()->index(0, 0));
    // Column 1 of the feature table's first row shows the current node's name.
    QCOMPARE(m_manager->findChild<QTableWidget*>("tableWidget_feature")->item(0, 1)->text(), QString("lake"));
    // The file is neither moved nor copied, and the panel does not see it.
    QVERIFY(QFile::exists(gammaPath));
    QCOMPARE(folderFiles(), before);
    QVERIFY(!PanelAccess(m_panel.get()).templateFiles().contains("Gamma"));
}

void tst_TemplateFiles::editsTypedAfterImportAreSavedIntoTheImportedFile()
{
    const QString gammaPath = m_environment->dir() + "/c.xml";
    {
        QFile file(gammaPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // lake carries one field, DEPTH with value 3, so the attribute table has a row to edit.
        file.write(R"(<template name="Gamma" symbolDb="DbC">
 <feature code="0100_1" name="lake" type="4"><fields><field fieldName="DEPTH" value="3" fieldType="2"/></fields></feature>
 <feature code="0100_2" name="pond" type="4"/>
</template>
)");
    }
    openManager(m_alphaPath);
    const QByteArray alphaBefore = contentOf(m_alphaPath);
    {
        ModalScript script({chooseFile(gammaPath)});
        trigger("actionImport_template");
        QCOMPARE(script.answered(), 1);
    }
    VTSymbolicManagerTestAccess access(m_manager);
    // The node the tables show is the one that can be moved.
    QVERIFY(!access.action("actionUp")->isEnabled());
    QVERIFY(access.action("actionDown")->isEnabled());

    // Column 1 of each table is edited: the feature is renamed to "lakes" and the field value set
    // to 7.
    QVERIFY(typeIntoCell(access.featureTable(), 0, 1, "lakes"));
    QVERIFY(typeIntoCell(access.attributeTable(), 0, 1, "7"));
    QCOMPARE(topLevelTexts(managerModel()), QStringList({"0100_1[lakes]", "0100_2[pond]"}));

    ModalScript script({pressButton("&Yes")});
    click("pushButton_ok");
    QCOMPARE(script.answered(), 1);
    QCOMPARE(m_manager->result(), int(QDialog::Accepted));

    QStandardItemModel reread;
    QCOMPARE(readTemplateFile(&reread, gammaPath, false, {}).name,
             QString("Gamma"));
    QCOMPARE(topLevelTexts(&reread), QStringList({"0100_1[lakes]", "0100_2[pond]"}));
    const VTSymbolicFeature lake = featureOf(reread.item(0));
    QCOMPARE(lake.fields.size(), 1);
    // The typed 7 replaced the 3, and no field was added.
    QCOMPARE(lake.fields.at(0).value, QString("7"));
    // The save went to the imported file's path, leaving a.xml untouched.
    QCOMPARE(contentOf(m_alphaPath), alphaBefore);
}

void tst_TemplateFiles::importClearsModifiedEvenWhenTheDialogIsCancelled()
{
    openManager(m_alphaPath);
    const QByteArray before = contentOf(m_alphaPath);
    nameEdit()->setText("Changed");

    SeenBox seen;
    SeenFileDialog dialog;
    // No declines saving the renamed template, and the empty path then cancels the file dialog.
    // Even so, modified is cleared while the path and the typed name stay.
    ModalScript script({pressButton("&No", &seen), chooseFile(QString(), &dialog)});
    trigger("actionImport_template");
    QCOMPARE(script.answered(), 2);
    QCOMPARE(seen.title, QString("Import template"));
    QVERIFY(dialog.seen);

    VTSymbolicManagerTestAccess access(m_manager);
    QVERIFY(!access.modified());
    QCOMPARE(access.templatePath(), m_alphaPath);
    QCOMPARE(nameEdit()->text(), QString("Changed"));
    QCOMPARE(contentOf(m_alphaPath), before);
}

void tst_TemplateFiles::importOfANonTemplateKeepsEverything()
{
    const QString junk = m_environment->dir() + "/junk.xml";
    {
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An XML file whose root is not a template; importing it leaves the manager as it was.
        file.write("<notatemplate/>");
    }
    openManager(m_alphaPath);

    ModalScript script({chooseFile(junk)});
    trigger("actionImport_template");
    QCOMPARE(script.answered(), 1);

    VTSymbolicManagerTestAccess access(m_manager);
    QCOMPARE(nameEdit()->text(), QString("Alpha"));
    QCOMPARE(access.templatePath(), m_alphaPath);
    QCOMPARE(access.symbolDb(), QString("DbA"));
    QCOMPARE(topLevelTexts(managerModel()), QStringList({"0100_1[road]", "0100_2[river]"}));
}

void tst_TemplateFiles::exportAppendsXmlUnlessTheNameEndsWithIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    // ".xml" is appended unless the typed name already ends in lowercase ".xml", so "x.XML"
    // becomes "x.XML.xml".
    QTest::newRow("no suffix") << "exported" << "exported.xml";
    QTest::newRow("capital suffix") << "x.XML" << "x.XML.xml";
    QTest::newRow("suffix") << "y.xml" << "y.xml";
}

void tst_TemplateFiles::exportAppendsXmlUnlessTheNameEndsWithIt()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);

    const QString exports = m_environment->dir() + "/exports";
    QDir().mkpath(exports);
    // The export dialog opens in the folder of the last export path, as checked on
    // dialog.directory; previous.xml itself never exists.
    settings().setValue("history/lastExportTemplateFilePath", exports + "/previous.xml");
    openManager(m_alphaPath);
    trigger("actionNew_root_node");
    const QByteArray alphaBefore = contentOf(m_alphaPath);

    SeenFileDialog dialog;
    SeenBox seen;
    // After the file dialog comes a success box, closed with its only button.
    ModalScript script({chooseFile(exports + "/" + typed, &dialog), pressButton("Close", &seen)});
    trigger("actionExport_template");
    QCOMPARE(script.answered(), 2);
    QVERIFY(dialog.nonNative);
    QCOMPARE(dialog.title, QString("Export template"));
    QCOMPARE(dialog.directory, exports);
    QCOMPARE(seen.title, QString("Export template"));
    QCOMPARE(seen.text, QString("The template exported successfully."));
    QCOMPARE(seen.buttons, QStringList({"Close"}));

    const QString target = exports + "/" + written;
    // Exactly one file appears in the folder, under the expected name.
    QCOMPARE(QDir(exports).entryList(QDir::Files), QStringList({written}));
    QStandardItemModel reread;
    QCOMPARE(readTemplateFile(&reread, target, false, {}).name,
             QString("Alpha"));
    QCOMPARE(reread.rowCount(), 3);

    VTSymbolicManagerTestAccess access(m_manager);
    // The export switches the manager to the new file, clears modified and stores the target as
    // the last export path.
    QCOMPARE(access.templatePath(), target);
    QVERIFY(!access.modified());
    QCOMPARE(settings().value("history/lastExportTemplateFilePath").toString(), target);
    // Exporting leaves the opened file and the panel alone.
    QCOMPARE(contentOf(m_alphaPath), alphaBefore);
    QCOMPARE(topLevelTexts(PanelAccess(m_panel.get()).model()).size(), 2);
}

void tst_TemplateFiles::exportWithAnEmptyNameWarnsAndWritesNothing()
{
    const QString target = m_environment->dir() + "/unnamed.xml";
    openManager(m_alphaPath);
    nameEdit()->clear();

    SeenBox seen;
    // The empty name is caught only after the file dialog has been accepted, so the warning is the
    // second modal.
    ModalScript script({chooseFile(target), pressButton("Close", &seen)});
    trigger("actionExport_template");
    QCOMPARE(script.answered(), 2);
    QCOMPARE(seen.title, QString("Export template"));
    QCOMPARE(seen.text, QString("The template name cannot be empty!"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(VTSymbolicManagerTestAccess(m_manager).templatePath(), m_alphaPath);
    QVERIFY(settings().value("history/lastExportTemplateFilePath").toString().isEmpty());
}

void tst_TemplateFiles::savingAfterAnExportWritesTheExportedFile()
{
    const QString target = m_environment->dir() + "/copy.xml";
    openManager(m_alphaPath);
    const QByteArray alphaBefore = contentOf(m_alphaPath);
    {
        // The export switches the manager's path to copy.xml, so the later OK writes the three-row
        // tree there, not into a.xml.
        ModalScript script({chooseFile(target), pressButton("Close")});
        trigger("actionExport_template");
        QCOMPARE(script.answered(), 2);
    }
    trigger("actionNew_root_node");

    ModalScript script({pressButton("&Yes")});
    click("pushButton_ok");
    QCOMPARE(script.answered(), 1);
    QStandardItemModel reread;
    readTemplateFile(&reread, target, false, {});
    QCOMPARE(reread.rowCount(), 3);
    QCOMPARE(contentOf(m_alphaPath), alphaBefore);
    QCOMPARE(topLevelTexts(PanelAccess(m_panel.get()).model()).size(), 2);
}

void tst_TemplateFiles::failedExportWarnsAndKeepsPathAndModified()
{
    // A regular file where the target's folder should be.
    const QString plain = m_environment->dir() + "/plain";
    {
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // "plain/out" gets ".xml" appended, and since plain is a regular file, the write to
    // plain/out.xml fails.
    const QString target = plain + "/out.xml";
    openManager(m_alphaPath);
    trigger("actionNew_root_node");

    SeenBox seen;
    ModalScript script({chooseFile(plain + "/out"), pressButton("Close", &seen)});
    // The signal carries the template name, the target path and a non-empty error text.
    QSignalSpy failed(m_manager, &VTSymbolicManager::templateNotExported);
    trigger("actionExport_template");
    QCOMPARE(script.answered(), 2);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed[0][0].toString(), QString("Alpha"));
    QCOMPARE(failed[0][1].toString(), target);
    QVERIFY(!failed[0][2].toString().isEmpty());
    QCOMPARE(seen.title, QString("Export template"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QVERIFY2(seen.text.contains(QDir::toNativeSeparators(target)), qPrintable(seen.text));
    QVERIFY(seen.text != "The template exported successfully.");

    VTSymbolicManagerTestAccess access(m_manager);
    QCOMPARE(access.templatePath(), m_alphaPath);
    QVERIFY(access.modified());
    // A failed export neither switches the path nor records the target as the last export path.
    QVERIFY(settings().value("history/lastExportTemplateFilePath").toString().isEmpty());
}

void tst_TemplateFiles::failedSaveOnOkKeepsTheDialogAndThePanel()
{
    openManager(m_alphaPath);
    nameEdit()->setText("Roads");
    trigger("actionNew_root_node");
    // Edits are made while the file is still readable, and the directory is put in its place just
    // before OK.
    makeUnwritable(m_alphaPath);
    PanelAccess panel(m_panel.get());
    const QStringList panelTree = topLevelTexts(panel.model());

    SeenBox seen;
    ModalScript script({pressButton("&Yes"), pressButton("Close", &seen)});
    // Same arguments as the export failure: name, path and error text.
    QSignalSpy failed(m_manager, &VTSymbolicManager::templateNotSaved);
    click("pushButton_ok");
    QCOMPARE(script.answered(), 2);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed[0][0].toString(), QString("Roads"));
    QCOMPARE(failed[0][1].toString(), m_alphaPath);
    QVERIFY(!failed[0][2].toString().isEmpty());
    QCOMPARE(seen.title, QString("Save template"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QVERIFY2(seen.text.contains(QDir::toNativeSeparators(m_alphaPath)), qPrintable(seen.text));

    // The dialog stays with every edit.
    QVERIFY(m_manager->isVisible());
    QCOMPARE(nameEdit()->text(), QString("Roads"));
    QCOMPARE(managerModel()->rowCount(), 3);
    QVERIFY(VTSymbolicManagerTestAccess(m_manager).modified());
    // The panel still shows what is on disk.
    QCOMPARE(topLevelTexts(panel.model()), panelTree);
    QCOMPARE(panel.templateGroup()->checkedAction()->text(), QString("Alpha"));
    QCOMPARE(panel.templateFiles().value("Alpha"), m_alphaPath);
    QVERIFY(!panel.templateFiles().contains("Roads"));
    QCOMPARE(panel.templateInfos().value(m_alphaPath).name, QString("Alpha"));

    // The user can still leave without saving.
    click("pushButton_cancel");
    QVERIFY(!m_manager->isVisible());
}

void tst_TemplateFiles::failedSaveBeforeNewOrImportKeepsTheEdits_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");

    // Both commands ask to save first, and a failed save must stop them before they replace the
    // tree.
    QTest::newRow("new") << "actionNew_template" << "New template";
    QTest::newRow("import") << "actionImport_template" << "Import template";
}

void tst_TemplateFiles::failedSaveBeforeNewOrImportKeepsTheEdits()
{
    QFETCH(QString, action);
    QFETCH(QString, title);

    openManager(m_alphaPath);
    nameEdit()->setText("Roads");
    trigger("actionNew_root_node");
    makeUnwritable(m_alphaPath);

    SeenBox prompt;
    SeenBox warning;
    // The prompt and the failure warning both carry the command's title.
    ModalScript script({pressButton("&Yes", &prompt), pressButton("Close", &warning)});
    trigger(action.toLatin1().constData());
    QCOMPARE(script.answered(), 2);
    QCOMPARE(prompt.title, title);
    QCOMPARE(warning.title, title);
    QCOMPARE(warning.icon, QMessageBox::Warning);
    QVERIFY2(warning.text.contains(QDir::toNativeSeparators(m_alphaPath)), qPrintable(warning.text));

    VTSymbolicManagerTestAccess access(m_manager);
    // The edits survive: the name, the three-row tree, the path and the modified flag.
    QVERIFY(access.modified());
    QCOMPARE(access.templatePath(), m_alphaPath);
    QCOMPARE(nameEdit()->text(), QString("Roads"));
    QCOMPARE(topLevelTexts(managerModel()),
             QStringList({"0100_1[road]", "0100_2[river]", "0100_3[new_feature]"}));
}

namespace {

// What a colleague's save leaves in the file behind the manager's back.
const QByteArray ColleaguesAlpha = templateXml("Alpha", "DbA", {"bridge"});

} // namespace

// A colleague saves the template while the manager has it open.
static void colleagueSaves(const QString& path)
{
    // Truncate drops the old bytes, and the file is closed when this function returns, so the new
    // content is on disk before the manager tries to save. A failed open fails the test through
    // QVERIFY, which returns only from this helper.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ColleaguesAlpha);
}

void tst_TemplateFiles::savingOverAFileChangedSinceOpeningIsRefusedAndKeepsTheEdits()
{
    openManager(m_alphaPath);
    nameEdit()->setText("Roads");
    trigger("actionNew_root_node");
    colleagueSaves(m_alphaPath);

    SeenBox refusal;
    // Yes starts the save, and the refusal that follows is cancelled; the file keeps the
    // colleague's bytes and the dialog keeps every edit.
    ModalScript script({pressButton("&Yes"), pressButton("Cancel", &refusal)});
    click("pushButton_ok");
    QCOMPARE(script.answered(), 2);
    QCOMPARE(refusal.title, QString("Save template"));
    QCOMPARE(refusal.icon, QMessageBox::Warning);
    QVERIFY2(refusal.text.contains("changed by someone else"), qPrintable(refusal.text));
    QVERIFY2(refusal.text.contains(QDir::toNativeSeparators(m_alphaPath)), qPrintable(refusal.text));
    QVERIFY2(refusal.text.contains("Last changed"), qPrintable(refusal.text));
    // Three buttons: Reload, Save as... and the Cancel the script presses.
    QCOMPARE(refusal.buttons.size(), 3);
    QVERIFY(refusal.buttons.contains("Reload"));
    QVERIFY(refusal.buttons.contains("Save as..."));

    QVERIFY(m_manager->isVisible());
    QCOMPARE(contentOf(m_alphaPath), ColleaguesAlpha);
    QCOMPARE(nameEdit()->text(), QString("Roads"));
    QCOMPARE(topLevelTexts(managerModel()), QStringList({"0100_1[road]", "0100_2[river]", "0100_3[new_feature]"}));
    QVERIFY(VTSymbolicManagerTestAccess(m_manager).modified());
    QCOMPARE(PanelAccess(m_panel.get()).templateGroup()->checkedAction()->text(), QString("Alpha"));
}

void tst_TemplateFiles::reloadAfterARefusalShowsTheFileAsItIsNow()
{
    openManager(m_alphaPath);
    trigger("actionNew_root_node");
    colleagueSaves(m_alphaPath);

    {
        // Reload replaces the tree with the file's single feature, clears modified and leaves the
        // dialog open.
        ModalScript script({pressButton("&Yes"), pressButton("Reload")});
        click("pushButton_ok");
        QCOMPARE(script.answered(), 2);
    }
    QVERIFY(m_manager->isVisible());
    QCOMPARE(topLevelTexts(managerModel()), QStringList({"0100_1[bridge]"}));
    QVERIFY(!VTSymbolicManagerTestAccess(m_manager).modified());

    // What was reloaded is what the file holds, so an edit saves again.
    trigger("actionNew_root_node");
    ModalScript again({pressButton("&Yes")});
    click("pushButton_ok");
    QCOMPARE(again.answered(), 1);
    QVERIFY(!m_manager->isVisible());
    QStandardItemModel reread;
    readTemplateFile(&reread, m_alphaPath, false, {});
    // The save now succeeds and appends the new feature after the colleague's bridge.
    QCOMPARE(topLevelTexts(&reread), QStringList({"0100_1[bridge]", "0100_2[new_feature]"}));
}

void tst_TemplateFiles::saveAsAfterARefusalWritesTheEditsElsewhere()
{
    openManager(m_alphaPath);
    trigger("actionNew_root_node");
    colleagueSaves(m_alphaPath);
    const QString elsewhere = m_environment->dir() + "/mine.xml";

    // Four modals in order: the save prompt, the refusal, the file dialog for the new path and a
    // last box closed with Close.
    ModalScript script({pressButton("&Yes"), pressButton("Save as..."), chooseFile(elsewhere), pressButton("Close")});
    click("pushButton_ok");
    QCOMPARE(script.answered(), 4);
    QCOMPARE(contentOf(m_alphaPath), ColleaguesAlpha);
    QStandardItemModel reread;
    readTemplateFile(&reread, elsewhere, false, {});
    QCOMPARE(topLevelTexts(&reread), QStringList({"0100_1[road]", "0100_2[river]", "0100_3[new_feature]"}));
    // The manager now works on mine.xml while a.xml keeps the colleague's bytes.
    QCOMPARE(VTSymbolicManagerTestAccess(m_manager).templatePath(), elsewhere);
}

void tst_TemplateFiles::exportOverTheChangedFileIsRefused()
{
    openManager(m_alphaPath);
    trigger("actionNew_root_node");
    colleagueSaves(m_alphaPath);

    SeenBox refusal;
    // The file dialog asks first whether to replace the existing file.
    ModalScript script({chooseExistingFile(m_alphaPath), pressButton("&Yes"), pressButton("Cancel", &refusal)});
    trigger("actionExport_template");
    QCOMPARE(script.answered(), 3);
    QCOMPARE(refusal.title, QString("Export template"));
    // The refused export writes nothing and leaves the edits marked as modified.
    QCOMPARE(contentOf(m_alphaPath), ColleaguesAlpha);
    QVERIFY(VTSymbolicManagerTestAccess(m_manager).modified());
}

// QTEST_MAIN creates the QApplication and runs every test slot; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(tst_TemplateFiles)
#include "tst_templatefiles.moc"
