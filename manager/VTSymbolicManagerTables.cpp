/*
 * Shows the current node's feature in three tables and writes cell edits back onto the node's
 * item. createFixedCells makes the name, code and dataset cells. loadFeatureSettings and
 * clearFeatureSettings fill or empty them with the tables' signals blocked, so filling never
 * counts as an edit. The cell-changed slots read the value column back into the feature and store
 * it with the model's signals blocked. Each tool button opens or collapses the table whose name
 * carries the same suffix.
 */
#include "VTSymbolicManager.h"
#include "ui_VTSymbolicManagerBase.h"

#include "VTSymbolicFeature.h"

#include <QHeaderView>
#include <QIcon>
#include <QSignalBlocker>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QToolButton>
#include <QTreeView>

namespace {

// Label cells can be selected but not edited, so cellChanged never comes from a user typing into
// them.
QTableWidgetItem* labelCell(const QString& text)
{
    auto* cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return cell;
}

QTableWidgetItem* valueCell(const QString& text)
{
    auto* cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    return cell;
}

// Without a catalogue the fixed cells are never made, so every access to them
// has to cope with their absence.
void setCellText(QTableWidget* table, int row, int column, const QString& text)
{
    // A missing cell is skipped silently.
    if (QTableWidgetItem* cell = table->item(row, column))
        cell->setText(text);
}

QString cellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* cell = table->item(row, column);
    return cell ? cell->text() : QString();
}

void showSection(QTableWidget* table, QToolButton* button, bool expanded)
{
    table->setVisible(expanded);
    // The icon shows the section's state: one for open, the other for collapsed.
    button->setIcon(QIcon(expanded ? QStringLiteral(":/icon/open.png") : QStringLiteral(":/icon/close.png")));
}

} // namespace

void VTSymbolicManager::onToolbuttonClicked()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!button)
        return;
    // Example: a button named toolButton_attribute toggles tableWidget_attribute. A button with no
    // matching table does nothing.
    const QString suffix = button->objectName().remove(QStringLiteral("toolButton_"), Qt::CaseSensitive);
    auto* table = ui->scrollArea->findChild<QTableWidget*>(QStringLiteral("tableWidget_") + suffix);
    // The table's own hidden flag, not its on-screen visibility, is the
    // section's state: it is also right while the dialog is not shown.
    if (table)
        showSection(table, button, table->isHidden());
}

void VTSymbolicManager::createFixedCells()
{
    // The value column holds the name in row 0 and the code in row 1. applyFeatureCells and
    // loadFeatureSettings read these exact positions.
    ui->tableWidget_feature->setItem(0, 0, labelCell(tr("Feature name")));
    ui->tableWidget_feature->setItem(1, 0, labelCell(tr("Feature code")));
    ui->tableWidget_feature->setItem(0, 1, valueCell(QString()));
    ui->tableWidget_feature->setItem(1, 1, valueCell(QString()));
    // The labels are translated: their column follows whatever length they
    // have in the language loaded instead of a width fitted to one of them.
    ui->tableWidget_feature->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui->tableWidget_stored->setItem(0, 0, labelCell(tr("Dataset")));
    // The dataset value is a label cell: it is shown, never edited, and never read back.
    ui->tableWidget_stored->setItem(0, 1, labelCell(QString()));
}

void VTSymbolicManager::loadFeatureSettings(QStandardItem* item)
{
    if (!item)
        return;
    // Without these blockers, each setText would fire cellChanged, write the shown values back
    // onto the node and set m_modified.
    const QSignalBlocker attributeBlocker(ui->tableWidget_attribute);
    const QSignalBlocker featureBlocker(ui->tableWidget_feature);
    const VTSymbolicFeature feature = featureOf(item);
    setCellText(ui->tableWidget_feature, 0, 1, feature.name);
    setCellText(ui->tableWidget_feature, 1, 1, feature.code);
    setCellText(ui->tableWidget_stored, 0, 1, feature.datasetName);
    fillAttributeTable(feature.fields, feature.renderField);
}

