/*
 * Drives the symbolic-mapping panel's "Management" entry from start to finish. Each test starts
 * from a shown panel holding the Roads template, which was written to a scratch folder. It then
 * opens the manager from the template menu or from the tree's context menu and checks what the
 * modal manager showed and what reached the panel afterwards. runManagement is the shared path: it
 * arms a modal callback that records what the manager displayed, runs an optional step inside the
 * dialog and clicks Cancel, while any other modal is dismissed with Escape. PanelSnapshot captures
 * the panel's visible and stored state, so a cancelled run can be compared with the state before
 * it.
 */
#include "ManagerAccess.h"
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTSymbolicFeature.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>

using testsupport::HostEnvironment;
using testsupport::ModalHandler;
using testsupport::TemplateFolder;

namespace {

// "0100_1[highway]" comes first in tree order, one level down; the top-level
// "0100_1[Highway]" differs from it only in letter case.
const QByteArray roadsTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<template name="Roads" symbolDb="RoadSymbols">
 <feature code="0100" name="Transport">
  <feature code="0100_1" name="highway" type="3" datasetName="roads" renderField="code">
   <fields>
    <field fieldName="code" value="0100_1" fieldType="4"/>
    <field fieldName="LANES" value="2" fieldType="2"/>
   </fields>
  </feature>
 </feature>
 <feature code="0100_1" name="Highway" type="3"/>
 <feature code="0200" name="Water" type="4" datasetName="water"/>
</template>
)";

// Written beside roads.xml so the template menu has two entries. Rivers has one top-level feature
// and Roads has three, so init's row count of 3 also proves that openRoads really switched
// templates.
const QByteArray riversTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<template name="Rivers" symbolDb="">
 <feature code="0300" name="River" type="3"/>
</template>
)";

/// Everything of the panel that the manager must not touch before it saves.
struct PanelSnapshot
{
    // One line per model item, built by describeTree, indented two spaces per nesting level.
    QStringList tree;
    // Template menu texts in menu order, with "*" appended to each checked entry.
    QStringList menu;
    QMap<QString, QString> files;
    // One "key=name/symbolDb" line per template info, in map order.
    QStringList infos;
    // Text of the checked template action, or empty when none is checked.
    QString checked;
    // Bytes of roads.xml on disk; it stays empty if the file cannot be opened.
    QByteArray fileContent;

    // All six fields must match, so a single changed tree line, menu mark or file byte makes two
    // snapshots unequal.
    bool operator==(const PanelSnapshot& other) const
    {
        return tree == other.tree && menu == other.menu && files == other.files && infos == other.infos
            && checked == other.checked && fileContent == other.fileContent;
    }
};

// Flattens the model depth-first, with each child following its parent. Each line holds the item
// text, the feature's code/name/datasetName, its fields joined as "name=value" with commas, and
// "checkable" when that flag is set. For example, fields code=0100_1 and LANES=2 become
// "code=0100_1,LANES=2".
void describeTree(const QStandardItem* parent, const QString& indent, QStringList& out)
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        const QStandardItem* item = parent->child(row);
        const VTSymbolicFeature feature = featureOf(item);
        QStringList values;
        for (const VTSymbolicField& field : feature.fields)
            values << field.fieldName + "=" + field.value;
        out << indent + item->text() + " " + feature.code + "/" + feature.name + "/" + feature.datasetName + " "
                   + values.join(",") + (item->isCheckable() ? " checkable" : "");
        describeTree(item, indent + "  ", out);
    }
}

// Returns a viewport-relative point, which is the coordinate system requestContextMenu expects.
QPoint centreOf(QTreeView* tree, const QModelIndex& index) { return tree->visualRect(index).center(); }

void requestContextMenu(QTreeView* tree, const QPoint& pos)
{
    // Builds a mouse-reason event whose local position is in viewport coordinates and whose global
    // position is mapped from it, which matches what a real right click produces.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, tree->viewport()->mapToGlobal(pos));
    // Delivered synchronously. Any menu the panel then opens with exec() runs its own nested loop,
    // which is why PopupHandler has to be armed before this call.
    QApplication::sendEvent(tree->viewport(), &event);
}

