// Checking a tri-state group node of n leaves, with the check rules written the
// plain way (each changed leaf re-scans its sibling group) against the
// propagation the manager uses. Both run in the same process on the same tree
// shape; the program prints medians in milliseconds, the time per child and
// the ratio.

#include "VTCheckStatePropagation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardItem>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Every state these rules set emits itemChanged again and re-enters onItemChanged. Checking a
// group of n leaves therefore sets n leaves, and each leaf scans its siblings on the way up.
class PlainCheckRules
{
public:
    explicit PlainCheckRules(QStandardItemModel* model)
    {
        QObject::connect(model, &QStandardItemModel::itemChanged, model,
                         [this](QStandardItem* item) { onItemChanged(item); });
    }

private:
    void onItemChanged(QStandardItem* item)
    {
        if (!item || !item->isCheckable())
            return;
        // A leaf's change goes upward, and a tri-state group's checked or unchecked state goes
        // downward. A group turned partial is left alone, so the partial state set from below
        // never cascades back into the leaves.
        if (!item->isAutoTristate())
            updateParentCheckState(item);
        else if (item->checkState() != Qt::PartiallyChecked)
            setSubtreeCheckState(item, item->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked);
    }

    // Stops as soon as the siblings are mixed. Mid-check, with the first leaf checked and the rest
    // unchecked, it returns after two children; with all siblings alike it reads every one.
    static Qt::CheckState siblingCheckState(QStandardItem* node)
    {
        QStandardItem* parent = node->parent();
        if (!parent)
            return node->checkState();
        int checked = 0;
        int unchecked = 0;
        for (int row = 0; row < parent->rowCount(); ++row) {
            const Qt::CheckState state = parent->child(row)->checkState();
            if (state == Qt::PartiallyChecked)
                return Qt::PartiallyChecked;
            checked += state == Qt::Checked;
            unchecked += state == Qt::Unchecked;
            if (checked > 0 && unchecked > 0)
                return Qt::PartiallyChecked;
        }
        // With no unchecked sibling, every sibling is checked; the list always holds at least node
        // itself.
        return unchecked == 0 ? Qt::Checked : Qt::Unchecked;
    }

    // Walks up to the root. A partial state is set only on checkable tri-state ancestors; a full
    // state, on any checkable ancestor.
    void updateParentCheckState(QStandardItem* node)
    {
        while (node->parent()) {
            const Qt::CheckState state = siblingCheckState(node);
            node = node->parent();
            if (state == Qt::PartiallyChecked) {
                if (node->isCheckable() && node->isAutoTristate())
                    node->setCheckState(state);
            } else if (node->isCheckable()) {
                node->setCheckState(state);
            }
        }
    }

    // Children are set before the node itself, so each child's change is handled while the parent
    // still holds its old state.
    void setSubtreeCheckState(QStandardItem* node, Qt::CheckState state)
    {
        for (int row = 0; row < node->rowCount(); ++row)
            setSubtreeCheckState(node->child(row), state);
        if (node->isCheckable())
            node->setCheckState(state);
    }
};

struct Group
{
    QStandardItemModel model;
    QStandardItem* parent = nullptr;

    // Tri-state is switched on after the leaves are added, on a parent that starts unchecked.
    explicit Group(int children)
    {
        parent = new QStandardItem(QStringLiteral("0100_1[group]"));
        parent->setCheckable(true);
        for (int i = 0; i < children; ++i) {
            auto* child = new QStandardItem(QStringLiteral("0100_1_%1[leaf]").arg(i + 1));
            child->setCheckable(true);
            parent->appendRow(child);
        }
        parent->setAutoTristate(true);
        model.appendRow(parent);
    }

    // True only when every leaf and the parent itself hold `state`.
    bool all(Qt::CheckState state) const
    {
        for (int row = 0; row < parent->rowCount(); ++row) {
            if (parent->child(row)->checkState() != state)
                return false;
        }
        return parent->checkState() == state;
    }
};

struct Timings
{
    std::vector<double> check;
    std::vector<double> uncheck;
    std::vector<double> checkOne;
};

double elapsedMs(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e6;
}

