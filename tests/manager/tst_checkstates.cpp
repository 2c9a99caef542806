/*
 * Tests VTCheckStatePropagation, which keeps the check states of a QStandardItemModel tree
 * consistent between groups and their parents. The fixed scenarios build a small tree with
 * addNode, attach the propagation with connectPropagation, change one state and compare the
 * resulting states. The randomized test builds each random tree twice. It drives one copy through
 * LiteralCheckRules, a plain reference fed by itemChanged, and the other through the real
 * propagation. It applies the same clicks to both and requires every node's stored check value to
 * match after each click.
 */
#include "VTCheckStatePropagation.h"

#include <QRandomGenerator>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTest>
#include <QVector>

#include <functional>
#include <memory>

// Needed so QTest data columns and QFETCH can carry Qt::CheckState values.
Q_DECLARE_METATYPE(Qt::CheckState)

namespace {

// A stored check value as the model compares it: type and value, or none.
qint64 storedCheckValue(const QVariant& value)
{
    // Packs the variant's type id into the high 32 bits and its int value into the low 32, so the
    // same number stored under two types compares unequal; for example an int 2 gives (2 << 32) |
    // 2. An invalid variant gives -1, which no packed value with a non-negative type id can equal.
    return value.isValid() ? qint64(value.userType()) << 32 | quint32(value.toInt()) : -1;
}

// The check rules written the plain way: every sibling question scans the
// group, and every state set re-enters through the model's itemChanged signal.
// The randomized test holds the real propagation to this reference.
//
// Around a non-checkable node whose state contradicts its subtree the rules
// undo each other for ever. Both sides then drop the re-entry for an item that
// finds the tree exactly as an enclosing call for the same item found it; here
// that is checked by comparing whole snapshots.
class LiteralCheckRules
{
public:
    explicit LiteralCheckRules(QStandardItemModel* model)
        : m_model(model)
    {
        // The connection is direct within one thread, so each setCheckState below re-enters
        // onItemChanged before it returns, nesting the rules inside one another.
        QObject::connect(model, &QStandardItemModel::itemChanged, model,
                         [this](QStandardItem* item) { onItemChanged(item); });
    }

    // Counts re-entries dropped by the snapshot check; the randomized test reads it before and
    // after each click to tell endless clicks from finite ones.
    int endlessReentries = 0;

    void onItemChanged(QStandardItem* item)
    {
        if (!item || !item->isCheckable())
            return;
        // A visit is the item plus the whole tree's stored states; meeting the same pair among the
        // active calls means this call would repeat an enclosing one exactly.
        const QPair<QStandardItem*, QVector<qint64>> visit(item, snapshot());
        for (const auto& active : qAsConst(m_active)) {
            if (active == visit) {
                ++endlessReentries;
                return;
            }
        }
        // m_active is a stack of the calls in progress, pushed here and popped after the rules
        // finish, so only enclosing calls are compared.
        m_active.append(visit);
        // Non-tristate items push their group's summary upward; tristate items that are Checked or
        // Unchecked push their state down; a partially checked tristate item changes nothing.
        if (!item->isAutoTristate())
            updateParentCheckState(item);
        else if (item->checkState() != Qt::PartiallyChecked)
            setSubtreeCheckState(item, item->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked);
        m_active.removeLast();
    }

    // Summarises the group the node belongs to, skipping empty rows. For Checked, Unchecked the
    // loop returns PartiallyChecked at the second child, since both counts are then non-zero; a
    // partial child returns at once. A top-level node has no parent here and answers with its own
    // state.
    static Qt::CheckState siblingCheckState(QStandardItem* node)
    {
        QStandardItem* parent = node->parent();
        if (!parent)
            return node->checkState();
        int checked = 0;
        int unchecked = 0;
        for (int row = 0; row < parent->rowCount(); ++row) {
            QStandardItem* child = parent->child(row);
            if (!child)
                continue;
            if (child->checkState() == Qt::PartiallyChecked)
                return Qt::PartiallyChecked;
            if (child->checkState() == Qt::Checked)
                ++checked;
            if (child->checkState() == Qt::Unchecked)
                ++unchecked;
            if (checked > 0 && unchecked > 0)
                return Qt::PartiallyChecked;
        }
        // Reached only when the group is uniform, so no Unchecked child means every counted child
        // was Checked.
        return unchecked == 0 ? Qt::Checked : Qt::Unchecked;
    }