/// Runs `action` on the next popup menu that appears (polled every 10 ms).
class PopupHandler : public QObject
{
public:
    // The tick budget is timeoutMs / 10; for example, 300 ms gives 30 polls before the handler
    // gives up for good.
    PopupHandler(std::function<void(QMenu*)> action, int timeoutMs = 2000)
        : m_action(std::move(action)), m_remaining(timeoutMs / 10)
    {
        m_timer.setInterval(10);
        // The timer fires from whatever event loop is running, including a menu's nested exec()
        // loop, so the action can reach a menu while the code that opened it is still blocked.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Only a popup that is a QMenu counts; any other popup widget is treated like a miss
            // and uses up one tick.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                // The timer is stopped before the action runs, so an action that spins nested
                // loops cannot run the handler a second time.
                m_timer.stop();
                m_handled = true;
                m_action(menu);
            } else if (--m_remaining <= 0) {
                m_timer.stop();
            }
        });
        m_timer.start();
    }
    bool handled() const { return m_handled; }

private:
    std::function<void(QMenu*)> m_action;
    QTimer m_timer;
    // Polls left before giving up.
    int m_remaining;
    bool m_handled = false;
};

/// What the manager showed while it ran.
struct SeenManager
{
    // Set only once a VTSymbolicManager has actually appeared as a modal.
    bool opened = false;
    QString templatePath;
    // Display text of the manager tree's current index, or empty when it has none.
    QString current;
    QString featureName;
    // Starts out true, so an assertion that the manager was unmodified passes only when the
    // manager really opened and reported false.
    bool modified = true;
    // True only when the manager's parent is the panel and the manager is also modal.
    bool parentIsPanel = false;
};

} // namespace