// Sorts a copy and takes the middle element, the upper one for an even count; `values` must not be
// empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One round: check the group, uncheck it, then check its last leaf alone (the
// worst case of a sibling scan) and uncheck that leaf again.
bool measure(Group& group, int rounds, Timings& timings)
{
    // The last leaf is scanned last, so checking it alone pays the longest sibling scan before the
    // mix is found.
    QStandardItem* last = group.parent->child(group.parent->rowCount() - 1);
    for (int round = 0; round < rounds; ++round) {
        timings.check.push_back(elapsedMs([&] { group.parent->setCheckState(Qt::Checked); }));
        if (!group.all(Qt::Checked))
            return false;
        timings.uncheck.push_back(elapsedMs([&] { group.parent->setCheckState(Qt::Unchecked); }));
        if (!group.all(Qt::Unchecked))
            return false;
        timings.checkOne.push_back(elapsedMs([&] { last->setCheckState(Qt::Checked); }));
        // Checking one leaf of an unchecked group must leave the group partial under both rule
        // sets.
        if (group.parent->checkState() != Qt::PartiallyChecked)
            return false;
        last->setCheckState(Qt::Unchecked);
        if (!group.all(Qt::Unchecked))
            return false;
    }
    return true;
}

// The floor any propagation pays: the model storing and reporting one state
// per leaf to a slot that does nothing.
double bareSetsMs(int children, int rounds)
{
    Group group(children);
    // The empty slot keeps a receiver on itemChanged, as a propagation would have, so the signal's
    // cost is in the floor.
    QObject::connect(&group.model, &QStandardItemModel::itemChanged, &group.model, [](QStandardItem*) {});
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        times.push_back(elapsedMs([&] {
            for (int row = 0; row < children; ++row)
                group.parent->child(row)->setCheckState(Qt::Checked);
        }));
        for (int row = 0; row < children; ++row)
            group.parent->child(row)->setCheckState(Qt::Unchecked);
    }
    return median(times);
}

// Ratio is plain over fast. Per-child figures are ms × 1e6 / children. A floor of zero, as for
// "check one", prints no floor column.
void report(const char* operation, int children, const std::vector<double>& plain, const std::vector<double>& fast,
            double floorMs)
{
    const double plainMs = median(plain);
    const double fastMs = median(fast);
    std::printf("%8d  %-10s %12.3f %10.3f %10.1fx %14.1f %13.1f", children, operation, plainMs, fastMs,
                plainMs / fastMs, plainMs * 1e6 / children, fastMs * 1e6 / children);
    if (floorMs > 0)
        std::printf(" %14.1f", floorMs * 1e6 / children);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("Tri-state group of n leaves, medians (plain rules: 5 rounds, 1 at 20,000 children; fast: 15 rounds).\n"
                "floor: the model storing and reporting one state per leaf, to a slot that does nothing.\n");
    std::printf("%8s  %-10s %12s %10s %11s %14s %13s %14s\n", "children", "operation", "plain ms", "fast ms", "ratio",
                "plain ns/child", "fast ns/child", "floor ns/child");
    for (int children : {1000, 5000, 20000}) {
        Timings plain;
        Timings fast;
        {
            Group group(children);
            PlainCheckRules rules(&group.model);
            // One round at 20,000 children, since the plain rules grow roughly with the square of
            // the group size.
            if (!measure(group, children < 20000 ? 5 : 1, plain)) {
                std::printf("plain rules reached unexpected states\n");
                return 1;
            }
        }
        {
            Group group(children);
            VTCheckStatePropagation propagation;
            // Hooked to itemChanged the same way as the plain rules, so both pay the same signal
            // cost.
            QObject::connect(&group.model, &QStandardItemModel::itemChanged, &group.model,
                             [&propagation](QStandardItem* item) { propagation.itemChanged(item); });
            if (!measure(group, 15, fast)) {
                std::printf("propagation reached unexpected states\n");
                return 1;
            }
        }
        // Measured on its own fresh group, after both rule sets.
        const double floorMs = bareSetsMs(children, 15);
        report("check", children, plain.check, fast.check, floorMs);
        report("uncheck", children, plain.uncheck, fast.uncheck, floorMs);
        report("check one", children, plain.checkOne, fast.checkOne, 0);
    }
    return 0;
}
