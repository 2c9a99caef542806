#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include "VTLogging.h"
#include "VTMappingCursor.h"
#include "VTStyleButton.h"
#include "VTSymbolicFeature.h"
#include "VTTargetLayer.h"
#include "VTTemplateStore.h"

#include "VTMapCanvas.h"
#include "VTMapInfoProvider.h"
#include "VTObjects.h"

#include <QCursor>
#include <QSignalBlocker>
#include <QStandardItemModel>

using namespace VTObjects;

namespace {

GXTool* mappingTool() { return GXCMDPool::GetInstance()->GetTool(GXString(SymbolicMappingToolName)); }

GXRefPtr<GXFeatureLayer> createTargetLayer(const VTSymbolicFeature& record, GXCoordinateSystem* spatialReference)
{
    const GXRefPtr<GXFields> fields(new GXFields);
    for (const VTSymbolicField& recordField : record.fields) {
        const GXRefPtr<GXField> field(new GXField);
        field->PutName(GXString(recordField.fieldName));
        field->PutAliasName(GXString(recordField.fieldAliasName));
        field->PutFieldType(recordField.fieldType);
        fields->AddField(field.get());
    }
    return GXFeatureLayer::CreateMemoryLayer(GXString(record.datasetName), record.type, fields.get(),
                                             spatialReference);
}

// The host's canvas when it can take an activation, else null with the reason.
VTMapCanvas* mappingCanvas(VTMapInfoProvider* provider, QString& reason)
{
    GXToolBuddy* buddy = provider->getToolBuddy();
    auto* canvas = dynamic_cast<VTMapCanvas*>(buddy);
    if (!buddy)
        reason = QStringLiteral("the host has no map canvas");
    else if (!canvas)
        reason = QStringLiteral("the host's tool buddy is not a map canvas");
    else if (canvas->getMode() != VTMapCanvas::ModeMap)
        reason = QStringLiteral("the map canvas is not in map mode (mode %1)").arg(canvas->getMode());
    else
        return canvas;
    return nullptr;
}

QString layerRefusal(const VTSymbolicFeature& record)
{
    if (record.type == GXLayer::LT_UNKNOWN)
        return QStringLiteral("the class has no layer type, so the host made no layer for dataset \"%1\"")
            .arg(record.datasetName);
    return QStringLiteral("the host made no layer of layer type %1 for dataset \"%2\"")
        .arg(record.type)
        .arg(record.datasetName);
}

QStringList fieldNamesOf(const VTSymbolicFeature& record)
{
    QStringList names;
    for (const VTSymbolicField& field : record.fields)
        names << field.fieldName;
    return names;
}

void logActivationEnd(const QStandardItem* item, const QString& reason)
{
    const QString what = item ? QStringLiteral("\"%1\"").arg(item->text()) : QStringLiteral("a class");
    qCWarning(vtcsmLog).noquote() << QStringLiteral("Activation of %1 ended: %2").arg(what, reason);
}

GXAttributeValues attributeValuesOf(const VTSymbolicFeature& record)
{
    GXAttributeValues values;
    for (const VTSymbolicField& field : record.fields)
        values[GXString(field.fieldName)] = GXString(field.value);
    return values;
}

} // namespace

void VTControlSymbolicMapping::onTreeViewDoubleClicked(QModelIndex index)
{
    QStandardItem* item = m_model->itemFromIndex(index);
    if (!m_mapInfoProvider) {
        logActivationEnd(item, QStringLiteral("the host gave the panel no map information provider"));
        return;
    }
    if (!item)
        return;
    QString reason;
    VTMapCanvas* canvas = mappingCanvas(m_mapInfoProvider, reason);
    GXMapView* view = canvas ? canvas->GetMapView() : nullptr;
    GXMap* map = view ? view->GetMap() : nullptr;
    if (!map) {
        logActivationEnd(item, canvas ? QStringLiteral("the map canvas shows no map") : reason);
        return;
    }

    // The host sees its map read in this order on every activation, also for
    // a class that turns out to have no dataset.
    const GXRefPtr<GXCoordinateSystem> spatialReference = map->GetSpatialReference();
    const std::vector<GXRefPtr<GXLayer>> layers = map->GetLayers(true);
    const VTSymbolicFeature record = featureOf(item);
    if (record.datasetName.isEmpty()) {
        // A group's double-click opens the group, which is answer enough.
        if (!item->hasChildren())
            logActivationEnd(item, QStringLiteral("the class has no dataset; associate one in the template manager"));
        return;
    }
    ActivationEnd end = ActivationEnd::Logged;
    if (!activateClass(record, *canvas, *map, layers, spatialReference.get(), reason, end)) {
        logActivationEnd(item, reason);
        if (end == ActivationEnd::Refused)
            refuseActivation(record, *canvas, reason);
    }
}