void VTSymbolicManager::fillAttributeTable(const QList<VTSymbolicField>& fields, const QString& renderField)
{
    QTableWidget* table = ui->tableWidget_attribute;
    // The table is emptied and rebuilt with one row per field, in field order. Row index therefore
    // equals field index, which onAttributeCellChanged relies on.
    table->clear();
    table->setRowCount(0);
    for (const VTSymbolicField& field : fields) {
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, labelCell(field.fieldName));
        // The render field is matched case-insensitively. Its value is read-only here because it
        // follows the feature code in applyFeatureCells. An empty render field leaves every value
        // editable.
        const bool isRenderField =
            !renderField.isEmpty() && renderField.compare(field.fieldName, Qt::CaseInsensitive) == 0;
        table->setItem(row, 1, isRenderField ? labelCell(field.value) : valueCell(field.value));
    }
    // The section opens when the feature has fields and collapses when it has none.
    showSection(table, ui->toolButton_attribute, table->rowCount() > 0);
}

void VTSymbolicManager::clearFeatureSettings()
{
    setCellText(ui->tableWidget_feature, 0, 1, QString());
    setCellText(ui->tableWidget_feature, 1, 1, QString());
    setCellText(ui->tableWidget_stored, 0, 1, QString());
    fillAttributeTable({}, QString());
}

void VTSymbolicManager::applyFeatureCells()
{
    QStandardItem* item = currentNode();
    if (!item)
        return;
    VTSymbolicFeature feature = featureOf(item);
    const QString code = cellText(ui->tableWidget_feature, 1, 1);
    const QString name = cellText(ui->tableWidget_feature, 0, 1);
    bool changed = false;
    if (code != feature.code) {
        feature.code = code;
        changed = true;
        // Example: with render field "CODE" and a field named "code", typing a new code also
        // writes it into that field. The field's cell is updated with signals blocked, so
        // onAttributeCellChanged does not run again. Only the first match is changed.
        if (!feature.renderField.isEmpty()) {
            for (int row = 0; row < feature.fields.size(); ++row) {
                VTSymbolicField& field = feature.fields[row];
                if (field.fieldName.compare(feature.renderField, Qt::CaseInsensitive) != 0)
                    continue;
                field.value = code;
                const QSignalBlocker blocker(ui->tableWidget_attribute);
                setCellText(ui->tableWidget_attribute, row, 1, code);
                break;
            }
        }
    }
    if (name != feature.name) {
        feature.name = name;
        changed = true;
    }
    // The tree text is rebuilt only when the code or name differs. The feature is stored back in
    // every case.
    if (changed)
        item->setText(featureItemText(feature.code, feature.name));
    setFeatureOf(item, feature);
}

void VTSymbolicManager::onFeatureCellChanged(int /*row*/, int column)
{
    if (column != 1)
        return;
    {
        // Blocking the model keeps these item changes from reaching any listener of the model's
        // signals.
        const QSignalBlocker blocker(m_model);
        applyFeatureCells();
    }
    // The blocked model could not tell the tree that the node's text changed.
    ui->treeView->viewport()->update();
    // m_modified is set on any value-column change, even when the text equals what the feature
    // held.
    m_modified = true;
}

void VTSymbolicManager::onAttributeCellChanged(int row, int column)
{
    if (column != 1)
        return;
    QStandardItem* item = currentNode();
    if (!item)
        return;
    VTSymbolicFeature feature = featureOf(item);
    // Rows outside the feature's field list are ignored.
    if (row < 0 || row >= feature.fields.size())
        return;
    {
        const QSignalBlocker blocker(m_model);
        const QString text = cellText(ui->tableWidget_attribute, row, 1);
        // The feature is rewritten only when the text differs, but the template still counts as
        // modified.
        if (text != feature.fields.at(row).value) {
            feature.fields[row].value = text;
            setFeatureOf(item, feature);
        }
    }
    m_modified = true;
}