    void updateParentCheckState(QStandardItem* node)
    {
        // The walk always climbs to the top-level item; a non-checkable parent is skipped but not
        // a stop, and its unchanged state is what the next round summarises for its own group.
        while (node->parent()) {
            const Qt::CheckState state = siblingCheckState(node);
            node = node->parent();
            // A mixed group only reaches a tristate parent; a non-tristate checkable parent keeps
            // its state until the group becomes uniform.
            if (state == Qt::PartiallyChecked) {
                if (node->isCheckable() && node->isAutoTristate())
                    node->setCheckState(state);
            } else if (node->isCheckable()) {
                node->setCheckState(state);
            }
        }
    }

    void setSubtreeCheckState(QStandardItem* node, Qt::CheckState state)
    {
        // Children first and the node last, so the node's own state overwrites any summary that
        // its children's changes pushed up to it.
        for (int row = 0; row < node->rowCount(); ++row) {
            if (QStandardItem* child = node->child(row))
                setSubtreeCheckState(child, state);
        }
        if (node->isCheckable())
            node->setCheckState(state);
    }

private:
    // Pre-order walk from the invisible root, so trees of the same shape give vectors that compare
    // position by position; a node with no stored state contributes -1.
    QVector<qint64> snapshot() const
    {
        QVector<qint64> states;
        addStates(m_model->invisibleRootItem(), states);
        return states;
    }

    static void addStates(const QStandardItem* node, QVector<qint64>& states)
    {
        states.append(storedCheckValue(node->data(Qt::CheckStateRole)));
        for (int row = 0; row < node->rowCount(); ++row) {
            if (const QStandardItem* child = node->child(row))
                addStates(child, states);
        }
    }