// The user asked for this class: a tool left on for the class before would
// capture under the wrong code.
void VTControlSymbolicMapping::refuseActivation(const VTSymbolicFeature& record, VTMapCanvas& canvas,
                                                const QString& reason)
{
    GXTool* tool = mappingTool();
    if (tool && canvas.getMapTool() == tool)
        canvas.SetCurrentTool(nullptr);
    emit failed(Failure::ClassNotActivated, featureItemText(record.code, record.name), m_store->checkedPath(),
                reason);
}

// From the class's layer to the canvas's redraw; false, with the reason,
// when the activation ended early.
bool VTControlSymbolicMapping::activateClass(const VTSymbolicFeature& record, VTMapCanvas& canvas, GXMap& map,
                                             const std::vector<GXRefPtr<GXLayer>>& layers,
                                             GXCoordinateSystem* spatialReference, QString& reason,
                                             ActivationEnd& end)
{
    bool changed = false;
    GXRefPtr<GXFeatureLayer> layer = findTargetLayer(layers, record);
    // Refused before anything changes: the user learns of it now rather
    // than at the first click, or from features drawn as other values.
    QString renderField = record.renderField;
    if (layer) {
        GXString why;
        if (!layer->CanAddFeatures(why)) {
            reason = QStringLiteral("layer \"%1\" cannot take new features: %2")
                         .arg(layer->GetLayerName().toQString(), why.toQString());
            end = ActivationEnd::Refused;
            return false;
        }
        // A layer that cannot tell its fields is taken at its word.
        if (const GXRefPtr<GXFields> fields = layer->GetFields(); fields && !renderField.isEmpty()) {
            renderField = resolveFieldName(fieldNamesOf(*fields), record.renderField);
            if (renderField.isEmpty()) {
                reason = QStringLiteral("layer \"%1\" has no field \"%2\", the class's render field")
                             .arg(layer->GetLayerName().toQString(), record.renderField);
                end = ActivationEnd::Refused;
                return false;
            }
        }
    } else if (!renderField.isEmpty()) {
        // The scratch layer gets the class's fields; a class without its
        // render field among them still captures, but draws no symbols.
        renderField = resolveFieldName(fieldNamesOf(record), record.renderField);
        if (renderField.isEmpty()) {
            renderField = record.renderField;
            qCWarning(vtcsmLog).noquote()
                << QStringLiteral("Scratch layer \"%1\" of \"%2\" shows no symbols: the class's fields lack its "
                                  "render field \"%3\"")
                       .arg(record.datasetName, featureItemText(record.code, record.name), record.renderField);
        }
    }
    if (!layer) {
        layer = createTargetLayer(record, spatialReference);
        if (!layer) {
            reason = layerRefusal(record);
            return false;
        }
        map.AddLayer(layer.get());
        changed = true;
        m_mapInfoProvider->scratchLayerAdded(featureItemText(record.code, record.name), record.datasetName,
                                             record.type, layer.get());
    }
    const GXRefPtr<GXLayer> currentLayer = map.GetCurrentLayer();
    if (!currentLayer || currentLayer->GetLayerId() != layer->GetLayerId()) {
        map.SetCurrentLayer(layer.get());
        changed = true;
    }

    const GXRefPtr<GXMatchToSymbolsRender> render = prepareRenderer(layer.get(), record, renderField, changed, reason);
    if (!render)
        return false;
    GXTool* tool = mappingTool();
    if (!tool) {
        reason = QStringLiteral("the host has no tool \"%1\"").arg(QString::fromWCharArray(SymbolicMappingToolName));
        return false;
    }
    tool->SetAttributeValues(attributeValuesOf(record));
    if (addOwnCategory(render.get(), record))
        changed = true;

    canvas.SetCurrentTool(tool);
    canvas.setCursor(QCursor(cursorQPixmap(record.code, record.name, canvas.devicePixelRatioF()), -1, -1));
    if (changed)
        canvas.Refresh();
    return true;
}

// Whether the class's own symbol went into the renderer: it is taken from
// the palette's button, which holds the symbol the user saw.
bool VTControlSymbolicMapping::addOwnCategory(GXMatchToSymbolsRender* render, const VTSymbolicFeature& record) const
{
    const GXString code(record.code);
    if (render->GetCategoryRenderItem(code))
        return false;
    auto* button = ui->scrollArea->findChild<VTStyleButton*>(record.code + record.name);
    if (!button)
        return false;
    render->AddCategory(code, code, button->style().get(), false, 0, 0);
    return true;
}

