/*
 * Tests the template menu's Import, New and Delete commands and the scan of the template folder
 * that fills the menu. The menu holds four commands, then, once any template exists, a separator
 * and one checkable entry per template in an exclusive group. Triggering an entry reads that file
 * into the panel's tree model. New writes new_templateN.xml with the next free number, Import adds
 * outside files under unique names, and Delete removes only the entry after a confirmation box.
 * Dialogs are answered by ModalHandler callbacks armed before the command opens them. Each test
 * gets a fresh HostEnvironment and TemplateFolder in init(), and cleanup() checks that no modal is
 * left.
 */
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTSymbolicFeature.h"
#include "VTTemplateXml.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

using testsupport::answerMessageBox;
using testsupport::HostEnvironment;
using testsupport::ModalHandler;
using testsupport::SeenBox;
using testsupport::TemplateFolder;

namespace {

/// A template file holding one top-level feature class per code.
QByteArray templateXml(const QString& name, const QStringList& codes = {}, const QString& symbolDb = QString())
{
    // Without codes the template has no feature classes. The symbolDb attribute is written even
    // when empty.
    QString features;
    for (const QString& code : codes)
        features += QString("<feature code=\"%1\" name=\"f%1\" type=\"1\" datasetName=\"\" renderField=\"\"><fields/></feature>").arg(code);
    return QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template name=\"%1\" symbolDb=\"%2\">%3</template>\n")
        .arg(name, symbolDb, features)
        .toUtf8();
}

QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QString("--") : action->text());
    return texts;
}

/// Picks `path` in the next file dialog as a person would, typing it into
/// the file name line, then runs `then` (to answer what comes next).
std::unique_ptr<ModalHandler> chooseFile(const QString& path, QString* startDir = nullptr,
                                         std::function<void()> then = {})
{
    // The handler is armed before the command runs, because the file dialog blocks inside
    // trigger() until it is answered.
    return std::make_unique<ModalHandler>([path, startDir, then](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Any modal other than a file dialog is sent Escape, so an unexpected box cannot hang the
        // test.
        if (!dialog) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        if (startDir)
            *startDir = dialog->directory().absolutePath();
        // An empty path cancels the dialog, which stands for the user pressing Cancel.
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            // The cast reaches the public QDialog::accept. The call is still virtual, so the file
            // dialog's own accept reads the typed name.
            static_cast<QDialog*>(dialog)->accept();
        }
        // then() runs only once the file dialog has been answered, so a handler it arms catches
        // the box that follows and not this dialog.
        if (then)
            then();
    });
}

} // namespace

class tst_TemplateMenu : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<TemplateFolder> m_folder;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;

    PanelAccess access() const { return PanelAccess(m_panel.get()); }
    void openPanel()
    {
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        // The model is handed to testsupport::testModel before show(), so the loading that follows
        // already goes through it.
        testsupport::testModel(access().model());
        m_panel->show();
    }
    QMenu* menu() const { return m_panel->findChild<QToolButton*>("toolButton")->menu(); }
    QAction* command(const QString& text) const
    {
        // Skipping checkable actions keeps a template entry that shares a command's text from
        // being taken for the command.
        for (QAction* action : menu()->actions())
            if (action->text() == text && !action->isCheckable())
                return action;
        return nullptr;
    }
    QAction* checkedTemplate() const { return access().templateGroup()->checkedAction(); }
    QString path(const QString& fileName) const { return TemplateFolder::path() + "/" + fileName; }
    void confirmDelete(SeenBox* seen = nullptr, const QString& button = "Delete")
    {
        // Armed before the trigger, since the confirmation box blocks inside it. handled() then
        // shows a box really appeared.
        auto handler = answerMessageBox(button, seen);
        command("Delete")->trigger();
        QVERIFY(handler->handled());
    }