    QStandardItemModel* m_model;
    QVector<QPair<QStandardItem*, QVector<qint64>>> m_active;
};

// The model's propagation, kept as long as the model and fed its item changes
// as the manager feeds its own.
class PropagationOf : public QObject
{
public:
    // Parented to the model, so the propagation lives exactly as long as the model.
    explicit PropagationOf(QStandardItemModel* model) : QObject(model)
    {
        connect(model, &QStandardItemModel::itemChanged, this,
                [this](QStandardItem* item) { propagation.itemChanged(item); });
    }
    VTCheckStatePropagation propagation;
};

VTCheckStatePropagation& connectPropagation(QStandardItemModel* model)
{
    // No caller deletes the object; the returned reference stays valid until the model is
    // destroyed.
    return (new PropagationOf(model))->propagation;
}

// Builds a checkable item with the given state. Adding a child also makes the parent
// auto-tristate, the shape the fixed tests rely on.
QStandardItem* addNode(QStandardItemModel* model, QStandardItem* parent, Qt::CheckState state = Qt::Unchecked,
                       bool checkable = true)
{
    auto* item = new QStandardItem(QStringLiteral("node"));
    item->setCheckable(checkable);
    item->setCheckState(state);
    if (parent) {
        parent->appendRow(item);
        parent->setAutoTristate(true);
    } else {
        model->appendRow(item);
    }
    return item;
}

// A random tree: one entry a node, parents before their children.
struct RandomNode
{
    // Index of an earlier node, or -1 for a top-level item.
    int parent = -1;
    bool checkable = true;
    bool tristate = false;
    // False leaves Qt::CheckStateRole unset, so the node is stored with no state at all.
    bool hasState = true;
    int state = Qt::Unchecked;
};

// The order matters: the randomized test maps random numbers 1 to 4 straight onto the last four
// kinds.
enum class Click { SetState, ToggleTristate, ToggleCheckable, UpdateParents, SetSubtree };

struct RandomClick
{
    Click kind = Click::SetState;
    int node = 0;
    int state = Qt::Unchecked;
};

QVector<RandomNode> randomTree(QRandomGenerator& random)
{
    // Between 1 and 14 nodes.
    QVector<RandomNode> nodes(1 + random.bounded(14));
    QVector<int> depth(nodes.size(), 0);
    for (int i = 0; i < nodes.size(); ++i) {
        RandomNode& node = nodes[i];
        // Node 0 is always top-level; each later node is top-level with chance 1 in 5.
        if (i > 0 && random.bounded(5) > 0) {
            // Retries until the chosen parent is shallower than 4; node 0 has depth 0, so the loop
            // ends and no node is deeper than 4.
            do
                node.parent = random.bounded(i);
            while (depth[node.parent] >= 4);
            depth[i] = depth[node.parent] + 1;
        }
        node.checkable = random.bounded(4) > 0;
        node.tristate = random.bounded(3) > 0;
        // Checkable nodes always store a state; non-checkable ones do half the time.
        node.hasState = node.checkable || random.bounded(2) > 0;
        node.state = random.bounded(3);
    }
    for (const RandomNode& node : qAsConst(nodes)) {
        // Mostly the manager's shape: group nodes tristate, leaves not.
        if (node.parent >= 0 && random.bounded(4) > 0)
            nodes[node.parent].tristate = true;
    }
    return nodes;
}

QVector<QStandardItem*> buildTree(QStandardItemModel* model, const QVector<RandomNode>& nodes)
{
    QVector<QStandardItem*> items;
    for (int i = 0; i < nodes.size(); ++i) {
        auto* item = new QStandardItem(QString::number(i));
        item->setCheckable(nodes[i].checkable);
        if (nodes[i].hasState)
            item->setData(nodes[i].state, Qt::CheckStateRole);
        item->setAutoTristate(nodes[i].tristate);
        // Parents precede children, so items[parent] already exists.
        if (nodes[i].parent >= 0)
            items[nodes[i].parent]->appendRow(item);
        else
            model->appendRow(item);
        items.append(item);
    }
    return items;
}

// Renders the tree and the clicks 0 to upTo inclusive, so a failure shows exactly what led to the
// mismatch.
QString describe(const QVector<RandomNode>& nodes, const QVector<RandomClick>& clicks, int upTo)
{
    QStringList lines;
    for (int i = 0; i < nodes.size(); ++i) {
        const RandomNode& n = nodes[i];
        lines << QStringLiteral("node %1 parent %2 checkable %3 tristate %4 state %5")
                     .arg(i).arg(n.parent).arg(n.checkable).arg(n.tristate)
                     .arg(n.hasState ? QString::number(n.state) : QStringLiteral("none"));
    }
    for (int i = 0; i <= upTo; ++i) {
        lines << QStringLiteral("click %1 on node %2 with %3")
                     .arg(int(clicks[i].kind)).arg(clicks[i].node).arg(clicks[i].state);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class tst_CheckStates : public QObject
{
    Q_OBJECT

private slots:
    void checkingTheLastUncheckedChildChecksTheTristateParent()
    {
        QStandardItemModel model;
        QStandardItem* parent = addNode(&model, nullptr);
        addNode(&model, parent, Qt::Checked);
        addNode(&model, parent, Qt::Checked);
        QStandardItem* last = addNode(&model, parent);
        connectPropagation(&model);

        // Children are now Checked, Checked, Checked, so the tristate parent becomes Checked.
        last->setCheckState(Qt::Checked);
        QCOMPARE(parent->checkState(), Qt::Checked);
    }

    void uncheckingOneChildMakesEveryTristateAncestorPartiallyChecked()
    {
        QStandardItemModel model;
        QStandardItem* root = addNode(&model, nullptr, Qt::Checked);
        QStandardItem* parent = addNode(&model, root, Qt::Checked);
        QStandardItem* first = addNode(&model, parent, Qt::Checked);
        QStandardItem* second = addNode(&model, parent, Qt::Checked);
        connectPropagation(&model);

        second->setCheckState(Qt::Unchecked);
        QCOMPARE(parent->checkState(), Qt::PartiallyChecked);
        QCOMPARE(root->checkState(), Qt::PartiallyChecked);
        // A parent becoming partial does not push anything down to its children.
        QCOMPARE(first->checkState(), Qt::Checked);
        QCOMPARE(second->checkState(), Qt::Unchecked);
    }

    void checkingAParentSetsEveryDescendant_data()
    {
        QTest::addColumn<Qt::CheckState>("from");
        QTest::addColumn<Qt::CheckState>("to");
        QTest::newRow("check") << Qt::Unchecked << Qt::Checked;
        QTest::newRow("uncheck") << Qt::Checked << Qt::Unchecked;
    }

    void checkingAParentSetsEveryDescendant()
    {
        QFETCH(Qt::CheckState, from);
        QFETCH(Qt::CheckState, to);
        QStandardItemModel model;
        QStandardItem* root = addNode(&model, nullptr, from);
        QStandardItem* group = addNode(&model, root, from);
        // A braced list evaluates left to right, so group's two children are added before root's
        // third child.
        const QList<QStandardItem*> others = {addNode(&model, group, from), addNode(&model, group, from),
                                              addNode(&model, root, from), group};
        QStandardItem* sibling = addNode(&model, nullptr, from);
        connectPropagation(&model);

        root->setCheckState(to);
        for (QStandardItem* item : others)
            QCOMPARE(item->checkState(), to);
        QCOMPARE(root->checkState(), to);
        QCOMPARE(sibling->checkState(), from);
    }

    void aMixedGroupLeavesANonTristateParentAsItWas()
    {
        QStandardItemModel model;
        QStandardItem* root = addNode(&model, nullptr);
        QStandardItem* parent = addNode(&model, root);
        QStandardItem* first = addNode(&model, parent);
        QStandardItem* second = addNode(&model, parent);
        // addNode made the parent tristate when its children were added; this turns it back off.
        parent->setAutoTristate(false);
        connectPropagation(&model);

        first->setCheckState(Qt::Checked);
        // The group is mixed and the parent is not tristate, so it stays Unchecked, and the root's
        // group then summarises that Unchecked state.
        QCOMPARE(parent->checkState(), Qt::Unchecked);
        QCOMPARE(root->checkState(), Qt::Unchecked);

        second->setCheckState(Qt::Checked);
        QCOMPARE(parent->checkState(), Qt::Checked);
        QCOMPARE(root->checkState(), Qt::Checked);
    }

    void aNonCheckableGroupKeepsItsStateWhileItsAncestorsFollowIt()
    {
        QStandardItemModel model;
        QStandardItem* root = addNode(&model, nullptr);
        QStandardItem* group = addNode(&model, root, Qt::Checked, false);
        QStandardItem* first = addNode(&model, group);
        QStandardItem* last = addNode(&model, group);
        connectPropagation(&model);

        last->setCheckState(Qt::Checked);
        // The group is mixed but cannot be changed, so it stays Checked. The root follows that
        // state, and the root's change then checks every checkable descendant, first included.
        QCOMPARE(group->checkState(), Qt::Checked);
        QCOMPARE(root->checkState(), Qt::Checked);
        QCOMPARE(first->checkState(), Qt::Checked);
    }

    void settingASubtreeLeavesNonCheckableNodesAlone()
    {
        QStandardItemModel model;
        QStandardItem* root = addNode(&model, nullptr);
        QStandardItem* leaf = addNode(&model, root);
        QStandardItem* fixed = addNode(&model, root, Qt::Unchecked, false);
        connectPropagation(&model);

        root->setCheckState(Qt::Checked);
        QCOMPARE(leaf->checkState(), Qt::Checked);
        // The non-checkable child keeps Unchecked, yet the root must end Checked rather than
        // partial.
        QCOMPARE(fixed->checkState(), Qt::Unchecked);
        QCOMPARE(root->checkState(), Qt::Checked);
    }

    void aGroupThatContradictsItsOnlyLeafDoesNotMakeTheRulesLoop()
    {
        QStandardItemModel model;
        QStandardItem* root = addNode(&model, nullptr);
        QStandardItem* group = addNode(&model, root, Qt::Unchecked, false);
        QStandardItem* leaf = addNode(&model, group);
        connectPropagation(&model);

        // The root checks the leaf; the group, which the rules may not change,
        // then unchecks the root, and the root the leaf. Checking the root
        // last would start the same round again, so the rules stop there.
        root->setCheckState(Qt::Checked);
        QCOMPARE(root->checkState(), Qt::Checked);
        QCOMPARE(group->checkState(), Qt::Unchecked);
        QCOMPARE(leaf->checkState(), Qt::Unchecked);
    }

    void aNewChildTakesTheStateOfAParentThatBecomesTristate_data()
    {
        QTest::addColumn<Qt::CheckState>("parentState");
        QTest::addColumn<Qt::CheckState>("childState");
        QTest::addColumn<Qt::CheckState>("expected");
        QTest::newRow("checked parent") << Qt::Checked << Qt::Unchecked << Qt::Checked;
        QTest::newRow("unchecked parent") << Qt::Unchecked << Qt::Checked << Qt::Unchecked;
        // A partially checked tristate parent touches nothing, so the child keeps its own Checked.
        QTest::newRow("partially checked parent") << Qt::PartiallyChecked << Qt::Checked << Qt::Checked;
    }

    void aNewChildTakesTheStateOfAParentThatBecomesTristate()
    {
        QFETCH(Qt::CheckState, parentState);
        QFETCH(Qt::CheckState, childState);
        QFETCH(Qt::CheckState, expected);
        QStandardItemModel model;
        QStandardItem* parent = addNode(&model, nullptr, parentState);
        connectPropagation(&model);

        auto* child = new QStandardItem(QStringLiteral("child"));
        child->setCheckable(true);
        child->setCheckState(childState);
        parent->appendRow(child);
        // Becoming tristate after the child is appended is what makes the propagation push the
        // parent's state down.
        parent->setAutoTristate(true);
        QCOMPARE(child->checkState(), expected);
        QCOMPARE(parent->checkState(), parentState);
    }

    void aPartiallyCheckedTristateNodeTouchesNothing()
    {
        QStandardItemModel model;
        QStandardItem* root = addNode(&model, nullptr, Qt::Checked);
        QStandardItem* group = addNode(&model, root, Qt::Checked);
        QStandardItem* leaf = addNode(&model, group, Qt::Checked);
        connectPropagation(&model);

        group->setCheckState(Qt::PartiallyChecked);
        // A partial tristate node changes neither its parent nor its children.
        QCOMPARE(root->checkState(), Qt::Checked);
        QCOMPARE(leaf->checkState(), Qt::Checked);
    }

    void nullAndNonCheckableItemsChangeNothing()
    {
        QStandardItemModel model;
        QStandardItem* root = addNode(&model, nullptr, Qt::Checked);
        QStandardItem* group = addNode(&model, root, Qt::Checked, false);
        QStandardItem* leaf = addNode(&model, group, Qt::Checked);
        VTCheckStatePropagation& propagation = connectPropagation(&model);

        // The test requires null items to be accepted without effect or crash.
        propagation.itemChanged(nullptr);
        propagation.updateParentCheckState(nullptr);
        propagation.setSubtreeCheckState(nullptr, Qt::Checked);
        // A non-checkable group changing state moves neither its ancestor nor its leaf.
        group->setCheckState(Qt::Unchecked);
        QCOMPARE(root->checkState(), Qt::Checked);
        QCOMPARE(leaf->checkState(), Qt::Checked);
    }

    void siblingStateSummarisesTheGroup_data()
    {
        QTest::addColumn<QVector<int>>("children");
        QTest::addColumn<Qt::CheckState>("expected");
        QTest::newRow("all checked") << QVector<int>{2, 2, 2} << Qt::Checked;
        QTest::newRow("all unchecked") << QVector<int>{0, 0} << Qt::Unchecked;
        QTest::newRow("mixed") << QVector<int>{2, 0, 2} << Qt::PartiallyChecked;
        QTest::newRow("one partial") << QVector<int>{2, 1, 2} << Qt::PartiallyChecked;
        QTest::newRow("single unchecked") << QVector<int>{0} << Qt::Unchecked;
    }

    void siblingStateSummarisesTheGroup()
    {
        QFETCH(QVector<int>, children);
        QFETCH(Qt::CheckState, expected);
        // No propagation is connected, so each state stays as addNode set it.
        QStandardItemModel model;
        QStandardItem* parent = addNode(&model, nullptr);
        QStandardItem* child = nullptr;
        for (int state : qAsConst(children))
            child = addNode(&model, parent, Qt::CheckState(state));
        // child is the last row added; the summary asked of it covers the whole group.
        QCOMPARE(siblingCheckState(child), expected);
        // The parent is top-level, so the test expects its own state back.
        QCOMPARE(siblingCheckState(parent), Qt::Unchecked);
    }

    void emptyRowsAreSkipped()
    {
        QStandardItemModel model;
        QStandardItem* parent = addNode(&model, nullptr);
        addNode(&model, parent, Qt::Checked);
        addNode(&model, parent);
        QStandardItem* last = addNode(&model, parent);
        connectPropagation(&model);
        // takeChild leaves row 1 empty; the unique_ptr now owns the removed item and deletes it at
        // the end.
        const std::unique_ptr<QStandardItem> taken(parent->takeChild(1));

        // The group is Checked, empty, Unchecked; checking the last row must make the parent
        // Checked despite the empty row.
        last->setCheckState(Qt::Checked);
        QCOMPARE(parent->checkState(), Qt::Checked);
        // The subtree walk must also pass over the empty row.
        parent->setCheckState(Qt::Unchecked);
        QCOMPARE(last->checkState(), Qt::Unchecked);
    }

    void randomClicksReachTheStatesOfThePlainRules()
    {
        // A fixed seed makes any failing round reproducible.
        const quint32 seed = 20240611;
        QRandomGenerator random(seed);
        int finiteClicks = 0;
        int endlessClicks = 0;
        for (int round = 0; round < 6000; ++round) {
            const QVector<RandomNode> nodes = randomTree(random);
            QVector<RandomClick> clicks(1 + random.bounded(8));
            for (RandomClick& click : clicks) {
                const int kind = random.bounded(10);
                // Numbers 0 to 5 give SetState (6 in 10); numbers 6 to 9 give Click values 1 to 4,
                // one in 10 each.
                click.kind = kind < 6 ? Click::SetState : Click(kind - 5);
                click.node = random.bounded(nodes.size());
                click.state = random.bounded(3);
            }

            QStandardItemModel plainModel;
            const QVector<QStandardItem*> plain = buildTree(&plainModel, nodes);
            // Both copies are built before anything is connected, so construction triggers no
            // propagation on either side.
            LiteralCheckRules rules(&plainModel);
            QStandardItemModel fastModel;
            const QVector<QStandardItem*> fast = buildTree(&fastModel, nodes);
            VTCheckStatePropagation& propagation = connectPropagation(&fastModel);

            for (int c = 0; c < clicks.size(); ++c) {
                const int endlessBefore = rules.endlessReentries;
                // UpdateParents and SetSubtree clicks call the rules directly, while SetState and
                // the toggles reach them through itemChanged.
                apply(clicks[c], plain[clicks[c].node], [&](QStandardItem* item) { rules.updateParentCheckState(item); },
                      [&](QStandardItem* item, Qt::CheckState state) { rules.setSubtreeCheckState(item, state); });
                apply(clicks[c], fast[clicks[c].node],
                      [&](QStandardItem* item) { propagation.updateParentCheckState(item); },
                      [&](QStandardItem* item, Qt::CheckState state) { propagation.setSubtreeCheckState(item, state); });
                for (int i = 0; i < nodes.size(); ++i) {
                    // Comparing type as well as value also catches a state stored as the right
                    // number under a different type.
                    if (storedCheckValue(plain[i]->data(Qt::CheckStateRole))
                        != storedCheckValue(fast[i]->data(Qt::CheckStateRole)))
                        QFAIL(qPrintable(QStringLiteral("round %1, node %2 differs after\n%3")
                                             .arg(round).arg(i).arg(describe(nodes, clicks, c))));
                }
                (rules.endlessReentries > endlessBefore ? endlessClicks : finiteClicks) += 1;
            }
        }
        // Both kinds of click must have been tried for the comparison to mean anything.
        qInfo("%d clicks compared, %d of them endless under the plain rules", finiteClicks + endlessClicks, endlessClicks);
        // Both kinds of click must be well represented for the comparison to mean anything.
        QVERIFY(finiteClicks > 10000);
        QVERIFY(endlessClicks > 5);
    }

private:
    // Applies one click to one tree's item. The two callbacks route the direct calls to whichever
    // implementation owns that tree.
    static void apply(const RandomClick& click, QStandardItem* item,
                      const std::function<void(QStandardItem*)>& updateParents,
                      const std::function<void(QStandardItem*, Qt::CheckState)>& setSubtree)
    {
        const auto state = Qt::CheckState(click.state);
        switch (click.kind) {
        case Click::SetState:
            item->setCheckState(state);
            break;
        case Click::ToggleTristate:
            item->setAutoTristate(!item->isAutoTristate());
            break;
        case Click::ToggleCheckable:
            item->setCheckable(!item->isCheckable());
            break;
        case Click::UpdateParents:
            updateParents(item);
            break;
        case Click::SetSubtree:
            // A subtree is only ever set to Checked or Unchecked, so a partial click state becomes
            // Unchecked.
            setSubtree(item, state == Qt::Checked ? Qt::Checked : Qt::Unchecked);
            break;
        }
    }
};

QTEST_MAIN(tst_CheckStates)
#include "tst_checkstates.moc"