// Each test gets a fresh host environment, template folder and panel through init, and cleanup
// tears them down in reverse order.
class tst_Management : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The host environment is created before the folder and the panel, and it is released last
        // in cleanup.
        m_env = std::make_unique<HostEnvironment>();
        m_folder = std::make_unique<TemplateFolder>();
        m_roadsPath = m_folder->write("roads.xml", roadsTemplate);
        m_folder->write("rivers.xml", riversTemplate);
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        openRoads();
        // Looked up after openRoads; the panel owns this view, so the pointer lives only as long
        // as m_panel.
        m_tree = m_panel->findChild<QTreeView*>("treeView");
        QCOMPARE(access().model()->rowCount(), 3);
        m_panel->show();
        // Context menus and visualRect need a laid-out view that is on screen, so tests must not
        // start before the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    }
    void cleanup()
    {
        m_panel.reset();
        m_folder.reset();
        m_env.reset();
        // If a handler left a dialog or menu open, this test fails here rather than disturbing the
        // next one.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!QApplication::activePopupWidget());
    }

    void managementPreselectsThePanelsCurrentClass_data()
    {
        // Path of row numbers from the root to the panel's current item; an empty list leaves the
        // current item unset.
        QTest::addColumn<QList<int>>("panelCurrent");
        QTest::addColumn<QString>("managerCurrent");
        QTest::addColumn<QString>("featureName");
        QTest::newRow("no current item: first top-level node") << QList<int>() << "0100[Transport]" << "Transport";
        QTest::newRow("same text") << QList<int>{2} << "0200[Water]" << "Water";
        QTest::newRow("nested") << QList<int>{0, 0} << "0100_1[highway]" << "highway";
        // Panel row 1 is the top-level "0100_1[Highway]", but the expected choice is the nested
        // "0100_1[highway]". The lookup therefore has to ignore letter case and take the first
        // match in tree order.
        QTest::newRow("case differs: first in tree order") << QList<int>{1} << "0100_1[highway]" << "highway";
    }
    void managementPreselectsThePanelsCurrentClass()
    {
        QFETCH(QList<int>, panelCurrent);
        QFETCH(QString, managerCurrent);
        QFETCH(QString, featureName);
        if (!panelCurrent.isEmpty())
            m_tree->setCurrentIndex(panelIndex(panelCurrent));

        // A null trigger means the template menu's "Management" entry opens the manager.
        const SeenManager seen = runManagement(nullptr);

        QVERIFY(seen.opened);
        QVERIFY(seen.parentIsPanel);
        QCOMPARE(seen.templatePath, m_roadsPath);
        QCOMPARE(seen.current, managerCurrent);
        QCOMPARE(seen.featureName, featureName);
        QVERIFY(!seen.modified);
        // After Cancel, no manager may remain among the panel's children.
        QVERIFY(m_panel->findChildren<VTSymbolicManager*>().isEmpty());
    }

    // A host connects to the panel only; what the manager fails to write
    // reaches it there, with its kind.
    void managersFailuresReachThePanelsHost()
    {
        // Listens only on the panel, as a host would, so the manager's signals have to be
        // forwarded to it.
        QSignalSpy failed(m_panel.get(), &VTControlSymbolicMapping::failed);
        // Both signals are emitted while the manager is still open, and the panel reports them
        // before Cancel closes it.
        const SeenManager seen = runManagement(nullptr, [](VTSymbolicManager* manager) {
            emit manager->templateNotSaved("Roads", "/no/roads.xml", "disk full");
            emit manager->templateNotExported("Roads", "/no/out.xml", "no folder");
        });
        QVERIFY(seen.opened);
        QCOMPARE(failed.count(), 2);
        // Argument 0 of each emission is the Failure kind. The rest are the template name, path
        // and message, in the order the manager emitted them.
        QCOMPARE(failed[0][0].value<VTControlSymbolicMapping::Failure>(),
                 VTControlSymbolicMapping::Failure::TemplateNotSaved);
        QCOMPARE(failed[0].mid(1), (QVariantList{"Roads", "/no/roads.xml", "disk full"}));
        QCOMPARE(failed[1][0].value<VTControlSymbolicMapping::Failure>(),
                 VTControlSymbolicMapping::Failure::TemplateNotExported);
        QCOMPARE(failed[1].mid(1), (QVariantList{"Roads", "/no/out.xml", "no folder"}));
    }

    void currentClassMissingFromTheFilePreselectsNothing()
    {
        // Top-level Water row; its new text names a code that does not exist in roads.xml.
        QStandardItem* water = access().model()->item(2);
        water->setText("0999[Renamed]");
        m_tree->setCurrentIndex(water->index());
        const SeenManager seen = runManagement(nullptr);
        QVERIFY(seen.opened);
        // Nothing is preselected; once the tree has the focus the view itself
        // makes its first row current.
        QVERIFY2(seen.current.isEmpty() || seen.current == "0100[Transport]", qPrintable(seen.current));
    }

    void withoutOpenTemplateNothingOpens_data()
    {
        QTest::addColumn<bool>("uncheck");
        QTest::newRow("no checked entry") << true;
        QTest::newRow("checked entry without a file") << false;
    }
    void withoutOpenTemplateNothingOpens()
    {
        QFETCH(bool, uncheck);
        // With "Roads" opened by init, this is the checked Roads action.
        QAction* checked = access().templateGroup()->checkedAction();
        if (uncheck) {
            checked->setChecked(false);
            QCOMPARE(access().templateGroup()->checkedAction(), nullptr);
        } else {
            // Adds an entry whose file path is empty, which is the "checked entry without a file"
            // row.
            access().addTemplate("Orphan", QString(), TemplateInfo{"Orphan", QString()});
        }
        const SeenManager seen = runManagement(nullptr);
        QVERIFY(!seen.opened);
        QVERIFY(m_panel->findChildren<VTSymbolicManager*>().isEmpty());
    }

    void contextMenuOpensOnlyOverAnItem()
    {
        m_tree->expandAll();
        // Three pixels above the viewport's bottom edge, below the few rows Roads shows; the next
        // line checks that no item lies there.
        const QPoint belowTheItems(5, m_tree->viewport()->height() - 3);
        QVERIFY(!m_tree->indexAt(belowTheItems).isValid());
        // Closes any menu that does appear; its 300 ms budget ends before the 350 ms wait, so
        // handled() reflects the whole window.
        PopupHandler popup([](QMenu* menu) { menu->close(); }, 300);
        requestContextMenu(m_tree, belowTheItems);
        QTest::qWait(350);
        QVERIFY(!popup.handled());
    }

    void contextMenuEntryOpensTheManagerOnTheCurrentItem()
    {
        m_tree->expandAll();
        // Water is made current while the mouse will be over the nested highway row. This shows
        // that the entry acts on the current item, not the one that was clicked.
        m_tree->setCurrentIndex(panelIndex({2}));
        const QModelIndex underMouse = panelIndex({0, 0});

        QStringList entries;
        QPointer<QWidget> menuParent;
        PopupHandler popup([&](QMenu* menu) {
            menuParent = menu->parentWidget();
            for (QAction* action : menu->actions())
                entries << action->text();
            // Clicks the first entry; the test then checks that it is the only one, "Management".
            QAction* management = menu->actions().value(0);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(management).center());
        });
        // The popup handler clicks inside the menu's nested loop, and the manager that opens is
        // then caught by runManagement's modal callback.
        const SeenManager seen = runManagement([&] { requestContextMenu(m_tree, centreOf(m_tree, underMouse)); });

        QVERIFY(popup.handled());
        QCOMPARE(entries, QStringList{"Management"});
        QCOMPARE(menuParent.data(), m_tree);
        QVERIFY(seen.opened);
        QCOMPARE(seen.current, QString("0200[Water]"));
        // Neither the right click nor the manager may move the panel's current item.
        QCOMPARE(m_tree->currentIndex(), panelIndex({2}));
    }

    // Read anew after the manager's save or a colleague's change, the tree
    // keeps its open groups and current class, and so its palette.
    void aTemplateReadAnewKeepsTheTreesState_data()
    {
        QTest::addColumn<bool>("savedInTheManager");
        QTest::newRow("saved in the manager") << true;
        QTest::newRow("changed by a colleague") << false;
    }
    void aTemplateReadAnewKeepsTheTreesState()
    {
        QFETCH(bool, savedInTheManager);
        // Expands Transport and makes its nested highway row current; both must survive the
        // reread.
        m_tree->setExpanded(panelIndex({0}), true);
        m_tree->setCurrentIndex(panelIndex({0, 0}));
        if (savedInTheManager) {
            const SeenManager seen = runManagement(nullptr, [](VTSymbolicManager* manager) {
                VTSymbolicManagerTestAccess manage(manager);
                // Selects the manager's top-level Water node and renames it in the name cell (row
                // 0, column 1) of its feature table.
                manage.select(manage.node({2}));
                manage.featureTable()->item(0, 1)->setText("Lakes");
                // The holder stays alive until OK has been clicked, so the confirmation box that
                // the save raises is answered "&Yes".
                const auto yes = testsupport::answerMessageBox("&Yes");
                QTest::mouseClick(manage.okButton(), Qt::LeftButton);
            });
            QVERIFY(seen.opened);
        } else {
            QByteArray changed = roadsTemplate;
            changed.replace("name=\"Water\"", "name=\"Lakes\"");
            // The panel has to notice this rewrite of roads.xml by itself; QTRY_COMPARE below
            // polls until the tree text changes.
            m_folder->write("roads.xml", changed);
        }
        QTRY_COMPARE(access().model()->item(2)->text(), QString("0200[Lakes]"));
        QVERIFY(m_tree->isExpanded(panelIndex({0})));
        QCOMPARE(m_tree->currentIndex(), panelIndex({0, 0}));
        QCOMPARE(m_tree->currentIndex().data().toString(), QString("0100_1[highway]"));
    }

    void cancelLeavesThePanelAsItWas()
    {
        m_tree->setCurrentIndex(panelIndex({0, 0}));
        const PanelSnapshot before = snapshot();

        bool edited = false;
        // A custom handler is used instead of runManagement because this test has to edit inside
        // the dialog and then cancel.
        ModalHandler edit([&](QWidget* modal) {
            auto* manager = qobject_cast<VTSymbolicManager*>(modal);
            if (!manager) {
                QTest::keyClick(modal, Qt::Key_Escape);
                return;
            }
            VTSymbolicManagerTestAccess manage(manager);
            // Row 1, column 1 holds the code and row 0, column 1 holds the name, so together they
            // turn the node into "0100_9[Motorway]".
            manage.featureTable()->item(1, 1)->setText("0100_9");
            manage.featureTable()->item(0, 1)->setText("Motorway");
            manage.lineEdit()->setText("Renamed roads");
            // Confirms the edits really reached the manager and marked it modified, so the equal
            // snapshot afterwards shows that Cancel discarded them.
            edited = manage.node({0, 0})->text() == "0100_9[Motorway]" && manage.modified();
            QTest::mouseClick(manage.cancelButton(), Qt::LeftButton);
        });
        menuEntry("Management")->trigger();

        QVERIFY(edit.handled());
        QVERIFY(edited);
        // QVERIFY is used because PanelSnapshot is compared through its own operator==.
        QVERIFY(snapshot() == before);
        QCOMPARE(m_tree->currentIndex(), panelIndex({0, 0}));
    }

