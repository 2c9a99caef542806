#pragma once

#include <Qt>

class QStandardItem;

// Check-box consistency of the manager's feature tree.
//
// The rules are written as if every check-state change re-entered the item
// change handler, and it does: the model's itemChanged signal is expected to
// reach propagateCheckState for every item change. Changes reported while a
// propagation is running join that propagation instead of starting a new one,
// so they share its bookkeeping of sibling states. The outcome is exactly that
// of the rules with their re-entries, but a sibling group is counted once per
// propagation instead of once per changed sibling, which keeps checking a
// parent of n children linear in n.
//
// Around a non-checkable node whose state contradicts its subtree the rules
// can undo each other without end. A re-entry for an item that finds the tree
// exactly as an enclosing call for the same item found it would only repeat
// that call, so it is dropped; the rules otherwise never meet this case.

// The item change handler: nothing for a null or non-checkable item; a
// non-tristate item updates its ancestors; a tristate item that is not
// partially checked passes its state down to its whole subtree.
void propagateCheckState(QStandardItem* item);

// The state the siblings of node (node included) give their parent: partially
// checked when any is partially checked or both checked and unchecked ones
// exist, unchecked when any is unchecked, else checked. A top-level node yields
// its own state.
Qt::CheckState siblingCheckState(QStandardItem* node);

// Walks from node to the root, giving each checkable ancestor the sibling state
// of the node below it; a partially checked state only reaches tristate
// ancestors.
void updateParentCheckState(QStandardItem* node);

// Gives every checkable node of the subtree, children before their parent and
// node last, the state checked or unchecked.
void setSubtreeCheckState(QStandardItem* node, Qt::CheckState state);
