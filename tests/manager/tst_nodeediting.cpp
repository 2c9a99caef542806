/*
 * Drives the symbolic-feature manager through its tree actions and checks how nodes are numbered,
 * inserted, deleted, moved and checked. Each test starts from a manager opened on a file that does
 * not exist, so the tree model begins empty. Nodes are built only through the actions a user would
 * trigger: addRoot and addChild fire an action and then read back the last item of the affected
 * group. Tests that look at the modified flag clear it first through the test-access wrapper, so
 * later assertions judge only the step under test. cleanup releases the panel and fails if any
 * top-level window is still visible.
 */
#include "ManagerAccess.h"
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTControlSymbolicMapping.h"
#include "VTSymbolicFeature.h"
#include "VTSymbolicManager.h"

#include <QAction>
#include <QApplication>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace testsupport;

// One slot per node-editing behaviour. init and cleanup run around every slot, so each slot sees a
// fresh manager and an empty model.
class tst_NodeEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newRootNodesAreNumberedOneAfterAnother();
    void newRootNodeCodeSkipsUsedNumbers_data();
    void newRootNodeCodeSkipsUsedNumbers();
    void newChildNodesExtendTheirParentsCode();
    void childNumberingCountsOnlyTheOwnSiblingGroup();
    void newNodeIsAnUncheckedNewFeature();
    void insertNodeStandsBeforeTheCurrentTopLevelNode();
    void insertNodeBeforeAChildTakesTheChildRule();
    void nodeCommandsWithoutCurrentNodeDoNothing();
    void deleteAsksAndCancelChangesNothing();
    void deleteRemovesTheNodeWithItsSubtree();
    void deletingTheLastChildMakesTheParentNonTristate();
    void deletingTheLastNodeClearsTablesAndDisablesUpDown();
    void upAndDownMoveTheNodeWithItsChildren();
    void upAndDownAtTheEndsOfTheGroupDoNothing();
    void upDownEnabledByPosition_data();
    void upDownEnabledByPosition();
    void checkingTheLastUncheckedChildChecksTheParent();
    void uncheckingOneChildMakesTheParentPartiallyChecked();
    void checkingAParentChecksEveryDescendant();
    void firstChildOfACheckedLeafIsChecked();
    void checkBoxChangesDoNotMarkTheTemplateModified();
    void checkBoxesOfALoadedTemplateStayConsistent();

private:
    // The helpers read their results back from the model after the action runs, so they rely on
    // new nodes being appended at the end of their group.
    QStandardItem* addRoot();
    QStandardItem* addChild(QStandardItem* parent);
    void makeCurrent(QStandardItem* item);
    void trigger(const char* actionName);
    QAction* action(const char* actionName) const;
    QString featureCell(int row) const;
    QStringList texts(const QStandardItem* parent) const;

    // Owned here and released in cleanup. The manager is held only by a raw pointer, and cleanup
    // just clears it after resetting the panel that was passed to its constructor.
    std::unique_ptr<TemplateFolder> m_folder;
    std::unique_ptr<HostEnvironment> m_environment;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
    VTSymbolicManager* m_manager = nullptr;
    // Model and tree are looked up in init and belong to the manager created there.
    QStandardItemModel* m_model = nullptr;
    QTreeView* m_tree = nullptr;
};

void tst_NodeEditing::init()
{
    m_folder = std::make_unique<TemplateFolder>();
    m_environment = std::make_unique<HostEnvironment>();
    m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
    // A file that does not exist opens the manager on an empty tree.
    m_manager = new PanelManager(m_environment->dir() + "/none.xml", m_panel.get());
    // Found by object name, so renaming the tree widget breaks every test here.
    m_tree = m_manager->findChild<QTreeView*>("treeView");
    QVERIFY(m_tree);
    m_model = qobject_cast<QStandardItemModel*>(m_tree->model());
    QVERIFY(m_model);
    testModel(m_model);
    // An empty model is the precondition for the numbering checks, which expect the first root to
    // be 0100_1.
    QCOMPARE(m_model->rowCount(), 0);
}