// Null when the activation must end here.
// renderField is the record's render field as the layer spells it.
GXRefPtr<GXMatchToSymbolsRender> VTControlSymbolicMapping::prepareRenderer(GXFeatureLayer* layer,
                                                                           const VTSymbolicFeature& record,
                                                                           const QString& renderField,
                                                                           bool& changed, QString& reason) const
{
    const GXRefPtr<GXFeatureRender> current = layer->GetRender().dynamicCast<GXFeatureRender>();
    if (current && current->GetRenderType() == GXFeatureRender::RT_MATCH_TO_SYMBOLS) {
        const GXRefPtr<GXMatchToSymbolsRender> render = current.dynamicCast<GXMatchToSymbolsRender>();
        if (!render) {
            reason = QStringLiteral("the renderer of layer \"%1\" claims to match values to symbols but does not")
                         .arg(layer->GetLayerName().toQString());
            return nullptr;
        }
        render->SetIsShowOtherValue(true);
        if (render->GetExpression().toQString().compare(renderField, Qt::CaseInsensitive) == 0)
            return render;
        // The user may have chosen the renderer's field; only its categories
        // follow the class.
        render->RemoveAllItems();
        if (!rebuildCategories(render.get(), layer, record, renderField, reason))
            return nullptr;
        changed = true;
        return render;
    }

    const GXRefPtr<GXMatchToSymbolsRender> render(new GXMatchToSymbolsRender(GXString(renderField)));
    render->SetIsShowOtherValue(true);
    if (!rebuildCategories(render.get(), layer, record, renderField, reason))
        return nullptr;
    layer->SetSymbolRender(render.get());
    changed = true;
    return render;
}

// False, with the reason, when the layer cannot be searched.
bool VTControlSymbolicMapping::rebuildCategories(GXMatchToSymbolsRender* render, GXFeatureLayer* layer,
                                                 const VTSymbolicFeature& record, const QString& renderField,
                                                 QString& reason) const
{
    const QString libraryName = openSymbolDbName();
    const GXRefPtr<GXStyleDB> library = libraryName.isEmpty() ? nullptr : findSymbolLibrary(libraryName);
    const GXString other = GXCategorizedSymbolRender::OtherValuesLabel();
    render->AddCategory(other, other, layer->GetDefaultStyle().get(), false, 0, 0);
    if (!library) {
        // The activation goes on, but every feature will wear the layer's
        // default style: that needs a reason as much as a refusal does.
        qCWarning(vtcsmLog).noquote() << QStringLiteral("Layer \"%1\" gets no symbols for \"%2\": %3")
                                             .arg(layer->GetLayerName().toQString(),
                                                  featureItemText(record.code, record.name),
                                                  missingLibraryReason(libraryName));
        return true;
    }

    render->setSymbolDB(GXString(libraryName));
    // The host's store may answer this itself, as a database does, instead
    // of handing every feature across.
    std::vector<GXString> values;
    if (!layer->GetDistinctValues(GXString(renderField), values)) {
        reason = QStringLiteral("layer \"%1\" could not be searched for the values of its render field \"%2\"")
                     .arg(layer->GetLayerName().toQString(), renderField);
        return false;
    }
    const int styleType = styleTypeOf(record.type);
    for (const GXString& value : values) {
        if (render->GetCategoryRenderItem(value))
            continue;
        if (const GXRefPtr<GXStyle> style = library->FindStyle(styleType, value))
            render->AddCategory(value, value, style->Clone().get(), false, 0, 0);
    }
    return true;
}

void VTControlSymbolicMapping::onStyleButtonClicked()
{
    const auto* button = qobject_cast<VTStyleButton*>(sender());
    if (!button)
        return;
    // Selecting the class may move the tree into another group, which
    // destroys this button: nothing of it is read afterwards.
    const QString text = featureItemText(button->code(), button->toolTip());
    // The button was made for one class: classes whose texts differ only in
    // letter case are different classes, each with a button of its own.
    const QList<QStandardItem*> items =
        m_model->findItems(text, Qt::MatchFixedString | Qt::MatchCaseSensitive | Qt::MatchRecursive, 0);
    if (items.isEmpty() || !items.first())
        return;
    // Asked of the model rather than the item: Qt 5 leaves the model of rows
    // below a top-level row unset when a subtree joins by appendRows, and
    // such an item cannot name its own index.
    const QModelIndex index = m_model->indexFromItem(items.first());
    {
        const QSignalBlocker blocker(ui->treeView);
        ui->treeView->setCurrentIndex(index);
    }
    onTreeViewDoubleClicked(index);
}

void VTControlSymbolicMapping::onVisibilityChanged(bool visible)
{
    if (visible)
        ensureTemplateOpened();
    if (visible || !m_mapInfoProvider)
        return;
    auto* canvas = dynamic_cast<VTMapCanvas*>(m_mapInfoProvider->getToolBuddy());
    if (!canvas)
        return;
    GXTool* tool = mappingTool();
    if (tool && canvas->getMapTool() == tool)
        canvas->SetCurrentTool(nullptr);
}

// The image is ratio times as many pixels wide and high as its size in the
// canvas's coordinates, so that a high-density screen shows it sharp.
QPixmap VTControlSymbolicMapping::cursorQPixmap(const QString& code, const QString& name, qreal ratio)
{
    // Both roads into an activation make the class current; the tree's own
    // font stands in when nothing is.
    const QStandardItem* item = m_model->itemFromIndex(ui->treeView->currentIndex());
    return drawMappingCursor(item ? item->font() : ui->treeView->font(), code, name, ratio);
}