private slots:
    void init()
    {
        m_env = std::make_unique<HostEnvironment>();
        m_folder = std::make_unique<TemplateFolder>();
    }
    void cleanup()
    {
        m_panel.reset();
        m_folder.reset();
        m_env.reset();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void menuListsCommandsThenTemplatesInNameOrder()
    {
        m_folder->write("b.xml", templateXml("beta", {"B"}));
        m_folder->write("c.xml", templateXml("Alpha", {"A1", "A2"}, "db"));
        m_folder->write("a.xml", templateXml("alpha", {"a"}));
        openPanel();

        // Entries follow template names, not file names: c.xml's "Alpha" comes first and is the
        // one opened.
        QCOMPARE(menuTexts(menu()), (QStringList{"Import", "New", "Delete", "Management", "--", "Alpha", "alpha", "beta"}));
        QCOMPARE(menu()->parent(), m_panel->findChild<QToolButton*>("toolButton"));
        QVERIFY(access().templateGroup()->isExclusive());
        QCOMPARE(access().templateGroup()->actions().size(), 3);
        for (QAction* action : access().templateGroup()->actions()) {
            QVERIFY(action->isCheckable());
            // Each entry's object name equals its text, which is how the tests find entries with
            // findChild.
            QCOMPARE(action->objectName(), action->text());
            QCOMPARE(action->parent(), menu());
        }
        QCOMPARE(checkedTemplate()->text(), QString("Alpha"));
        QCOMPARE(topLevelTexts(access().model()), (QStringList{"A1[fA1]", "A2[fA2]"}));
    }

    void withoutTemplatesTheMenuHoldsOnlyCommands()
    {
        openPanel();
        QCOMPARE(menuTexts(menu()), (QStringList{"Import", "New", "Delete", "Management"}));
        QCOMPARE(access().model()->rowCount(), 0);

        // Delete with no templates must open no box, so this handler is never called within the
        // wait.
        ModalHandler none([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }, 200);
        command("Delete")->trigger();
        QTest::qWait(50);
        QVERIFY(!none.handled());
    }

    void folderScanKeepsReadableTemplatesOnly()
    {
        // The upper-case .XML suffix is accepted. .bak and .txt files, other roots, nameless or
        // broken XML and a folder named folder.xml are all skipped.
        const QString upper = m_folder->write("upper.XML", templateXml("Upper", {}, "lib"));
        m_folder->write("backup.xml.bak", templateXml("Backup"));
        m_folder->write("notes.txt", templateXml("Notes"));
        const QString first = m_folder->write("same1.xml", templateXml("Same"));
        const QString second = m_folder->write("same2.xml", templateXml("Same"));
        m_folder->write("other.xml", "<?xml version=\"1.0\"?><catalog name=\"Other\"/>");
        m_folder->write("unnamed.xml", "<template symbolDb=\"lib\"/>");
        m_folder->write("broken.xml", "<template name=\"Broken\">");
        QDir().mkpath(path("folder.xml"));
        openPanel();

        QCOMPARE(access().templateFiles().keys(), (QStringList{"Same", "Upper"}));
        // Two files named "Same" get one name slot, and the later file, same2.xml, wins.
        // templateInfos still keeps both paths.
        QCOMPARE(access().templateFiles().value("Same"), second);
        QCOMPARE(access().templateFiles().value("Upper"), upper);
        QCOMPARE(access().templateInfos().keys(), (QStringList{first, second, upper}));
        QCOMPARE(access().templateInfos().value(upper).symbolDb, QString("lib"));
        QCOMPARE(access().templateInfos().value(first).name, QString("Same"));
    }

    void switchingTemplatesReadsTheirFiles()
    {
        m_folder->write("a.xml", templateXml("A", {"1"}));
        m_folder->write("b.xml", templateXml("B", {"2", "3"}));
        openPanel();

        menu()->findChild<QAction*>("B")->trigger();
        QCOMPARE(checkedTemplate()->text(), QString("B"));
        QCOMPARE(topLevelTexts(access().model()), (QStringList{"2[f2]", "3[f3]"}));

        access().model()->removeRows(0, 1);
        // Triggering the entry that is already checked reads the file again, so the removed row
        // comes back.
        menu()->findChild<QAction*>("B")->trigger();
        QCOMPARE(topLevelTexts(access().model()), (QStringList{"2[f2]", "3[f3]"}));
    }

    void newTemplateTakesTheNextNumber_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty folder") << QStringList{} << "new_template1";
        // The next number is one more than the largest found: 1 and 3 give 4. Only the lowercase
        // prefix counts, with the suffix in any case.
        QTest::newRow("one and three") << QStringList{"new_template1.xml", "new_template3.xml"} << "new_template4";
        QTest::newRow("capitals do not count") << QStringList{"New_Template9.xml"} << "new_template1";
        QTest::newRow("zero") << QStringList{"new_template0.xml"} << "new_template1";
        QTest::newRow("suffix in capitals") << QStringList{"new_template7.XML"} << "new_template8";
        QTest::newRow("not a number") << QStringList{"new_templateX.xml"} << "new_template1";
        // The largest int still counts on, to 2147483648, so the numbering is not limited to int.
        QTest::newRow("top of int") << QStringList{"new_template2147483647.xml"} << "new_template2147483648";
    }
    void newTemplateTakesTheNextNumber()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        for (const QString& file : files)
            m_folder->write(file, templateXml(QFileInfo(file).baseName(), {"X"}));
        openPanel();

        command("New")->trigger();

        const QString file = path(expected + ".xml");
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(readTemplateInfo(file).name, expected);
        QCOMPARE(readTemplateInfo(file).symbolDb, QString());
        QCOMPARE(access().templateFiles().value(expected), file);
        QCOMPARE(access().templateInfos().value(file).name, expected);
        // A new entry is appended at the end of the menu, not sorted in, and becomes the checked
        // one.
        QCOMPARE(menu()->actions().last()->text(), expected);
        QCOMPARE(menu()->actions().last()->objectName(), expected);
        QCOMPARE(checkedTemplate(), menu()->actions().last());
        QCOMPARE(topLevelTexts(access().model()), QStringList{"0100_1[new_feature]"});
        const QModelIndex current = m_panel->findChild<QTreeView*>("treeView")->currentIndex();
        // The single default class becomes the tree view's current row.
        QCOMPARE(current, access().model()->index(0, 0));
        QCOMPARE(featureOf(access().model()->item(0)).code, QString("0100_1"));
        QCOMPARE(access().model()->item(0)->icon().pixmap(16, 16).toImage(),
                 QIcon(":/icon/parentnode.png").pixmap(16, 16).toImage());
    }

    void newTemplateFileHoldsOneDefaultFeatureClass()
    {
        openPanel();
        command("New")->trigger();

        const QString file = path("new_template1.xml");
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(in.readAll().contains("<template name=\"new_template1\" symbolDb=\"\">"));
        QStandardItemModel back;
        const TemplateInfo info = readTemplateFile(&back, file, false, {});
        QCOMPARE(info.name, QString("new_template1"));
        QCOMPARE(info.symbolDb, QString());
        QCOMPARE(back.rowCount(), 1);
        QVERIFY(!back.item(0)->hasChildren());
        const VTSymbolicFeature feature = featureOf(back.item(0));
        QCOMPARE(feature.code, QString("0100_1"));
        QCOMPARE(feature.name, QString("new_feature"));
        QCOMPARE(feature.type, 0);
        QVERIFY(feature.datasetName.isEmpty());
        QVERIFY(feature.renderField.isEmpty());
        QVERIFY(feature.fields.isEmpty());
    }

    void newTemplateNeverOverwritesAnExistingFile_data()
    {
        QTest::addColumn<QString>("occupant");
        QTest::newRow("folder") << "folder";
        QTest::newRow("dangling link") << "link";
    }
    void newTemplateNeverOverwritesAnExistingFile()
    {
        QFETCH(QString, occupant);
        const QString counted = m_folder->write("new_template1.xml", templateXml("Kept", {"K"}));
        const QString taken = path("new_template2.xml");
        // new_template2.xml is taken by a folder or by a link to a missing target. New must skip
        // it and write new_template3.xml.
        if (occupant == "folder")
            QVERIFY(QDir().mkpath(taken));
        else
            QVERIFY(QFile::link(m_env->dir() + "/nowhere/x.xml", taken));
        openPanel();

        command("New")->trigger();

        QCOMPARE(checkedTemplate()->text(), QString("new_template3"));
        QVERIFY(QFileInfo(path("new_template3.xml")).isFile());
        QCOMPARE(readTemplateInfo(counted).name, QString("Kept"));
        QCOMPARE(QFileInfo(taken).isDir(), occupant == "folder");
        QCOMPARE(QFileInfo(taken).isSymLink(), occupant == "link");
        // Nothing is created through the dangling link.
        QVERIFY(!QFileInfo::exists(m_env->dir() + "/nowhere"));
    }

    void newInAnUnwritableFolderSaysSoAndAddsNoEntry()
    {
        m_folder->write("a.xml", templateXml("A", {"1"}));
        openPanel();
        // Read and execute only: the template folder allows no new files for an ordinary user.
        QFile::setPermissions(TemplateFolder::path(), QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(path("probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            // Permissions do not bind this user (root): a folder the kernel
            // refuses to create files in stands in for the template folder.
            probe.remove();
            QFile::setPermissions(TemplateFolder::path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QDir(TemplateFolder::path()).removeRecursively();
            if (!QFileInfo("/proc/self").isDir() || !QFile::link("/proc/self", TemplateFolder::path()))
                QSKIP("no folder here refuses new files");
        }

        QWidget* boxParent = nullptr;
        SeenBox seen;
        ModalHandler handler([&](QWidget* modal) {
            boxParent = modal->parentWidget();
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            seen.title = box->windowTitle();
            seen.icon = box->icon();
            box->button(QMessageBox::Close)->click();
        });
        QSignalSpy failed(m_panel.get(), &VTControlSymbolicMapping::failed);
        command("New")->trigger();
        // Permissions are restored and the link removed before any check, since a failing check
        // returns at once and would leave them in place.
        QFile::setPermissions(TemplateFolder::path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (QFileInfo(TemplateFolder::path()).isSymLink())
            QFile::remove(TemplateFolder::path());

        QVERIFY(handler.handled());
        // The warning box is parented to the panel.
        QCOMPARE(boxParent, m_panel.get());
        QCOMPARE(seen.title, QString("New template"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        // The host hears what failed, for which template and file, and why.
        QCOMPARE(failed.count(), 1);
        // The failed signal carries the failure kind, the template name, the file path and a
        // non-empty reason, in that order.
        QCOMPARE(failed[0][0].value<VTControlSymbolicMapping::Failure>(),
                 VTControlSymbolicMapping::Failure::NewTemplateNotSaved);
        QCOMPARE(failed[0][1].toString(), QString("new_template1"));
        QCOMPARE(failed[0][2].toString(), path("new_template1.xml"));
        QVERIFY(!failed[0][3].toString().isEmpty());
        QCOMPARE(access().templateFiles().keys(), QStringList{"A"});
        QCOMPARE(access().templateGroup()->actions().size(), 1);
        QCOMPARE(checkedTemplate()->text(), QString("A"));
        QCOMPARE(topLevelTexts(access().model()), QStringList{"1[f1]"});
        // The failed New leaves the list, the open template and the tree as they were, with no
        // file written.
        QVERIFY(!QFileInfo::exists(path("new_template1.xml")));
    }

    void newWithoutTemplatesAddsTheSeparatorAndDeletingTheLastRemovesIt()
    {
        openPanel();
        command("New")->trigger();
        // The separator comes with the first entry.
        QCOMPARE(menuTexts(menu()), (QStringList{"Import", "New", "Delete", "Management", "--", "new_template1"}));

        confirmDelete();
        QCOMPARE(menuTexts(menu()), (QStringList{"Import", "New", "Delete", "Management"}));
        QVERIFY(access().templateFiles().isEmpty());
        QVERIFY(access().templateInfos().isEmpty());
        QCOMPARE(access().model()->rowCount(), 0);
        // Deleting the last entry takes the separator away, but the file stays on disk.
        QVERIFY(QFileInfo(path("new_template1.xml")).isFile());
    }

    void importOfAListedPathIsRefused()
    {
        const QString roads = m_folder->write("roads.xml", templateXml("Roads", {"R"}));
        openPanel();
        // The tree is emptied first, so it would show if the refused import had loaded anything.
        access().model()->removeRows(0, 1);

        SeenBox seen;
        std::unique_ptr<ModalHandler> box;
        auto dialog = chooseFile(roads, nullptr, [&] { box = answerMessageBox("Close", &seen); });
        command("Import")->trigger();

        QVERIFY(box && box->handled());
        QCOMPARE(seen.title, QString("Import template"));
        QCOMPARE(seen.text, QString("The template already exits."));
        QCOMPARE(seen.buttons, QStringList{"Close"});
        QCOMPARE(seen.icon, QMessageBox::Information);
        QCOMPARE(access().model()->rowCount(), 0);
        // The existing entry is not duplicated.
        QCOMPARE(access().templateGroup()->actions().size(), 1);
    }

    void importedTemplatesGetUniqueNames()
    {
        m_folder->write("roads.xml", templateXml("Roads", {"R"}));
        m_folder->write("streets.xml", templateXml("Streets", {"S"}));
        QTemporaryDir outside;
        // The saved last-open path sets the folder the import dialog starts in, checked through
        // startDir below.
        QSettings(m_env->settingsFile(), QSettings::IniFormat).setValue("history/lastOpenTemplatePath", outside.path());
        const QString copy1 = outside.path() + "/one.xml";
        const QString copy2 = outside.path() + "/two.xml";
        for (const QString& file : {copy1, copy2}) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(templateXml("Roads", {QFileInfo(file).baseName()}, "lib"));
        }
        openPanel();

        QString startDir;
        auto first = chooseFile(copy1, &startDir);
        command("Import")->trigger();
        QVERIFY(first->handled());
        QCOMPARE(startDir, outside.path());
        auto second = chooseFile(copy2);
        command("Import")->trigger();
        QVERIFY(second->handled());

        // Both imports are named "Roads", so they become "Roads1" and "Roads2", appended after the
        // sorted entries. The last import is opened.
        QCOMPARE(menuTexts(menu()).mid(5), (QStringList{"Roads", "Streets", "Roads1", "Roads2"}));
        QCOMPARE(checkedTemplate()->text(), QString("Roads2"));
        QCOMPARE(topLevelTexts(access().model()), QStringList{"two[ftwo]"});
        QCOMPARE(access().templateFiles().value("Roads1"), copy1);
        QCOMPARE(access().templateFiles().value("Roads2"), copy2);
        // The info keeps the name in the file. Only the menu entry gets the unique name.
        QCOMPARE(access().templateInfos().value(copy1).name, QString("Roads"));
        QCOMPARE(access().templateInfos().value(copy1).symbolDb, QString("lib"));
        // Imported files are listed at their outside paths and are not copied into the template
        // folder.
        QCOMPARE(QDir(TemplateFolder::path()).entryList(QDir::Files).size(), 2);
    }

    void importOfAnUnusableFileMakesNoEntry_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("not xml") << QByteArray("roads, rails\n") << QStringList{"R[fR]"};
        QTest::newRow("other root") << QByteArray("<catalog name=\"Other\"><feature code=\"O\"/></catalog>")
                                    << QStringList{"R[fR]"};
        // An empty template name makes no entry, yet the tree shows the chosen file's class N.
        QTest::newRow("empty name") << templateXml("", {"N"}) << QStringList{"N[fN]"};
    }
    void importOfAnUnusableFileMakesNoEntry()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, tree);
        m_folder->write("roads.xml", templateXml("Roads", {"R"}));
        QTemporaryDir outside;
        const QString chosen = outside.path() + "/chosen.xml";
        QFile out(chosen);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        openPanel();

        auto dialog = chooseFile(chosen);
        command("Import")->trigger();

        QVERIFY(dialog->handled());
        QCOMPARE(topLevelTexts(access().model()), tree);
        // Past the four commands, the menu still holds just the separator and "Roads".
        QCOMPARE(menuTexts(menu()).mid(4), (QStringList{"--", "Roads"}));
        QCOMPARE(checkedTemplate()->text(), QString("Roads"));
        QCOMPARE(access().templateFiles().keys(), QStringList{"Roads"});
        QVERIFY(!access().templateInfos().contains(chosen));
    }

    void cancellingTheImportDialogChangesNothing()
    {
        m_folder->write("roads.xml", templateXml("Roads", {"R"}));
        openPanel();
        auto dialog = chooseFile(QString());
        command("Import")->trigger();
        QVERIFY(dialog->handled());
        QCOMPARE(access().templateFiles().keys(), QStringList{"Roads"});
        QCOMPARE(topLevelTexts(access().model()), QStringList{"R[fR]"});
    }

    void deleteReopensTheEntryAddedLast()
    {
        m_folder->write("a.xml", templateXml("Alpha", {"A"}));
        const QString beta = m_folder->write("b.xml", templateXml("Beta", {"B"}));
        m_folder->write("c.xml", templateXml("Gamma", {"C"}));
        openPanel();
        // New adds new_template1 as the latest entry. "Beta" is then opened so it is the one
        // deleted.
        command("New")->trigger();
        menu()->findChild<QAction*>("Beta")->trigger();

        SeenBox seen;
        confirmDelete(&seen);

        QCOMPARE(seen.title, QString("Delete template"));
        QCOMPARE(seen.text, QString("The template cannot be restored after deletion.\nAre you sure to delete it?"));
        QStringList buttons = seen.buttons;
        // Sorted because the box's button order depends on the platform's layout.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Cancel", "Delete"}));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        // After the delete, the entry added last, new_template1, is opened, not a neighbour of
        // Beta.
        QCOMPARE(checkedTemplate()->text(), QString("new_template1"));
        QCOMPARE(topLevelTexts(access().model()), QStringList{"0100_1[new_feature]"});
        QCOMPARE(menuTexts(menu()).mid(4), (QStringList{"--", "Alpha", "Gamma", "new_template1"}));
        QVERIFY(!access().templateFiles().contains("Beta"));
        QVERIFY(!access().templateInfos().contains(beta));
        // Only the entry goes. Beta's file is kept.
        QVERIFY(QFileInfo(beta).isFile());

        confirmDelete();
        // Deleting new_template1 opens the last remaining entry, Gamma.
        QCOMPARE(checkedTemplate()->text(), QString("Gamma"));
        QCOMPARE(topLevelTexts(access().model()), QStringList{"C[fC]"});
    }

    void deleteEmptiesThePaletteArea()
    {
        m_folder->write("a.xml", templateXml("Alpha", {"A"}));
        m_folder->write("b.xml", templateXml("Beta", {"B"}));
        openPanel();
        auto* area = m_panel->findChild<QScrollArea*>("scrollArea");
        QPointer<QWidget> palette = new QWidget;
        area->setWidget(palette);

        // The panel opens the first entry, Alpha, so the delete removes Alpha.
        confirmDelete();

        QCOMPARE(checkedTemplate()->text(), QString("Beta"));
        QCOMPARE(topLevelTexts(access().model()), QStringList{"B[fB]"});
        // The scroll area is emptied and its widget is deleted later. processDeferredDeletes lets
        // that deletion run before the QPointer is checked.
        QCOMPARE(area->widget(), nullptr);
        testsupport::processDeferredDeletes();
        QVERIFY(palette.isNull());
    }

    void anAnswerOtherThanDeleteKeepsTheTemplate_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("cancel") << "Cancel";
        // The empty button name is the Escape row.
        QTest::newRow("escape") << "";
    }
    void anAnswerOtherThanDeleteKeepsTheTemplate()
    {
        QFETCH(QString, button);
        m_folder->write("a.xml", templateXml("Alpha", {"A"}));
        m_folder->write("b.xml", templateXml("Beta", {"B"}));
        openPanel();

        confirmDelete(nullptr, button);

        // Without a Delete answer the open template, the list and the tree stay as they were.
        QCOMPARE(checkedTemplate()->text(), QString("Alpha"));
        QCOMPARE(access().templateFiles().keys(), (QStringList{"Alpha", "Beta"}));
        QCOMPARE(menuTexts(menu()).mid(4), (QStringList{"--", "Alpha", "Beta"}));
        QCOMPARE(topLevelTexts(access().model()), QStringList{"A[fA]"});
    }
};

QTEST_MAIN(tst_TemplateMenu)
#include "tst_templatemenu.moc"
