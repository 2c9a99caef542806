/*
 * Qt Test case with two panels on one shared template folder, each following changes made to that
 * folder by the other or by anyone else. init writes templates Alpha (a.xml) and Beta (b.xml)
 * before both panels are built and shown. The tests then create, delete, rewrite or import
 * templates and check each panel's menu entries, checked entry and tree. QTRY_COMPARE waits
 * wherever a change reaches a panel only through the file system. Extra catalogue folders come
 * from the settings file of the HostEnvironment and are written before the panel that reads them
 * is built.
 */
#include "ManagerAccess.h"
#include "PanelAccess.h"
#include "TestSupport.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSaveFile>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using testsupport::answerMessageBox;
using testsupport::HostEnvironment;
using testsupport::TemplateFolder;

namespace {

// A template with one feature of code 0100_1, shown in the tree as "0100_1[feature]".
QByteArray templateXml(const QByteArray& name, const QByteArray& feature)
{
    return "<template name=\"" + name + "\" symbolDb=\"\"><feature code=\"0100_1\" name=\"" + feature
           + "\" type=\"1\"/></template>\n";
}

} // namespace

// Two operators' panels on one shared template folder: each follows what the
// other, or anyone else, does to the folder, without a restart.
class tst_LiveCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<HostEnvironment>();
        m_folder = std::make_unique<TemplateFolder>();
        m_alpha = m_folder->write("a.xml", templateXml("Alpha", "road"));
        m_beta = m_folder->write("b.xml", templateXml("Beta", "house"));
        m_a = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        m_b = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        testsupport::testModel(PanelAccess(m_a.get()).model());
        testsupport::testModel(PanelAccess(m_b.get()).model());
        m_a->show();
        m_b->show();
    }
    // Panels go before the folder and environment. The last check fails if a test left a modal
    // dialog, such as an unanswered message box, open.
    void cleanup()
    {
        m_a.reset();
        m_b.reset();
        m_folder.reset();
        m_env.reset();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void aNewTemplateOfOnePanelAppearsInTheOther()
    {
        // Panel a creates new_template1.xml. Panel b learns of it only through the folder and
        // lists it after Alpha and Beta, while its checked entry stays Alpha.
        command(m_a.get(), "New")->trigger();
        const PanelAccess b(m_b.get());
        QTRY_COMPARE(entryTexts(b), (QStringList{"Alpha", "Beta", "new_template1"}));
        QCOMPARE(b.templateGroup()->checkedAction()->text(), QString("Alpha"));
        QCOMPARE(b.templateFiles().value("new_template1"), TemplateFolder::path() + "/new_template1.xml");
    }

    void aTemplateGoneFromTheFolderLeavesTheMenu()
    {
        const PanelAccess b(m_b.get());
        // Menu order is Alpha, Beta. Once b.xml is deleted, the panel falls back to Alpha and
        // shows its feature "road".
        b.templateGroup()->actions().at(1)->trigger(); // Beta
        QVERIFY(QFile::remove(m_beta));
        QTRY_COMPARE(entryTexts(b), QStringList{"Alpha"});
        QCOMPARE(b.templateGroup()->checkedAction()->text(), QString("Alpha"));
        QCOMPARE(topLevelTexts(b.model()), QStringList{"0100_1[road]"});
    }

    void theOpenTemplateFollowsAColleaguesSave()
    {
        const PanelAccess b(m_b.get());
        // QSaveFile puts the new content in place only on commit, so the panel sees a whole new
        // file.
        QSaveFile file(m_alpha);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(templateXml("Alpha", "bridge"));
        QVERIFY(file.commit());
        QTRY_COMPARE(topLevelTexts(b.model()), QStringList{"0100_1[bridge]"});

        // The manager of the other panel saves; this one follows again.
        {
            // The manager works on panel a. Its new root node gets code 0100_2 and the name
            // new_feature, and the scope ends it before panel b is checked.
            PanelManager manager(m_alpha, m_a.get());
            VTSymbolicManagerTestAccess(&manager).onNewRootNode();
            QVERIFY(VTSymbolicManagerTestAccess(&manager).saveTemplate());
        }
        QTRY_COMPARE(topLevelTexts(b.model()), (QStringList{"0100_1[bridge]", "0100_2[new_feature]"}));
    }

    void aTemplateSwitchedToFollowsAChangeInPlace()
    {
        const PanelAccess b(m_b.get());
        b.templateGroup()->actions().at(1)->trigger(); // Beta
        QCOMPARE(topLevelTexts(b.model()), QStringList{"0100_1[house]"});
        // Rewrites b.xml in place while Beta is the shown template; the tree must take the new
        // feature name.
        m_folder->write("b.xml", templateXml("Beta", "wall"));
        QTRY_COMPARE(topLevelTexts(b.model()), QStringList{"0100_1[wall]"});
    }

    void aDeletedEntryStaysDeletedWhenTheFolderChanges()
    {
        // Answers the delete confirmation. Only the menu entry goes, so a later folder change that
        // adds Gamma must not bring Alpha back.
        auto handler = answerMessageBox("Delete");
        command(m_b.get(), "Delete")->trigger(); // Alpha; its file stays
        QVERIFY(handler->handled());
        const PanelAccess b(m_b.get());
        QCOMPARE(entryTexts(b), QStringList{"Beta"});
        m_folder->write("c.xml", templateXml("Gamma", "tree"));
        QTRY_COMPARE(entryTexts(b), (QStringList{"Beta", "Gamma"}));
    }

    // A team's folder the operator may only read, after the own folder: a
    // name both use shows where each entry comes from, and every entry of
    // the menu keeps a name of its own.
    void aSharedReadOnlyFolderJoinsTheMenuAndCollidingNamesShowTheirOrigin()
    {
        QTemporaryDir shared;
        QFile teamFile(shared.filePath("alpha.xml"));
        QVERIFY(teamFile.open(QIODevice::WriteOnly));
        teamFile.write(templateXml("Alpha", "street"));
        teamFile.close();
        // The team folder is made read-only before the panel is built and writable again
        // afterwards, so the temporary directory can remove it.
        QVERIFY(QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::ExeOwner));
        // One catalogue of kind folder at the team path, read by the panel built below.
        QSettings settings(m_env->settingsFile(), QSettings::IniFormat);
        settings.beginWriteArray("symbolicmapping/catalogues");
        settings.setArrayIndex(0);
        settings.setValue("kind", "folder");
        settings.setValue("location", shared.path());
        settings.endArray();
        settings.sync();

        auto panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        panel->show();
        QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const PanelAccess access(panel.get());
        // The entries name each folder by its last part; the tool tip gives
        // the whole path.
        const QString own = QDir::toNativeSeparators(TemplateFolder::path());
        const QString team = QDir::toNativeSeparators(shared.path());
        // Both folders hold an Alpha. Each such entry gets an em dash and its folder's last path
        // part, and the second is keyed Alpha1; Beta, only in the own folder, stays plain.
        QCOMPARE(entryTexts(access), (QStringList{QString::fromUtf8("Alpha \u2014 ") + QFileInfo(own).fileName(),
                                                  QString::fromUtf8("Alpha1 \u2014 ") + QFileInfo(team).fileName(),
                                                  "Beta"}));
        QStringList tips;
        for (const QAction* entry : access.templateGroup()->actions())
            tips << entry->toolTip();
        // Each tool tip is the native full path of the folder the entry comes from.
        QCOMPARE(tips, (QStringList{own, team, own}));
        QCOMPARE(access.templateFiles().value("Alpha1"), shared.filePath("alpha.xml"));
        access.templateGroup()->actions().at(1)->trigger();
        QCOMPARE(topLevelTexts(access.model()), QStringList{"0100_1[street]"});

        // The panel takes its locations anew: without the team's folder,
        // its entries go and the own ones stay, without origins.
        QSettings(m_env->settingsFile(), QSettings::IniFormat).remove("symbolicmapping");
        // Reloads after the catalogue settings are removed. The expected tree then shows Beta's
        // feature "house".
        panel->reloadCatalogues();
        QCOMPARE(entryTexts(access), (QStringList{"Alpha", "Beta"}));
        QCOMPARE(topLevelTexts(access.model()), QStringList{"0100_1[house]"});
    }

    // A team's folder that receives new templates takes a copy of an
    // imported file, named after it, beside a file of that name it keeps.
    void anImportIntoATeamFolderWritesACopyThereAndReplacesNothing()
    {
        QTemporaryDir shared;
        QTemporaryDir outside;
        // The team folder already has gamma.xml holding template Delta, and the file to import has
        // the same file name but template Gamma.
        const QByteArray teams = templateXml("Delta", "street");
        QSaveFile teamFile(shared.filePath("gamma.xml"));
        QVERIFY(teamFile.open(QIODevice::WriteOnly));
        teamFile.write(teams);
        QVERIFY(teamFile.commit());
        QSaveFile imported(outside.filePath("gamma.xml"));
        QVERIFY(imported.open(QIODevice::WriteOnly));
        imported.write(templateXml("Gamma", "river"));
        QVERIFY(imported.commit());
        QSettings settings(m_env->settingsFile(), QSettings::IniFormat);
        settings.beginWriteArray("symbolicmapping/catalogues");
        settings.setArrayIndex(0);
        settings.setValue("kind", "folder");
        settings.setValue("location", shared.path());
        // Marks the team folder as the one that receives new templates.
        settings.setValue("newTemplates", true);
        settings.endArray();
        settings.sync();
        auto panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        panel->show();

        // Types the outside file's path into a file dialog and accepts it; any other modal is
        // closed with Escape.
        testsupport::ModalHandler dialog([&](QWidget* modal) {
            auto* fileDialog = qobject_cast<QFileDialog*>(modal);
            if (!fileDialog)
                return QTest::keyClick(modal, Qt::Key_Escape);
            fileDialog->findChild<QLineEdit*>("fileNameEdit")->setText(outside.filePath("gamma.xml"));
            static_cast<QDialog*>(fileDialog)->accept();
        });
        command(panel.get(), "Import")->trigger();
        QVERIFY(dialog.handled());
        const PanelAccess access(panel.get());
        // gamma.xml is taken in the team folder, so the copy is named gamma1.xml and the team's
        // own file keeps its bytes.
        QCOMPARE(access.templateFiles().value("Gamma"), shared.filePath("gamma1.xml"));
        QCOMPARE(topLevelTexts(access.model()), QStringList{"0100_1[river]"});
        QFile copy(shared.filePath("gamma1.xml"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(copy.readAll().contains("river"));
        QFile kept(shared.filePath("gamma.xml"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), teams);
    }

private:
    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<TemplateFolder> m_folder;
    std::unique_ptr<VTControlSymbolicMapping> m_a;
    std::unique_ptr<VTControlSymbolicMapping> m_b;
    // Paths returned by the folder for a.xml and b.xml, used to remove or rewrite those files.
    QString m_alpha;
    QString m_beta;
};

QTEST_MAIN(tst_LiveCatalogue)
#include "tst_livecatalogue.moc"