private:
    // The wrapper is rebuilt on each call around the current panel.
    PanelAccess access() const { return PanelAccess(m_panel.get()); }

    // Walks row numbers from the root: {0, 0} is the first child of the first top-level row, and
    // an empty list gives the invalid root index.
    QModelIndex panelIndex(const QList<int>& rows) const
    {
        QModelIndex index;
        for (int row : rows)
            index = access().model()->index(row, 0, index);
        return index;
    }

    // The panel opens "Rivers" (it sorts first); pick "Roads" in its menu.
    void openRoads()
    {
        QMenu* menu = access().templateMenu();
        QVERIFY(menu);
        // Looks the action up by object name among the menu's children, not by its text.
        QAction* roads = menu->findChild<QAction*>("Roads");
        QVERIFY(roads);
        roads->trigger();
        QCOMPARE(access().templateGroup()->checkedAction(), roads);
    }

    QAction* menuEntry(const QString& text) const
    {
        // Matches the visible text and returns the first hit, or nullptr when no entry has that
        // text.
        for (QAction* action : access().templateMenu()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // Runs `trigger` (by default the template menu's "Management" entry) and
    // records what the manager showed, then cancels it.
    SeenManager runManagement(const std::function<void()>& trigger,
                              const std::function<void(VTSymbolicManager*)>& inside = {})
    {
        SeenManager seen;
        // Runs on each modal that appears within 1000 ms; a modal that is not the manager gets
        // Escape so it cannot block the run.
        ModalHandler look([&](QWidget* modal) {
            auto* manager = qobject_cast<VTSymbolicManager*>(modal);
            if (!manager) {
                QTest::keyClick(modal, Qt::Key_Escape);
                return;
            }
            VTSymbolicManagerTestAccess manage(manager);
            seen.opened = true;
            seen.parentIsPanel = manager->parentWidget() == m_panel.get() && manager->isModal();
            seen.templatePath = manage.templatePath();
            seen.current = manager->getTreeView()->currentIndex().data().toString();
            // Row 0, column 1 of the feature table holds the selected feature's name, for example
            // "Transport" when Transport is preselected.
            seen.featureName = manage.featureTable()->item(0, 1)->text();
            seen.modified = manage.modified();
            if (inside)
                inside(manager);
            // Always cancels after `inside`, so nothing is saved unless `inside` itself pressed
            // OK.
            QTest::mouseClick(manage.cancelButton(), Qt::LeftButton);
        }, 1000);
        if (trigger)
            trigger();
        else
            menuEntry("Management")->trigger();
        // Processes events that were posted during the run before the caller reads `seen`.
        QTest::qWait(0);
        return seen;
    }

    PanelSnapshot snapshot() const
    {
        PanelSnapshot shot;
        describeTree(access().model()->invisibleRootItem(), QString(), shot.tree);
        if (QMenu* menu = access().templateMenu()) {
            for (QAction* action : menu->actions())
                shot.menu << action->text() + (action->isChecked() ? "*" : "");
        }
        shot.files = access().templateFiles();
        // Flattens each template info into "key=name/symbolDb".
        for (auto it = access().templateInfos().cbegin(); it != access().templateInfos().cend(); ++it)
            shot.infos << it.key() + "=" + it->name + "/" + it->symbolDb;
        if (QAction* checked = access().templateGroup()->checkedAction())
            shot.checked = checked->text();
        // Reads the file from disk so that a save made despite Cancel would show up as a content
        // change.
        QFile file(m_roadsPath);
        if (file.open(QIODevice::ReadOnly))
            shot.fileContent = file.readAll();
        return shot;
    }

    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<TemplateFolder> m_folder;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
    QTreeView* m_tree = nullptr;
    QString m_roadsPath;
};

QTEST_MAIN(tst_Management)
#include "tst_management.moc"
