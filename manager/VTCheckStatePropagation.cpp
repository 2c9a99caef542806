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
// neither.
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

    // Once mixed, no further child can change the group's state.
    bool mixed() const { return partial > 0 || (checked > 0 && unchecked > 0); }

    Qt::CheckState state() const
    {
        if (mixed())
            return Qt::PartiallyChecked;
        return unchecked == 0 ? Qt::Checked : Qt::Unchecked;
    }
};

SiblingTally tallyChildren(const QStandardItem* parent, bool stopWhenMixed)
{
    SiblingTally tally;
    for (int row = 0; row < parent->rowCount(); ++row) {
        if (const QStandardItem* child = parent->child(row)) {
            tally.add(child->checkState(), 1);
            if (stopWhenMixed && tally.mixed())
                break;
        }
    }
    return tally;
}

// splitmix64's finaliser: spreads an item and a state over the whole word.
quint64 mix(quint64 value)
{
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// What the model compares before it reports a change: a stored value of
// another type, or none at all, differs from every state.
quint64 storedState(const QVariant& value)
{
    if (!value.isValid())
        return ~quint64(0);
    return quint64(value.userType()) << 32 | quint32(value.toInt());
}

} // namespace

// One propagation lasts from the first reported change until the last
// re-entry it caused has returned. Each state it sets is still reported by the
// model and comes back through itemChanged, in the same order and at the same
// moment as the rules expect; only the sibling counts are shared.
class VTCheckStatePropagation::Run
{
public:
    explicit Run(VTCheckStatePropagation& owner) : m_owner(owner) { m_owner.m_running = this; }
    ~Run() { m_owner.m_running = nullptr; }
    Q_DISABLE_COPY(Run)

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
        // short way; a group asked about again is being filled child by child
        // and is worth counting.
        if (!m_scanned.contains(parent)) {
            m_scanned.insert(parent);
            return tallyChildren(parent, true).state();
        }
        return m_tallies.insert(parent, tallyChildren(parent, false))->state();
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

    using Visit = QPair<const QStandardItem*, quint64>;

    VTCheckStatePropagation& m_owner;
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

void VTCheckStatePropagation::itemChanged(QStandardItem* item)
{
    if (m_running) {
        m_running->reported(item);
        return;
    }
    Run run(*this);
    run.itemChanged(item);
}

void VTCheckStatePropagation::updateParentCheckState(QStandardItem* node)
{
    if (!node)
        return;
    if (m_running) {
        m_running->updateParents(node);
        return;
    }
    Run run(*this);
    run.updateParents(node);
}

void VTCheckStatePropagation::setSubtreeCheckState(QStandardItem* node, Qt::CheckState state)
{
    if (!node)
        return;
    if (m_running) {
        m_running->setSubtree(node, state);
        return;
    }
    Run run(*this);
    run.setSubtree(node, state);
}

Qt::CheckState siblingCheckState(QStandardItem* node)
{
    if (!node)
        return Qt::Unchecked;
    const QStandardItem* parent = node->parent();
    if (!parent)
        return node->checkState();
    return tallyChildren(parent, true).state();
}