void tst_NodeEditing::cleanup()
{
    // The panel goes first, then the environment and the folder. The manager pointer is cleared,
    // not deleted.
    m_panel.reset();
    m_manager = nullptr;
    m_environment.reset();
    m_folder.reset();
    // A visible window here means a dialog or the manager stayed open after the test. Its object
    // name becomes the failure message.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
}

// Fires the new-root action and returns the last top-level item, which the tests take to be the
// node just added.
QStandardItem* tst_NodeEditing::addRoot()
{
    trigger("actionNew_root_node");
    return m_model->item(m_model->rowCount() - 1);
}

// The new-child action works on the current node, so the parent is made current first. The child
// is read back as the parent's last row.
QStandardItem* tst_NodeEditing::addChild(QStandardItem* parent)
{
    makeCurrent(parent);
    trigger("actionNew_child_node");
    return parent->child(parent->rowCount() - 1);
}

// A null item clears the current index, which the tests use to check commands with nothing
// selected.
void tst_NodeEditing::makeCurrent(QStandardItem* item)
{
    m_tree->setCurrentIndex(item ? item->index() : QModelIndex());
}

// Returns null when no child action carries that object name.
QAction* tst_NodeEditing::action(const char* actionName) const
{
    return m_manager->findChild<QAction*>(QString::fromLatin1(actionName));
}

// A missing action fails the test with its name. QVERIFY2 returns only from this helper, so the
// calling test keeps running after the failure is recorded.
void tst_NodeEditing::trigger(const char* actionName)
{
    QAction* found = action(actionName);
    QVERIFY2(found, actionName);
    found->trigger();
}

// Reads column 1, the value column, of the feature table. Row 0 holds the name and row 1 the code.
// A missing table or cell yields an empty string.
QString tst_NodeEditing::featureCell(int row) const
{
    auto* table = m_manager->findChild<QTableWidget*>("tableWidget_feature");
    QTableWidgetItem* cell = table ? table->item(row, 1) : nullptr;
    return cell ? cell->text() : QString();
}

// A null parent stands for the top level, read through the model's invisible root item. Texts come
// back in row order.
QStringList tst_NodeEditing::texts(const QStandardItem* parent) const
{
    const QStandardItem* group = parent ? parent : m_model->invisibleRootItem();
    QStringList result;
    for (int row = 0; row < group->rowCount(); ++row)
        result << group->child(row)->text();
    return result;
}

// Two roots in a row are expected to get codes 0100_1 and 0100_2. Each display text is the code
// followed by the name in brackets, and each new node becomes current. The first add sets the
// modified flag.
void tst_NodeEditing::newRootNodesAreNumberedOneAfterAnother()
{
    VTSymbolicManagerTestAccess access(m_manager);
    QVERIFY(!access.modified());

    addRoot();
    QCOMPARE(texts(nullptr), QStringList({"0100_1[new_feature]"}));
    QCOMPARE(m_tree->currentIndex(), m_model->index(0, 0));
    QVERIFY(access.modified());

    addRoot();
    QCOMPARE(texts(nullptr), QStringList({"0100_1[new_feature]", "0100_2[new_feature]"}));
    QCOMPARE(m_tree->currentIndex(), m_model->index(1, 0));
    // Row 1 of the feature table shows the code of the current node, here the second root.
    QCOMPARE(featureCell(1), QString("0100_2"));
}

