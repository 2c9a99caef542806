#include "VTSymbolicManager.h"

#include "VTAssociateDatasetDialog.h"
#include "VTTemplateStore.h"
#include "VTDatasetName.h"
#include "VTLogging.h"
#include "VTSymbolicFeature.h"
#include "VTTemplateCheckDialog.h"

#include "GXMap.h"
#include "GXStyle.h"
#include "VTMapInfoProvider.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QStandardItem>
#include <QStandardItemModel>

using namespace VTObjects;

namespace {

void collectChecked(QStandardItem* parent, QList<QStandardItem*>& checked)
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem* item = parent->child(row);
        if (!item || item->checkState() == Qt::Unchecked)
            continue;
        if (item->checkState() == Qt::Checked)
            checked << item;
        collectChecked(item, checked);
    }
}

VTAssociateDatasetDialog::LayerTable featureLayersOf(const GXMap& map)
{
    VTAssociateDatasetDialog::LayerTable table;
    for (const GXRefPtr<GXLayer>& layer : map.GetLayers(true)) {
        if (!layer || !layer->IsVectorLayer())
            continue;
        const GXRefPtr<GXFeatureLayer> featureLayer = layer.dynamicCast<GXFeatureLayer>();
        if (featureLayer)
            table.insert(featureLayer->GetLayerName().toQString(), featureLayer);
    }
    return table;
}

// The fields a template may fill, in the layer's order; renderEntry is the
// position of the last one named like the render field, or -1.
QList<VTSymbolicField> acceptedFieldsOf(const GXFields& fields, const QString& renderField, int* renderEntry)
{
    QList<VTSymbolicField> accepted;
    *renderEntry = -1;
    for (int i = 0; i < fields.GetFieldCount(); ++i) {
        const GXRefPtr<GXField> field = fields.GetField(i);
        if (!field || !isTemplateField(*field))
            continue;
        VTSymbolicField entry;
        entry.fieldName = field->GetName().toQString();
        entry.fieldAliasName = field->GetAliasName().toQString();
        entry.fieldType = field->GetFieldType();
        // No render field chosen means no entry, even beside a field without name.
        if (!renderField.isEmpty() && entry.fieldName.compare(renderField, Qt::CaseInsensitive) == 0)
            *renderEntry = accepted.size();
        accepted << entry;
    }
    return accepted;
}

} // namespace

QList<QStandardItem*> collectCheckedItems(QStandardItemModel* model)
{
    QList<QStandardItem*> checked;
    if (model)
        collectChecked(model->invisibleRootItem(), checked);
    return checked;
}

void VTSymbolicManager::onDataset()
{
    GXMap* map = m_provider ? m_provider->getMap() : nullptr;
    if (!map) {
        qCWarning(vtcsmLog) << "Associate dataset does nothing: the host has no current map";
        return;
    }
    const QList<QStandardItem*> checked = collectCheckedItems(m_model);
    if (checked.isEmpty()) {
        QMessageBox::warning(this, tr("Associate dataset"), tr("No selected node."), QMessageBox::Close);
        return;
    }

    VTAssociateDatasetDialog dialog(featureLayersOf(*map), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const GXRefPtr<GXFeatureLayer> layer = dialog.layerTable().value(dialog.datasetName());
    const GXRefPtr<GXFields> fields = layer ? layer->GetFields() : nullptr;
    if (!fields) {
        qCWarning(vtcsmLog).noquote() << QStringLiteral("Associate dataset changes nothing: dataset \"%1\" %2")
                                             .arg(dialog.datasetName(),
                                                  layer ? QStringLiteral("has no field list")
                                                        : QStringLiteral("is not among the candidates"));
        return;
    }

    VTSymbolicFeature association;
    int renderEntry = -1;
    association.fields = acceptedFieldsOf(*fields, dialog.renderField(), &renderEntry);
    association.datasetName = datasetNameOf(*layer).toQString();
    association.renderField = dialog.renderField();
    association.type = layer->GetLayerType();
    associateNodes(checked, association, renderEntry);
    // The tables would otherwise go on showing the dataset and fields the
    // node had before, as if the association had not taken.
    loadFeatureSettings(currentNode());

    m_modified = true;
    QMessageBox::information(this, tr("Associate dataset"), tr("Associated dataset successful."), QMessageBox::Close);
}

// Every node gets the association's dataset, render field, layer type and
// fields, the render field's value being the node's own code.
void VTSymbolicManager::associateNodes(const QList<QStandardItem*>& nodes, const VTSymbolicFeature& association,
                                       int renderEntry)
{
    for (QStandardItem* item : nodes) {
        VTSymbolicFeature feature = featureOf(item);
        feature.datasetName = association.datasetName;
        feature.renderField = association.renderField;
        feature.type = association.type;
        feature.fields = association.fields;
        if (renderEntry >= 0)
            feature.fields[renderEntry].value = feature.code;
        setFeatureOf(item, feature);
        // Group nodes and top-level nodes keep the icons the tree gave them.
        if (item->parent() && !item->hasChildren())
            item->setIcon(m_store ? m_store->geometryIcon(association.type) : QIcon());
    }
}

void VTSymbolicManager::onSymbolDb()
{
    QMap<QString, GXRefPtr<GXStyleDB>> libraries;
    for (const GXRefPtr<GXStyleDB>& library : GXStyleSystem::instance.GetStyleDBs()) {
        if (library)
            libraries.insert(library->GetName().toQString(), library);
    }
    // Only null entries loaded is no library at all: an empty choice must not
    // clear the template's library.
    if (libraries.isEmpty()) {
        qCWarning(vtcsmLog) << "Specified symbol library offers nothing: the host has no symbol library loaded";
        return;
    }

    QInputDialog dialog(this, Qt::Dialog | Qt::WindowCloseButtonHint);
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog.setWindowTitle(tr("Specified symbol library"));
    dialog.setLabelText(tr("Symbol library name:"));
    dialog.setComboBoxEditable(false);
    dialog.setComboBoxItems(libraries.keys());
    if (libraries.contains(m_symbolDb))
        dialog.setTextValue(m_symbolDb);
    if (dialog.exec() != QDialog::Accepted)
        return;

    const QString chosen = dialog.textValue();
    if (chosen == m_symbolDb)
        return;
    m_symbolDb = chosen;
    m_modified = true;
    QMessageBox::information(this, tr("Associate symbol library"), tr("Associated symbol library successful."),
                             QMessageBox::Close);
}

// The tree as edited, against the map as it is: what a double-click on
// each class would find, before anyone captures.
void VTSymbolicManager::onCheckTemplate()
{
    GXMap* map = m_provider ? m_provider->getMap() : nullptr;
    if (!map) {
        QMessageBox::warning(this, tr("Check against the map"), tr("There is no map to check the template against."),
                             QMessageBox::Close);
        return;
    }
    const VTTemplateCheck::Result result = VTTemplateCheck::run(*m_model, *map);
    emit templateChecked(m_templatePath, result);
    VTTemplateCheckDialog dialog(result, this);
    dialog.exec();
}
