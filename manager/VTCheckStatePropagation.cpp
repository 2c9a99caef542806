#include "VTCheckStatePropagation.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QStandardItem>
#include <QVariant>
#include <QVector>

#include <algorithm>

namespace {

// How many children of one parent are in each state; other values count as
// neither, as they do for the sibling rule.
struct SiblingTally
{
    int partial = 0;
    int checked = 0;
    int unchecked = 0;

    void add(Qt::CheckState state, int delta)
    {
        if (state == Qt::PartiallyChecked)
            partial += delta;
        else if (state == Qt::Checked)
            checked += delta;
        else if (state == Qt::Unchecked)
            unchecked += delta;
    }

    Qt::CheckState state() const
    {
        if (partial > 0 || (checked > 0 && unchecked > 0))
            return Qt::PartiallyChecked;
        return unchecked == 0 ? Qt::Checked : Qt::Unchecked;
    }
};

// splitmix64's finaliser: spreads an item and a state over the whole word.
quint64 mix(quint64 value)
{
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

SiblingTally tallyChildren(const QStandardItem* parent)
{
    SiblingTally tally;
    for (int row = 0; row < parent->rowCount(); ++row) {
        if (const QStandardItem* child = parent->child(row))
            tally.add(child->checkState(), 1);
    }
    return tally;
}

// One propagation lasts from the first reported change until the last
// re-entry it caused has returned. Each state it sets is still reported by the
// model and comes back through propagateCheckState, in the same order and at
// the same moment as the rules expect; only the sibling counts are shared.
class Propagation
{
public:
    Propagation() { s_running = this; }
    ~Propagation() { s_running = nullptr; }
    Q_DISABLE_COPY(Propagation)

    static Propagation* running() { return s_running; }

    void reported(QStandardItem* item)
    {
        if (item && item != m_assigning) {
            // A change nobody here made may have been a check state: its
            // siblings are counted again when next asked about, and the trail
            // can no longer meet an earlier point.
            if (item->parent())
                m_tallies.remove(item->parent());
            m_trail ^= mix(++m_foreignChanges);
        }
        itemChanged(item);
    }

    void itemChanged(QStandardItem* item)
    {
        if (!item || !item->isCheckable())
            return;
        // Around a node the rules may not change (a non-checkable group whose
        // state contradicts its subtree) they can undo each other for ever. A
        // re-entry for an item while the tree is exactly as it was when an
        // enclosing call for that item began would repeat that call without
        // end; it is dropped instead of exhausting the stack.
        const Visit visit(item, m_trail);
        if (std::find(m_active.cbegin(), m_active.cend(), visit) != m_active.cend())
            return;
        m_active.push_back(visit);
        if (!item->isAutoTristate()) {
            updateParents(item);
        } else {
            const Qt::CheckState state = item->checkState();
            if (state != Qt::PartiallyChecked)
                setSubtree(item, state == Qt::Checked ? Qt::Checked : Qt::Unchecked);
        }
        m_active.pop_back();
    }

    void updateParents(QStandardItem* node)
    {
        while (QStandardItem* parent = node->parent()) {
            const Qt::CheckState state = siblingState(node);
            if (state == Qt::PartiallyChecked) {
                if (parent->isCheckable() && parent->isAutoTristate())
                    assign(parent, state);
            } else if (parent->isCheckable()) {
                assign(parent, state);
            }
            node = parent;
        }
    }

    void setSubtree(QStandardItem* node, Qt::CheckState state)
    {
        for (int row = 0; row < node->rowCount(); ++row) {
            if (QStandardItem* child = node->child(row))
                setSubtree(child, state);
        }
        if (node->isCheckable())
            assign(node, state);
    }

private:
    Qt::CheckState siblingState(QStandardItem* node)
    {
        const QStandardItem* parent = node->parent();
        if (!parent)
            return node->checkState();
        const auto known = m_tallies.constFind(parent);
        if (known != m_tallies.constEnd())
            return known->state();
        // A group asked about once (a single click on a leaf) is scanned the
        // short way, stopping at the first mix; a group asked about again is
        // being filled child by child and is worth counting.
        if (!m_scanned.contains(parent)) {
            m_scanned.insert(parent);
            return siblingCheckState(node);
        }
        return m_tallies.insert(parent, tallyChildren(parent))->state();
    }

    void assign(QStandardItem* item, Qt::CheckState state)
    {
        const QVariant stored = item->data(Qt::CheckStateRole);
        const quint64 before = storedState(stored);
        const quint64 after = quint64(QMetaType::Int) << 32 | quint32(state);
        // The model neither stores nor reports a state the item already holds.
        if (before == after)
            return;
        m_trail ^= mix(quintptr(item) ^ mix(before)) ^ mix(quintptr(item) ^ mix(after));
        const auto old = Qt::CheckState(qvariant_cast<int>(stored));
        if (old != state && item->column() == 0 && item->parent()) {
            const auto tally = m_tallies.find(item->parent());
            if (tally != m_tallies.end()) {
                tally->add(old, -1);
                tally->add(state, 1);
            }
        }
        QStandardItem* const outer = m_assigning;
        m_assigning = item;
        item->setCheckState(state);
        m_assigning = outer;
    }

    // What the model compares before it reports a change: a stored value of
    // another type, or none at all, differs from every state.
    static quint64 storedState(const QVariant& value)
    {
        if (!value.isValid())
            return ~quint64(0);
        return quint64(value.userType()) << 32 | quint32(value.toInt());
    }

    using Visit = QPair<const QStandardItem*, quint64>;

    static Propagation* s_running;
    // The check states this propagation has changed, hashed so that equal
    // trees give equal trails.
    quint64 m_trail = 0;
    quint64 m_foreignChanges = 0;
    // The calls of itemChanged under way, innermost last; few in practice.
    QVector<Visit> m_active;
    QHash<const QStandardItem*, SiblingTally> m_tallies;
    QSet<const QStandardItem*> m_scanned;
    QStandardItem* m_assigning = nullptr;
};

Propagation* Propagation::s_running = nullptr;

template <typename Step>
void runPropagation(Step step)
{
    if (Propagation* running = Propagation::running()) {
        step(*running);
        return;
    }
    Propagation propagation;
    step(propagation);
}

} // namespace

void propagateCheckState(QStandardItem* item)
{
    if (Propagation* running = Propagation::running()) {
        running->reported(item);
        return;
    }
    Propagation propagation;
    propagation.itemChanged(item);
}

Qt::CheckState siblingCheckState(QStandardItem* node)
{
    if (!node)
        return Qt::Unchecked;
    const QStandardItem* parent = node->parent();
    if (!parent)
        return node->checkState();
    int checked = 0;
    int unchecked = 0;
    for (int row = 0; row < parent->rowCount(); ++row) {
        const QStandardItem* child = parent->child(row);
        if (!child)
            continue;
        const Qt::CheckState state = child->checkState();
        if (state == Qt::PartiallyChecked)
            return Qt::PartiallyChecked;
        if (state == Qt::Checked)
            ++checked;
        else if (state == Qt::Unchecked)
            ++unchecked;
        if (checked > 0 && unchecked > 0)
            return Qt::PartiallyChecked;
    }
    return unchecked == 0 ? Qt::Checked : Qt::Unchecked;
}

void updateParentCheckState(QStandardItem* node)
{
    if (node)
        runPropagation([node](Propagation& propagation) { propagation.updateParents(node); });
}

void setSubtreeCheckState(QStandardItem* node, Qt::CheckState state)
{
    if (node)
        runPropagation([node, state](Propagation& propagation) { propagation.setSubtree(node, state); });
}
