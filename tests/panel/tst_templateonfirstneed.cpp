/*
 * Tests that the panel reads a template's body only when it is first needed: when it is shown,
 * searched or managed. Each test writes an "Alpha" template into a TemplateFolder and builds a
 * VTControlSymbolicMapping with no host. It then checks the tree model's row count, the store's
 * seen version and the messages logged under the "vtcsm" category. init installs a handler that
 * copies those messages into m_logged and passes every message on to the previous handler; cleanup
 * restores that handler before the panel is destroyed.
 */
#include "ManagerAccess.h"
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTTemplateXml.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <memory>

using testsupport::HostEnvironment;
using testsupport::ModalHandler;
using testsupport::TemplateFolder;

namespace {

// Points at the running test's m_logged between init and cleanup; while it is null, captured
// messages are not recorded.
QStringList* g_logged = nullptr;
QtMessageHandler g_previousHandler = nullptr;

// Records only messages of the "vtcsm" category, then forwards every message to the previously
// installed handler, so ordinary test output still appears.
void captureLibraryLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_logged && qstrcmp(context.category, "vtcsm") == 0)
        g_logged->append(message);
    g_previousHandler(type, context, message);
}

// Emits one self-closing feature per class, numbered from 0: classesXml(3) gives codes C0, C1 and
// C2 named Class0 to Class2, which the tests expect in the tree as "C2[Class2]".
QByteArray classesXml(int classes)
{
    QByteArray xml;
    for (int i = 0; i < classes; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "  <feature code=\"C" + n + "\" name=\"Class" + n + "\" type=\"1\" datasetName=\"d\"/>\n";
    }
    return xml;
}

// "Alpha" sorts first, so a panel opens it; the class at the end is never
// closed.
QByteArray brokenAtTheEnd(int classes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template name=\"Alpha\" symbolDb=\"\">\n"
        + classesXml(classes) + "  <feature code=\"X\" name=\"unclosed\" type=\"1\">\n</template>\n";
}

// A well-formed "Alpha" template holding exactly the given number of classes.
QByteArray sound(int classes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template name=\"Alpha\" symbolDb=\"\">\n"
        + classesXml(classes) + "</template>\n";
}

// Reads the file into a fresh one-column model and returns its row count, or -1 when the read
// yields an empty template name.
int classesInFile(const QString& path)
{
    QStandardItemModel model(0, 1);
    TemplateReadError error;
    if (readTemplateFile(&model, path, false, {}, &error).name.isEmpty())
        return -1;
    return model.rowCount();
}

} // namespace

