/*
 * Builds and rearranges the template's class tree, kept as items in m_model, and keeps the Up and
 * Down actions and the detail tables in step with the current node. New nodes get a code numbered
 * from a prefix, checked against the codes their siblings already use. Insert, delete and the two
 * moves all work inside one sibling group, and every change sets m_modified. After any edit, the
 * current index is moved to the node that was touched, so the tables show that node.
 */
#include "VTSymbolicManager.h"
#include "ui_VTSymbolicManagerBase.h"

#include "VTConfirmDeletion.h"
#include "VTNumbering.h"
#include "VTSymbolicFeature.h"

#include <QAction>
#include <QIcon>
#include <QItemSelectionModel>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// Top-level codes start with this prefix. A child's prefix is built from its parent's code
// instead, so a child's code extends its parent's.
const QString RootCodePrefix = QStringLiteral("0100_");

QString childCodePrefix(const QStandardItem* parent)
{
    return featureOf(parent).code + QLatin1Char('_');
}

// The group a node moves within: its parent, or the model's top level.
QStandardItem* siblingGroupOf(QStandardItem* node, QStandardItemModel* model)
{
    return node->parent() ? node->parent() : model->invisibleRootItem();
}

} // namespace

QStandardItem* VTSymbolicManager::currentNode() const
{
    // This is null when the tree has no current index, which is why every action below checks it
    // first.
    return m_model->itemFromIndex(ui->treeView->currentIndex());
}

QString VTSymbolicManager::nextFeatureCode(const QString& prefix, QStandardItem* parent) const
{
    // A null parent means the top level. Only the group's direct children are collected, so a code
    // is unique among its siblings but not checked against deeper nodes.
    QStandardItem* group = parent ? parent : m_model->invisibleRootItem();
    QStringList codes;
    for (int row = 0; row < group->rowCount(); ++row)
        codes << featureOf(group->child(row)).code;
    return nextNumberedName(prefix, codes);
}

QStandardItem* VTSymbolicManager::newNode(const QString& code) const
{
    VTSymbolicFeature feature;
    feature.code = code;
    feature.name = QStringLiteral("new_feature");

    // The caller owns the returned item until it is put into the model.
    auto* item = new QStandardItem(QIcon(QStringLiteral(":/icon/parentnode.png")),
                                   featureItemText(feature.code, feature.name));
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
    setFeatureOf(item, feature);
    return item;
}

void VTSymbolicManager::onNewRootNode()
{
    QStandardItem* node = newNode(nextFeatureCode(RootCodePrefix, nullptr));
    m_model->appendRow(node);
    ui->treeView->setCurrentIndex(node->index());
    ui->treeView->viewport()->update();
    m_modified = true;
}

void VTSymbolicManager::onNewChildNode()
{
    QStandardItem* parent = currentNode();
    if (!parent)
        return;
    QStandardItem* node = newNode(nextFeatureCode(childCodePrefix(parent), parent));
    parent->appendRow(node);
    // Becoming tristate is an item change, through which the new child takes
    // the parent's check state.
    if (!parent->isAutoTristate())
        parent->setAutoTristate(true);
    ui->treeView->setCurrentIndex(node->index());
    m_modified = true;
}

void VTSymbolicManager::onInsertNode()
{
    QStandardItem* current = currentNode();
    if (!current)
        return;
    // The new node takes the current node's row, which pushes the current node one row down.
    const int row = current->row();
    if (QStandardItem* parent = current->parent()) {
        parent->insertRow(row, newNode(nextFeatureCode(childCodePrefix(parent), parent)));
        if (!parent->isAutoTristate())
            parent->setAutoTristate(true);
        ui->treeView->setCurrentIndex(m_model->index(row, 0, parent->index()));
    } else {
        QStandardItem* node = newNode(nextFeatureCode(RootCodePrefix, nullptr));
        m_model->insertRow(row, node);
        ui->treeView->setCurrentIndex(node->index());
    }
    m_modified = true;
}