// Each row lists codes to give existing roots and the code the next root must get. Only codes that
// begin with 0100_ count, the highest suffix wins and gaps stay open. For example, 0100_5 and
// 0100_2 give 0100_6, while A0100_7 and 0200_9 count as nothing.
void tst_NodeEditing::newRootNodeCodeSkipsUsedNumbers_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("gap is not filled") << QStringList{"0100_1", "0100_3"} << "0100_4";
    QTest::newRow("highest anywhere in the group") << QStringList{"0100_5", "0100_2"} << "0100_6";
    QTest::newRow("zero does not reach one") << QStringList{"0100_0"} << "0100_1";
    QTest::newRow("one") << QStringList{"0100_1"} << "0100_2";
    QTest::newRow("A0100_7 counts as zero") << QStringList{"A0100_7"} << "0100_1";
    QTest::newRow("A0100_7 beside 0100_1") << QStringList{"0100_1", "A0100_7"} << "0100_2";
    QTest::newRow("other prefix ignored") << QStringList{"0200_9"} << "0100_1";
}

void tst_NodeEditing::newRootNodeCodeSkipsUsedNumbers()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);

    // Every root added here is first numbered by the action and then has its stored code
    // overwritten. For {"0100_1", "0100_3"} the roots become 0100_1 and 0100_3, so the next one
    // must be 0100_4.
    for (const QString& code : codes) {
        QStandardItem* node = addRoot();
        VTSymbolicFeature feature = featureOf(node);
        feature.code = code;
        setFeatureOf(node, feature);
    }
    QStandardItem* added = addRoot();
    QCOMPARE(featureOf(added).code, expected);
    QCOMPARE(added->text(), expected + "[new_feature]");
}

// A child takes its parent's code plus an underscore and its own number within that parent. Under
// 0100_2 the children become 0100_2_1 and 0100_2_2, and a grandchild under the first becomes
// 0100_2_1_1.
void tst_NodeEditing::newChildNodesExtendTheirParentsCode()
{
    addRoot();
    QStandardItem* parent = addRoot();
    QCOMPARE(featureOf(parent).code, QString("0100_2"));

    QStandardItem* first = addChild(parent);
    QCOMPARE(first->text(), QString("0100_2_1[new_feature]"));
    QCOMPARE(m_tree->currentIndex(), first->index());
    QStandardItem* second = addChild(parent);
    QCOMPARE(second->text(), QString("0100_2_2[new_feature]"));
    // A parent with children is expected to be auto-tristate, so its check box follows its
    // children.
    QVERIFY(parent->isAutoTristate());

    QStandardItem* grandChild = addChild(first);
    QCOMPARE(grandChild->text(), QString("0100_2_1_1[new_feature]"));
}

// Three children under the first root must not raise the count for the second root, whose first
// child is still numbered 1.
void tst_NodeEditing::childNumberingCountsOnlyTheOwnSiblingGroup()
{
    QStandardItem* a = addRoot();
    QStandardItem* b = addRoot();
    addChild(a);
    addChild(a);
    addChild(a);
    QCOMPARE(addChild(b)->text(), QString("0100_2_1[new_feature]"));
}

// A fresh node is checkable, unchecked and has an icon. Its feature has the name new_feature, type
// 0, and an empty dataset, render field and field list.
void tst_NodeEditing::newNodeIsAnUncheckedNewFeature()
{
    QStandardItem* node = addRoot();
    QVERIFY(node->isCheckable());
    QCOMPARE(node->checkState(), Qt::Unchecked);
    QVERIFY(!node->icon().isNull());
    const VTSymbolicFeature feature = featureOf(node);
    QCOMPARE(feature.name, QString("new_feature"));
    QVERIFY(feature.datasetName.isEmpty());
    QVERIFY(feature.renderField.isEmpty());
    QCOMPARE(feature.type, 0);
    QVERIFY(feature.fields.isEmpty());
}

