/*
 * Activates one template class on the host's map. It finds or makes the layer that takes the
 * class's features and makes it current, then builds a renderer that matches the render field's
 * values to symbols. It then gives the class's field values to the symbolic-mapping tool and puts
 * the tool and its cursor on the canvas. readMap fills a Map first. activate then runs fitLayer
 * before touching anything, adds a scratch layer when none was found, and calls prepareRenderer
 * (which calls rebuildCategories) and then addOwnCategory. Each step reports through a shared
 * changed flag, so the canvas redraws only when something was altered.
 */
#include "VTClassActivation.h"

#include "VTLogging.h"
#include "VTSymbolLibrary.h"
#include "VTSymbolicFeature.h"
#include "VTTargetLayer.h"

#include "VTMapCanvas.h"
#include "VTMapInfoProvider.h"
#include "VTObjects.h"

#include <QCursor>

#include <utility>

using namespace VTObjects;

namespace {

// Looked up anew on every call; null when the host has no such tool, which activate refuses and
// releaseTool ignores.
GXTool* mappingTool() { return GXCMDPool::GetInstance()->GetTool(GXString(SymbolicMappingToolName)); }

// Ended early for a reason the log tells well enough.
VTClassActivation::Outcome logged(const QString& reason) { return {VTResult::refused(reason), false}; }

// Builds an in-memory layer in the map's coordinate system, with one field per record field in the
// record's order; a null result is turned into a refusal by addScratchLayer.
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
VTMapCanvas* mappingCanvas(VTMapInfoProvider& provider, QString& reason)
{
    GXToolBuddy* buddy = provider.getToolBuddy();
    // buddy is tested before canvas, so a missing buddy and a buddy of another kind get different
    // reasons even though both leave canvas null.
    auto* canvas = dynamic_cast<VTMapCanvas*>(buddy);
    if (!buddy)
        reason = QStringLiteral("the host has no map canvas");
    else if (!canvas)
        reason = QStringLiteral("the host's tool buddy is not a map canvas");
    else if (canvas->getMode() != VTMapCanvas::ModeMap)
        reason = QStringLiteral("the map canvas is not in map mode (mode %1)").arg(canvas->getMode());
    else
        return canvas;
    // Reached only after one of the three reasons above was set.
    return nullptr;
}

QString layerRefusal(const VTSymbolicFeature& record)
{
    // An unknown layer type is named as the cause instead of being printed as a number.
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

GXAttributeValues attributeValuesOf(const VTSymbolicFeature& record)
{
    GXAttributeValues values;
    // Each field's value is stored under its field name, as text.
    for (const VTSymbolicField& field : record.fields)
        values[GXString(field.fieldName)] = GXString(field.value);
    return values;
}

} // namespace

VTClassActivation::VTClassActivation(VTMapInfoProvider& provider, const QString& symbolLibraryName, Looks looks)
    : m_provider(provider), m_symbolLibraryName(symbolLibraryName), m_looks(std::move(looks))
{
}

VTResult VTClassActivation::readMap(VTMapInfoProvider& provider, Map& into)
{
    QString reason;
    into.canvas = mappingCanvas(provider, reason);
    // Each step is guarded, so a missing canvas, view or map all end in the one check below.
    GXMapView* view = into.canvas ? into.canvas->GetMapView() : nullptr;
    into.map = view ? view->GetMap() : nullptr;
    if (!into.map)
        return VTResult::refused(into.canvas ? QStringLiteral("the map canvas shows no map") : reason);
    into.spatialReference = into.map->GetSpatialReference();
    into.layers = into.map->GetLayers(true);
    return VTResult();
}

void VTClassActivation::releaseTool(VTMapCanvas& canvas)
{
    GXTool* tool = mappingTool();
    // Clears the tool only when it is the canvas's current one, so a tool the user picked since is
    // left alone.
    if (tool && canvas.getMapTool() == tool)
        canvas.SetCurrentTool(nullptr);
}

// From the class's layer to the canvas's redraw.
VTClassActivation::Outcome VTClassActivation::activate(const VTSymbolicFeature& record, const Map& map) const
{
    // A refusal from logged has tellUser false: the log alone tells of it.
    if (record.datasetName.isEmpty())
        return logged(QStringLiteral("the class has no dataset; associate one in the template manager"));
    bool changed = false;
    GXRefPtr<GXFeatureLayer> layer = findTargetLayer(map.layers, record);
    QString renderField = record.renderField;
    // fitLayer changes nothing, so a refusal here leaves the map as it was; tellUser is true
    // because the layer is at fault.
    if (const VTResult fit = fitLayer(layer.get(), record, renderField); !fit.done())
        return {fit, true};
    if (!layer) {
        if (const VTResult added = addScratchLayer(record, map, layer); !added.done())
            return {added, false};
        // A new layer counts as a change, so the canvas redraws at the end.
        changed = true;
    }
    const GXRefPtr<GXLayer> currentLayer = map.map->GetCurrentLayer();
    // The current layer is set only when its id differs, so an activation that repeats the last
    // one adds no redraw.
    if (!currentLayer || currentLayer->GetLayerId() != layer->GetLayerId()) {
        map.map->SetCurrentLayer(layer.get());
        changed = true;
    }

    GXRefPtr<GXMatchToSymbolsRender> render;
    if (const VTResult prepared = prepareRenderer(layer.get(), record, renderField, render, changed);
        !prepared.done())
        return {prepared, false};
    GXTool* tool = mappingTool();
    if (!tool)
        return logged(
            QStringLiteral("the host has no tool \"%1\"").arg(QString::fromWCharArray(SymbolicMappingToolName)));
    tool->SetAttributeValues(attributeValuesOf(record));
    // Runs after the library's categories were added, so the class's own symbol only fills in when
    // the library gave none for its code.
    if (addOwnCategory(render.get(), record))
        changed = true;

    VTMapCanvas& canvas = *map.canvas;
    canvas.SetCurrentTool(tool);
    if (m_looks.cursor)
        canvas.setCursor(QCursor(m_looks.cursor(canvas.devicePixelRatioF()), -1, -1));
    if (changed)
        canvas.Refresh();
    return {};
}

// Refused before anything changes: the user learns of it now rather than at
// the first click, or from features drawn as other values. renderField
// becomes the class's render field as the layer spells it.
VTResult VTClassActivation::fitLayer(const GXFeatureLayer* layer, const VTSymbolicFeature& record,
                                     QString& renderField) const
{
    if (layer) {
        GXString why;
        if (!layer->CanAddFeatures(why))
            return VTResult::refused(QStringLiteral("layer \"%1\" cannot take new features: %2")
                                         .arg(layer->GetLayerName().toQString(), why.toQString()));
        // A layer that cannot tell its fields is taken at its word.
        if (const GXRefPtr<GXFields> fields = layer->GetFields(); fields && !renderField.isEmpty()) {
            // renderField takes the name resolveFieldName finds among the layer's fields; an empty
            // answer means the layer lacks it.
            renderField = resolveFieldName(fieldNamesOf(*fields), record.renderField);
            if (renderField.isEmpty())
                return VTResult::refused(QStringLiteral("layer \"%1\" has no field \"%2\", the class's render field")
                                             .arg(layer->GetLayerName().toQString(), record.renderField));
        }
    } else if (!renderField.isEmpty()) {
        // The scratch layer gets the class's fields; a class without its
        // render field among them still captures, but draws no symbols.
        renderField = resolveFieldName(fieldNamesOf(record), record.renderField);
        if (renderField.isEmpty()) {
            // Falls back to the record's own spelling, so the renderer still gets an expression.
            renderField = record.renderField;
            qCWarning(vtcsmLog).noquote()
                << QStringLiteral("Scratch layer \"%1\" of \"%2\" shows no symbols: the class's fields lack its "
                                  "render field \"%3\"")
                       .arg(record.datasetName, featureItemText(record.code, record.name), record.renderField);
        }
    }
    return VTResult();
}

VTResult VTClassActivation::addScratchLayer(const VTSymbolicFeature& record, const Map& map,
                                            GXRefPtr<GXFeatureLayer>& layer) const
{
    // layer is set even when null, and activate checks it only through the result.
    layer = createTargetLayer(record, map.spatialReference.get());
    if (!layer)
        return VTResult::refused(layerRefusal(record));
    map.map->AddLayer(layer.get());
    // The host is told of the new layer only after it was added to the map.
    m_provider.scratchLayerAdded(featureItemText(record.code, record.name), record.datasetName, record.type,
                                 layer.get());
    return VTResult();
}

// Whether the class's own symbol went into the renderer: the one the user
// saw, so that the map draws the class as its button does.
bool VTClassActivation::addOwnCategory(GXMatchToSymbolsRender* render, const VTSymbolicFeature& record) const
{
    const GXString code(record.code);
    // An existing category for the code is kept untouched, and no change is reported.
    if (render->GetCategoryRenderItem(code))
        return false;
    // The symbol is asked for only here; a missing function and a null symbol both add nothing.
    const GXRefPtr<GXStyle> symbol = m_looks.ownSymbol ? m_looks.ownSymbol() : nullptr;
    if (!symbol)
        return false;
    // The code serves as both the category's value and its label.
    render->AddCategory(code, code, symbol.get(), false, 0, 0);
    return true;
}

// render becomes the layer's renderer for the class; renderField is the
// record's render field as the layer spells it.
VTResult VTClassActivation::prepareRenderer(GXFeatureLayer* layer, const VTSymbolicFeature& record,
                                            const QString& renderField, GXRefPtr<GXMatchToSymbolsRender>& render,
                                            bool& changed) const
{
    const GXRefPtr<GXFeatureRender> current = layer->GetRender().dynamicCast<GXFeatureRender>();
    // A renderer that already matches values to symbols is reused; any other renderer is replaced
    // below.
    if (current && current->GetRenderType() == GXFeatureRender::RT_MATCH_TO_SYMBOLS) {
        render = current.dynamicCast<GXMatchToSymbolsRender>();
        if (!render)
            return VTResult::refused(
                QStringLiteral("the renderer of layer \"%1\" claims to match values to symbols but does not")
                    .arg(layer->GetLayerName().toQString()));
        // Values without a category are still drawn, in the style of the other-values category.
        render->SetIsShowOtherValue(true);
        // For example, an expression "Code" and a renderField "CODE" compare equal, so the
        // categories are kept and no change is reported.
        if (render->GetExpression().toQString().compare(renderField, Qt::CaseInsensitive) == 0)
            return VTResult();
        // The user may have chosen the renderer's field; only its categories
        // follow the class.
        render->RemoveAllItems();
        if (const VTResult rebuilt = rebuildCategories(render.get(), layer, record, renderField); !rebuilt.done())
            return rebuilt;
        changed = true;
        return VTResult();
    }

    // The new renderer is set on the layer only after its categories were built, so a refusal
    // leaves the layer's old renderer in place.
    render = new GXMatchToSymbolsRender(GXString(renderField));
    render->SetIsShowOtherValue(true);
    if (const VTResult rebuilt = rebuildCategories(render.get(), layer, record, renderField); !rebuilt.done())
        return rebuilt;
    layer->SetSymbolRender(render.get());
    changed = true;
    return VTResult();
}

// Refused, with the reason, when the layer cannot be searched.
VTResult VTClassActivation::rebuildCategories(GXMatchToSymbolsRender* render, GXFeatureLayer* layer,
                                              const VTSymbolicFeature& record, const QString& renderField) const
{
    const GXRefPtr<GXStyleDB> library =
        m_symbolLibraryName.isEmpty() ? nullptr : findSymbolLibrary(m_symbolLibraryName);
    const GXString other = GXCategorizedSymbolRender::OtherValuesLabel();
    // The other-values category comes first, with the layer's default style, even when no library
    // is found.
    render->AddCategory(other, other, layer->GetDefaultStyle().get(), false, 0, 0);
    if (!library) {
        // The activation goes on, but every feature will wear the layer's
        // default style: that needs a reason as much as a refusal does.
        qCWarning(vtcsmLog).noquote() << QStringLiteral("Layer \"%1\" gets no symbols for \"%2\": %3")
                                             .arg(layer->GetLayerName().toQString(),
                                                  featureItemText(record.code, record.name),
                                                  missingLibraryReason(m_symbolLibraryName));
        return VTResult();
    }

    render->setSymbolDB(GXString(m_symbolLibraryName));
    // The host's store may answer this itself, as a database does, instead
    // of handing every feature across.
    std::vector<GXString> values;
    // A false answer refuses the activation, leaving the renderer with only its other-values
    // category.
    if (!layer->GetDistinctValues(GXString(renderField), values))
        return VTResult::refused(
            QStringLiteral("layer \"%1\" could not be searched for the values of its render field \"%2\"")
                .arg(layer->GetLayerName().toQString(), renderField));
    // Point and multipoint layers look for point styles, polylines for line styles, and every
    // other type for fill styles.
    const int styleType = styleTypeOf(record.type);
    for (const GXString& value : values) {
        // Skips values that already have a category, such as the other-values label.
        if (render->GetCategoryRenderItem(value))
            continue;
        // A value with no style in the library gets no category and draws as an other value; the
        // renderer gets a clone of the library's style.
        if (const GXRefPtr<GXStyle> style = library->FindStyle(styleType, value))
            render->AddCategory(value, value, style->Clone().get(), false, 0, 0);
    }
    return VTResult();
}
