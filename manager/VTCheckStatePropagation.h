#pragma once

#include <Qt>

class QStandardItem;

/// Keeps the check boxes of one feature tree consistent. Its owner hands it
/// every item change the tree's model reports; the states it sets are reported
/// by the model too and must come back the same way while it runs.
///
/// Such re-entries join the running propagation and share its count of sibling
/// states, so checking a parent of n children stays linear in n. Around a
/// non-checkable node whose state contradicts its subtree the rules can undo
/// each other without end: a re-entry that finds the tree exactly as an
/// enclosing call for the same item found it is dropped.
class VTCheckStatePropagation
{
public:
    VTCheckStatePropagation() = default;
    ~VTCheckStatePropagation() = default;

    /// The item change handler: nothing for a null or non-checkable item; a
    /// non-tristate item updates its ancestors; a tristate item that is not
    /// partially checked passes its state down to its whole subtree.
    void itemChanged(QStandardItem* item);

    /// Walks from node to the root, giving each checkable ancestor the sibling
    /// state of the node below it; a partially checked state only reaches
    /// tristate ancestors.
    void updateParentCheckState(QStandardItem* node);

    /// Gives every checkable node of the subtree, children before their parent
    /// and node last, the state checked or unchecked.
    void setSubtreeCheckState(QStandardItem* node, Qt::CheckState state);

private:
    Q_DISABLE_COPY(VTCheckStatePropagation)

    class Run;
    Run* m_running = nullptr;
};

/// The state the siblings of node (node included) give their parent: partially
/// checked when any is partially checked or both checked and unchecked ones
/// exist, unchecked when any is unchecked, else checked. A top-level node
/// yields its own state.
Qt::CheckState siblingCheckState(QStandardItem* node);