// Insert puts the new node in front of the current one but numbers it like a new root. With 0100_1
// to 0100_3 present it gets 0100_4 and takes row 2, pushing 0100_3 down to row 3.
void tst_NodeEditing::insertNodeStandsBeforeTheCurrentTopLevelNode()
{
    addRoot();
    addRoot();
    QStandardItem* third = addRoot();
    // The flag is cleared so the later check proves that the insert itself marks the template
    // modified.
    VTSymbolicManagerTestAccess(m_manager).modified() = false;

    makeCurrent(third);
    trigger("actionInsert_node");
    QCOMPARE(texts(nullptr), QStringList({"0100_1[new_feature]", "0100_2[new_feature]", "0100_4[new_feature]",
                                          "0100_3[new_feature]"}));
    QCOMPARE(m_tree->currentIndex(), m_model->index(2, 0));
    QVERIFY(VTSymbolicManagerTestAccess(m_manager).modified());
}

// Inserting before a child numbers the new node within the child's sibling group. With 0100_1_1
// and 0100_1_2 present it gets 0100_1_3, takes row 0 under the parent and becomes current.
void tst_NodeEditing::insertNodeBeforeAChildTakesTheChildRule()
{
    QStandardItem* parent = addRoot();
    QStandardItem* child = addChild(parent);
    addChild(parent);

    makeCurrent(child);
    trigger("actionInsert_node");
    QCOMPARE(texts(parent), QStringList({"0100_1_3[new_feature]", "0100_1_1[new_feature]",
                                         "0100_1_2[new_feature]"}));
    QCOMPARE(m_tree->currentIndex(), m_model->index(0, 0, parent->index()));
    QVERIFY(parent->isAutoTristate());
}

// With no current node, every node command is expected to do nothing: no dialog, no new child, no
// reordering and no modified flag.
void tst_NodeEditing::nodeCommandsWithoutCurrentNodeDoNothing()
{
    addRoot();
    makeCurrent(nullptr);
    VTSymbolicManagerTestAccess(m_manager).modified() = false;

    // The handler is ready to press Delete. Since it is never used, the test shows that the delete
    // command did not even ask.
    std::unique_ptr<ModalHandler> box = answerMessageBox("Delete");
    for (const char* name : {"actionNew_child_node", "actionInsert_node", "actionDelete_node", "actionUp",
                             "actionDown"})
        trigger(name);
    QVERIFY(!box->handled());
    QCOMPARE(texts(nullptr), QStringList({"0100_1[new_feature]"}));
    QVERIFY(!m_model->item(0)->hasChildren());
    QVERIFY(!VTSymbolicManagerTestAccess(m_manager).modified());
}