void VTSymbolicManager::onDeleteNode()
{
    QStandardItem* node = currentNode();
    if (!node)
        return;

    if (!confirmDeletion(this, tr("Delete node"),
                         tr("The node cannot be restored after deletion.") + QLatin1Char('\n')
                             + tr("Are you sure to delete it?"),
                         tr("Delete"), tr("Cancel")))
        return;

    // The selection model moves the current index while the row goes; the
    // tables are brought up to date once, from where it lands.
    QItemSelectionModel* selection = ui->treeView->selectionModel();
    // The string-based disconnect and connect must name the same signal and slot. If they do not,
    // the handler is left disconnected or gets connected twice.
    disconnect(selection, SIGNAL(currentChanged(QModelIndex,QModelIndex)), this,
               SLOT(onCurrentChanged(QModelIndex,QModelIndex)));
    if (QStandardItem* parent = node->parent()) {
        // removeRow deletes the item and its whole subtree, so node must not be used after this
        // line.
        parent->removeRow(node->row());
        // A parent that has lost its last child leaves tristate, so its check box stands on its
        // own again.
        if (!parent->hasChildren())
            parent->setAutoTristate(false);
    } else {
        m_model->removeRow(node->row());
    }
    connect(selection, SIGNAL(currentChanged(QModelIndex,QModelIndex)), this,
            SLOT(onCurrentChanged(QModelIndex,QModelIndex)));

    onCurrentChanged(ui->treeView->currentIndex(), QModelIndex());
    m_modified = true;
}

void VTSymbolicManager::onUp()
{
    QStandardItem* node = currentNode();
    if (!node || node->row() == 0)
        return;
    QStandardItem* group = siblingGroupOf(node, m_model);
    // Example: a node at row 2 in a group of 4. takeChild(2) leaves an empty row 2. insertRow(1)
    // puts the node at row 1 and shifts the empty row to 3. removeRow(3) then drops that empty
    // row, leaving 4 rows.
    const int row = node->row();
    // takeChild leaves the row in place, so the node keeps its subtree and
    // the group never loses a row while the node is out.
    group->takeChild(row);
    group->insertRow(row - 1, node);
    group->removeRow(row + 1);
    ui->treeView->setCurrentIndex(node->index());
    m_modified = true;
}

void VTSymbolicManager::onDown()
{
    QStandardItem* node = currentNode();
    if (!node)
        return;
    QStandardItem* group = siblingGroupOf(node, m_model);
    const int row = node->row();
    // The last row of its group cannot move down.
    if (row >= group->rowCount() - 1)
        return;
    group->takeChild(row);
    // Example: a node at row 1 in a group of 4. takeChild(1) leaves row 1 empty. insertRow(3)
    // places the node after the old row 2. removeRow(1) drops the empty row, so the node ends at
    // row 2.
    group->insertRow(row + 2, node);
    group->removeRow(row);
    ui->treeView->setCurrentIndex(node->index());
    m_modified = true;
}

void VTSymbolicManager::onCurrentChanged(QModelIndex current, QModelIndex /*previous*/)
{
    if (!current.isValid()) {
        clearFeatureSettings();
        ui->actionUp->setEnabled(false);
        ui->actionDown->setEnabled(false);
        return;
    }
    // itemFromIndex can still return null for an index it does not resolve, and then nothing is
    // updated.
    QStandardItem* node = m_model->itemFromIndex(current);
    if (!node)
        return;

    bool up = false;
    bool down = false;
    // While the top level holds exactly one row, both actions stay disabled for every node.
    if (m_model->rowCount() != 1) {
        QStandardItem* parent = node->parent();
        const int count = parent ? parent->rowCount() : m_model->rowCount();
        const int row = node->row();
        // Example in a group of 3: row 0 can only go down, row 1 can go both ways, and row 2 can
        // only go up.
        if (parent && count == 1) {
            // A lone child has nowhere to move.
        } else if (row == 0) {
            down = true;
        } else if (row < count - 1) {
            up = true;
            down = true;
        } else {
            up = true;
        }
    }
    ui->actionUp->setEnabled(up);
    ui->actionDown->setEnabled(down);

    loadFeatureSettings(node);
}

void VTSymbolicManager::onItemChanged(QStandardItem* item)
{
    // Every item change is passed on, including the tristate switch made when a first child is
    // added.
    m_checkStates.itemChanged(item);
}