class tst_TemplateOnFirstNeed : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh environment, template folder and log, and the handler is installed
    // last.
    void init()
    {
        m_env = std::make_unique<HostEnvironment>();
        m_folder = std::make_unique<TemplateFolder>();
        m_logged.clear();
        g_logged = &m_logged;
        g_previousHandler = qInstallMessageHandler(captureLibraryLog);
    }
    // The handler goes back and g_logged is cleared before anything is torn down, so teardown
    // messages are not captured; the panel is destroyed before the folder and environment; no
    // modal dialog may be left open.
    void cleanup()
    {
        qInstallMessageHandler(g_previousHandler);
        g_logged = nullptr;
        m_panel.reset();
        m_folder.reset();
        m_env.reset();
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The file changes between the panel's construction and its first
    // showing: the tree shows what the file holds when it is shown.
    void aPanelNeverShownReadsNoTemplateBody()
    {
        // Writing 300 classes now and 5 later shows that the tree reflects the file when it is
        // shown, not when the panel is constructed.
        const QString path = m_folder->write("alpha.xml", sound(300));
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        QCoreApplication::processEvents();
        PanelAccess access(m_panel.get());
        // The catalogue and its menu are there as before; the body is not read.
        QCOMPARE(access.templateGroup()->checkedAction()->text(), QString("Alpha"));
        QCOMPARE(access.store()->checkedLocator(), path);
        // An empty seen version proves only the catalogue was read, not the body.
        QVERIFY(!access.store()->seenVersion(path));
        QCOMPARE(access.model()->rowCount(), 0);

        m_folder->write("alpha.xml", sound(5));
        QCoreApplication::processEvents();
        QVERIFY(!access.store()->seenVersion(path));
        m_panel->show();
        QCOMPARE(access.model()->rowCount(), 5);
        // After the first show, the store records the file's current version.
        QCOMPARE(access.store()->seenVersion(path), VTTemplateStore::versionOf(path));
        QCOMPARE(m_logged, QStringList());
    }

    // The scan proved the file sound; by the first showing it is not.
    void aTemplateThatDoesNotOpenIsReportedOnceOnFirstShow()
    {
        m_folder->write("alpha.xml", sound(300));
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        // The file breaks after construction and before the first show, and nothing may be logged
        // until the panel is shown.
        m_folder->write("alpha.xml", brokenAtTheEnd(300));
        QCoreApplication::processEvents();
        QCOMPARE(m_logged, QStringList());

        m_panel->show();
        QCOMPARE(m_logged.size(), 1);
        QVERIFY2(m_logged.first().startsWith("Template \"Alpha\" does not open from"), qPrintable(m_logged.first()));
        // A second show must not report the failure again: the log keeps one entry and the model
        // stays empty.
        m_panel->hide();
        m_panel->show();
        QCOMPARE(m_logged.size(), 1);
        QCOMPARE(PanelAccess(m_panel.get()).model()->rowCount(), 0);
    }

    void showingThePanelShowsTheFirstTemplate()
    {
        m_folder->write("alpha.xml", sound(300));
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        PanelAccess access(m_panel.get());
        QCOMPARE(access.model()->rowCount(), 0);
        m_panel->show();
        // Waits for exposure so the check follows a real showing.
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        QCOMPARE(access.model()->rowCount(), 300);
        QCOMPARE(access.model()->item(299)->text(), QString("C299[Class299]"));
        QCOMPARE(m_logged, QStringList());
    }

    void searchOnANeverShownPanelFindsTheRealTree()
    {
        m_folder->write("alpha.xml", sound(300));
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        // The search runs before any show, so it must read the body itself; otherwise it would
        // find nothing in an empty tree.
        m_panel->findChild<QLineEdit*>("lineEdit")->setText("Class123");
        m_panel->findChild<QPushButton*>("pushButton")->click();
        auto* tree = m_panel->findChild<QTreeView*>("treeView");
        QCOMPARE(tree->currentIndex().data().toString(), QString("C123[Class123]"));

        // The class found is the one an activation takes.
        QMetaObject::invokeMethod(m_panel.get(), "onTreeViewDoubleClicked", Q_ARG(QModelIndex, tree->currentIndex()));
        // With no host, the activation ends with this message, which names the class the search
        // selected.
        QCOMPARE(m_logged, QStringList("Activation of \"C123[Class123]\" ended: the host gave the panel no map "
                                       "information provider"));
    }

    // The manager's save writes what the manager read from the file, never
    // a tree the panel has not read yet.
    void managementOnANeverShownPanelSavesTheWholeTemplate()
    {
        const QString path = m_folder->write("alpha.xml", sound(300));
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        PanelAccess access(m_panel.get());
        int managerRows = -1;
        bool saved = false;
        // Runs on each modal widget, ignores any that is not a manager, records the manager's row
        // count, saves, then rejects the dialog to close it.
        ModalHandler handler([&](QWidget* modal) {
            auto* manager = qobject_cast<VTSymbolicManager*>(modal);
            if (!manager)
                return;
            VTSymbolicManagerTestAccess managerAccess(manager);
            managerRows = managerAccess.model()->rowCount();
            saved = managerAccess.saveTemplate();
            manager->reject();
        });
        // Triggering Management opens the manager modally; the handler must have run.
        managementAction()->trigger();
        QVERIFY(handler.handled());
        QCOMPARE(managerRows, 300);
        QVERIFY(saved);
        // The save kept all 300 classes, and the panel's model holds them even before the first
        // show.
        QCOMPARE(classesInFile(path), 300);
        QCOMPARE(access.model()->rowCount(), 300);
        m_panel->show();
        QCOMPARE(access.model()->rowCount(), 300);
    }

    // A manager a host opens on the catalogue of a panel never shown: the
    // panel reads the template as saved once it is shown.
    void aSaveBeforeTheFirstShowIsWhatTheShowShows()
    {
        const QString path = m_folder->write("alpha.xml", sound(300));
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        PanelAccess access(m_panel.get());
        {
            // The manager is scoped so that it is gone before the show; it drops the first class,
            // C0, and saves.
            PanelManager manager(path, m_panel.get());
            VTSymbolicManagerTestAccess managerAccess(&manager);
            QCOMPARE(managerAccess.model()->rowCount(), 300);
            managerAccess.model()->removeRow(0);
            QVERIFY(managerAccess.saveTemplate());
        }
        QCOMPARE(classesInFile(path), 299);
        // The panel has still read nothing, so the show must read the saved file: 299 rows
        // starting at C1.
        QCOMPARE(access.model()->rowCount(), 0);
        m_panel->show();
        QCOMPARE(access.model()->rowCount(), 299);
        QCOMPARE(access.model()->item(0)->text(), QString("C1[Class1]"));
    }

private:
    // Looks the Management entry up by its text and returns null when no entry has that text.
    QAction* managementAction() const
    {
        for (QAction* action : PanelAccess(m_panel.get()).templateMenu()->actions()) {
            if (action->text() == "Management")
                return action;
        }
        return nullptr;
    }

    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<TemplateFolder> m_folder;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
    QStringList m_logged;
};

QTEST_MAIN(tst_TemplateOnFirstNeed)
#include "tst_templateonfirstneed.moc"