// Deleting asks first, in a warning box with exactly Delete and Cancel. Cancelling leaves the node
// and its child in place and the flag clear.
void tst_NodeEditing::deleteAsksAndCancelChangesNothing()
{
    QStandardItem* parent = addRoot();
    addChild(parent);
    makeCurrent(parent);
    VTSymbolicManagerTestAccess(m_manager).modified() = false;

    // SeenBox records the title, text, icon and button texts of the box the handler answered.
    SeenBox seen;
    std::unique_ptr<ModalHandler> box = answerMessageBox("Cancel", &seen);
    trigger("actionDelete_node");
    QVERIFY(box->handled());
    QCOMPARE(seen.title, QString("Delete node"));
    QCOMPARE(seen.text, QString("The node cannot be restored after deletion.\nAre you sure to delete it?"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.buttons.size(), 2);
    QVERIFY(seen.buttons.contains("Delete"));
    QVERIFY(seen.buttons.contains("Cancel"));

    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(parent->rowCount(), 1);
    QVERIFY(!VTSymbolicManagerTestAccess(m_manager).modified());

    // Closing the box is a cancel too.
    box = answerMessageBox(QString());
    trigger("actionDelete_node");
    QVERIFY(box->handled());
    QCOMPARE(m_model->rowCount(), 1);
}

// Deleting the second root also removes its child and grandchild. The third root keeps its code
// 0100_3, so codes are not renumbered after a delete.
void tst_NodeEditing::deleteRemovesTheNodeWithItsSubtree()
{
    addRoot();
    QStandardItem* doomed = addRoot();
    addChild(addChild(doomed));
    addRoot();
    makeCurrent(doomed);
    VTSymbolicManagerTestAccess(m_manager).modified() = false;

    std::unique_ptr<ModalHandler> box = answerMessageBox("Delete");
    trigger("actionDelete_node");
    QVERIFY(box->handled());
    QCOMPARE(texts(nullptr), QStringList({"0100_1[new_feature]", "0100_3[new_feature]"}));
    QVERIFY(VTSymbolicManagerTestAccess(m_manager).modified());
    // The tables follow the node that became current.
    QStandardItem* current = m_model->itemFromIndex(m_tree->currentIndex());
    QVERIFY(current);
    QCOMPARE(featureCell(1), featureOf(current).code);
}

// Once a parent loses its only child it is expected to drop auto-tristate, so its check state no
// longer follows children.
void tst_NodeEditing::deletingTheLastChildMakesTheParentNonTristate()
{
    QStandardItem* parent = addRoot();
    QStandardItem* child = addChild(parent);
    QVERIFY(parent->isAutoTristate());
    makeCurrent(child);

    std::unique_ptr<ModalHandler> box = answerMessageBox("Delete");
    trigger("actionDelete_node");
    QVERIFY(box->handled());
    QVERIFY(!parent->hasChildren());
    QVERIFY(!parent->isAutoTristate());
}

// The sole root is current right after it is added, so the delete applies to it without a
// makeCurrent call. Afterwards there is no current index, both feature cells are blank, and Up and
// Down are disabled.
void tst_NodeEditing::deletingTheLastNodeClearsTablesAndDisablesUpDown()
{
    addRoot();
    // Row 0 of the value column shows the name of the current node.
    QCOMPARE(featureCell(0), QString("new_feature"));

    std::unique_ptr<ModalHandler> box = answerMessageBox("Delete");
    trigger("actionDelete_node");
    QVERIFY(box->handled());
    QCOMPARE(m_model->rowCount(), 0);
    QVERIFY(!m_tree->currentIndex().isValid());
    QVERIFY(featureCell(0).isEmpty());
    QVERIFY(featureCell(1).isEmpty());
    QVERIFY(!action("actionUp")->isEnabled());
    QVERIFY(!action("actionDown")->isEnabled());
}

// Moving a root up and back down carries its whole subtree: the child list and the grandchild
// under the first child travel with it, and the moved root stays current.
void tst_NodeEditing::upAndDownMoveTheNodeWithItsChildren()
{
    addRoot();
    QStandardItem* moving = addRoot();
    addChild(addChild(moving));
    addChild(moving);
    // Child texts are recorded before the move, so both directions compare against the same list.
    const QStringList children = texts(moving);
    makeCurrent(moving);
    VTSymbolicManagerTestAccess(m_manager).modified() = false;

    trigger("actionUp");
    QCOMPARE(texts(nullptr), QStringList({"0100_2[new_feature]", "0100_1[new_feature]"}));
    QStandardItem* moved = m_model->item(0);
    QCOMPARE(texts(moved), children);
    QCOMPARE(moved->child(0)->rowCount(), 1);
    QCOMPARE(m_tree->currentIndex(), m_model->index(0, 0));
    // The moved subtree is still part of the model: its nodes can be made current.
    makeCurrent(moved->child(0)->child(0));
    QCOMPARE(m_tree->currentIndex().data().toString(), QString("0100_2_1_1[new_feature]"));
    // The moved root is made current again so that actionDown works on it rather than on the
    // grandchild.
    makeCurrent(moved);
    QVERIFY(VTSymbolicManagerTestAccess(m_manager).modified());

    trigger("actionDown");
    QCOMPARE(texts(nullptr), QStringList({"0100_1[new_feature]", "0100_2[new_feature]"}));
    moved = m_model->item(1);
    QCOMPARE(texts(moved), children);
    QCOMPARE(moved->child(0)->rowCount(), 1);
    QCOMPARE(m_tree->currentIndex(), m_model->index(1, 0));
}

// Up on the first child and Down on the last must leave both the order and the modified flag
// unchanged.
void tst_NodeEditing::upAndDownAtTheEndsOfTheGroupDoNothing()
{
    QStandardItem* parent = addRoot();
    QStandardItem* first = addChild(parent);
    QStandardItem* last = addChild(parent);
    VTSymbolicManagerTestAccess(m_manager).modified() = false;

    makeCurrent(first);
    trigger("actionUp");
    makeCurrent(last);
    trigger("actionDown");
    QCOMPARE(texts(parent), QStringList({"0100_1_1[new_feature]", "0100_1_2[new_feature]"}));
    QVERIFY(!VTSymbolicManagerTestAccess(m_manager).modified());
}

void tst_NodeEditing::upDownEnabledByPosition_data()
{
    // Each row builds topLevel roots, gives the given number of children to the root at topRow,
    // and names the node to make current. up and down are the expected enabled states of the two
    // actions.
    QTest::addColumn<int>("topLevel");
    QTest::addColumn<int>("children");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("childRow"); // -1: the top-level node itself
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");

    QTest::newRow("single top-level node") << 1 << 0 << 0 << -1 << false << false;
    QTest::newRow("single top-level, middle of three children") << 1 << 3 << 0 << 1 << false << false;
    QTest::newRow("single top-level, first of three children") << 1 << 3 << 0 << 0 << false << false;
    QTest::newRow("first top-level") << 3 << 0 << 0 << -1 << false << true;
    QTest::newRow("middle top-level") << 3 << 0 << 1 << -1 << true << true;
    QTest::newRow("last top-level") << 3 << 0 << 2 << -1 << true << false;
    QTest::newRow("lone child") << 2 << 1 << 0 << 0 << false << false;
    QTest::newRow("first child") << 2 << 3 << 0 << 0 << false << true;
    QTest::newRow("middle child") << 2 << 3 << 0 << 1 << true << true;
    QTest::newRow("last child") << 2 << 3 << 0 << 2 << true << false;
}

void tst_NodeEditing::upDownEnabledByPosition()
{
    QFETCH(int, topLevel);
    QFETCH(int, children);
    QFETCH(int, topRow);
    QFETCH(int, childRow);
    QFETCH(bool, up);
    QFETCH(bool, down);

    for (int i = 0; i < topLevel; ++i)
        addRoot();
    // All children go under the root at topRow, the same root from which the current node is
    // picked.
    for (int i = 0; i < children; ++i)
        addChild(m_model->item(topRow));
    // Start with no current node and the opposite state, so that each flag
    // is really set by the node becoming current.
    makeCurrent(nullptr);
    action("actionUp")->setEnabled(!up);
    action("actionDown")->setEnabled(!down);

    QStandardItem* node = m_model->item(topRow);
    makeCurrent(childRow < 0 ? node : node->child(childRow));
    QCOMPARE(action("actionUp")->isEnabled(), up);
    QCOMPARE(action("actionDown")->isEnabled(), down);
}

// Check states are set directly on the items and the parent is expected to follow: one of two
// children checked gives partially checked, and both give checked.
void tst_NodeEditing::checkingTheLastUncheckedChildChecksTheParent()
{
    QStandardItem* parent = addRoot();
    QStandardItem* a = addChild(parent);
    QStandardItem* b = addChild(parent);
    a->setCheckState(Qt::Checked);
    QCOMPARE(parent->checkState(), Qt::PartiallyChecked);
    b->setCheckState(Qt::Checked);
    QCOMPARE(parent->checkState(), Qt::Checked);
}

// Checking the root reaches every level below. Unchecking one grandchild then makes both its
// parent and the root partially checked.
void tst_NodeEditing::uncheckingOneChildMakesTheParentPartiallyChecked()
{
    QStandardItem* root = addRoot();
    QStandardItem* parent = addChild(root);
    QStandardItem* a = addChild(parent);
    addChild(parent);
    root->setCheckState(Qt::Checked);
    QCOMPARE(a->checkState(), Qt::Checked);

    a->setCheckState(Qt::Unchecked);
    QCOMPARE(parent->checkState(), Qt::PartiallyChecked);
    QCOMPARE(root->checkState(), Qt::PartiallyChecked);
}

// Checking or unchecking a root reaches every descendant and leaves the other root untouched.
void tst_NodeEditing::checkingAParentChecksEveryDescendant()
{
    QStandardItem* root = addRoot();
    QStandardItem* a = addChild(root);
    QStandardItem* aa = addChild(a);
    QStandardItem* b = addChild(root);
    QStandardItem* other = addRoot();

    root->setCheckState(Qt::Checked);
    for (QStandardItem* item : {root, a, aa, b})
        QCOMPARE(item->checkState(), Qt::Checked);
    QCOMPARE(other->checkState(), Qt::Unchecked);

    root->setCheckState(Qt::Unchecked);
    for (QStandardItem* item : {root, a, aa, b})
        QCOMPARE(item->checkState(), Qt::Unchecked);
}

// A child added under a checked leaf starts checked, so the leaf, now a parent, keeps Checked
// instead of turning partially checked.
void tst_NodeEditing::firstChildOfACheckedLeafIsChecked()
{
    QStandardItem* leaf = addRoot();
    leaf->setCheckState(Qt::Checked);
    QStandardItem* child = addChild(leaf);
    QCOMPARE(child->checkState(), Qt::Checked);
    QCOMPARE(leaf->checkState(), Qt::Checked);
}

// Check-state changes, even ones that spread to children, must leave the modified flag clear.
void tst_NodeEditing::checkBoxChangesDoNotMarkTheTemplateModified()
{
    QStandardItem* parent = addRoot();
    addChild(parent);
    VTSymbolicManagerTestAccess(m_manager).modified() = false;
    parent->setCheckState(Qt::Checked);
    QVERIFY(!VTSymbolicManagerTestAccess(m_manager).modified());
}

// Nodes loaded from a nested template file must behave like nodes built by the actions: they can
// be made current, and checking the group reaches both children and follows them back.
void tst_NodeEditing::checkBoxesOfALoadedTemplateStayConsistent()
{
    // The folder helper writes the XML under the given name and returns its path.
    const QString path = m_folder->write("nested.xml", R"(<template name="Nested" symbolDb="">
    <feature code="0100_1" name="group"><fields/>
        <feature code="0100_1_1" name="a"><fields/></feature>
        <feature code="0100_1_2" name="b"><fields/></feature>
    </feature>
</template>)");
    auto* manager = new PanelManager(path, m_panel.get());
    VTSymbolicManagerTestAccess access(manager);
    // node takes a path of row numbers from the top level, so {0, 1} is the second child of the
    // first root.
    QStandardItem* group = access.node({0});
    QVERIFY(group);
    QCOMPARE(group->rowCount(), 2);
    // Nested nodes of a file can be made current like any other.
    access.select(access.node({0, 1}));
    QCOMPARE(access.currentNode(), access.node({0, 1}));

    group->setCheckState(Qt::Checked);
    QVERIFY(group->isAutoTristate());
    QCOMPARE(access.node({0, 0})->checkState(), Qt::Checked);
    QCOMPARE(access.node({0, 1})->checkState(), Qt::Checked);
    access.node({0, 1})->setCheckState(Qt::Unchecked);
    QCOMPARE(group->checkState(), Qt::PartiallyChecked);
}

// QTEST_MAIN builds the application object and runs every private slot, with init and cleanup
// around each.
QTEST_MAIN(tst_NodeEditing)
#include "tst_nodeediting.moc"
