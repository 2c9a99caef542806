#include "VTQgisLayers.h"

#include "VTLogging.h"
#include "VTQgisConversions.h"
#include "VTQgisFeatures.h"
#include "VTQgisMap.h"
#include "VTQgisStyles.h"

#include <qgscategorizedsymbolrenderer.h>
#include <qgsdatasourceuri.h>
#include <qgsexpression.h>
#include <qgsexpressionnodeimpl.h>
#include <qgsmaplayerstylemanager.h>
#include <qgsmarkersymbol.h>
#include <qgsproject.h>
#include <qgsproviderregistry.h>
#include <qgsvectordataprovider.h>
#include <qgssinglesymbolrenderer.h>
#include <qgssymbol.h>
#include <qgssymbollayerutils.h>
#include <qgsvectorlayer.h>

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>

#include <utility>

namespace VTObjects {

namespace {

QgsSymbol* qgsSymbolOf(const GXCategoryRenderItem& item)
{
    const auto* style = dynamic_cast<const GXQgisStyle*>(item.GetStyle().get());
    return style && style->symbol() ? style->symbol()->clone() : nullptr;
}

// The field a renderer's expression reads: a column reference, quoted or
// not, names it; any other expression reads none.
QString columnOf(const QString& expression)
{
    const QgsExpression parsed(expression);
    if (!parsed.isField())
        return QString();
    return static_cast<const QgsExpressionNodeColumnRef*>(parsed.rootNode())->name();
}

// The host library holds a column by its bare name, as templates name it.
QString expressionOf(const QgsCategorizedSymbolRenderer& renderer)
{
    const QString column = columnOf(renderer.classAttribute());
    return column.isEmpty() ? renderer.classAttribute() : column;
}

// A field of the layer goes to QGIS quoted, so that a name QGIS's
// expressions would read otherwise (another letter case, a keyword, blanks)
// still names the column.
QString classAttributeOf(const QString& expression, const QgsFields& fields)
{
    return fields.indexFromName(expression) >= 0 ? QgsExpression::quotedColumnRef(expression) : expression;
}

// The field the categories' values are compared with, when the expression
// names one; an invalid field otherwise.
QgsField renderFieldOf(const QString& expression, const QgsFields& fields)
{
    const int index = fields.indexFromName(expression);
    return index >= 0 ? fields.at(index) : QgsField();
}

// Categories hold values of the field's type, as QGIS's own Classify makes
// them, so that the legend and the layer's properties see numbers as
// numbers; a text the field cannot hold stays text.
QVariant categoryValueOf(const QString& text, const QgsField& field)
{
    if (field.name().isEmpty() || field.type() == QVariant::String)
        return text;
    QVariant value(text);
    return field.convertCompatible(value) && !value.isNull() ? value : QVariant(text);
}

// QGIS's categorized renderer keys its catch-all category by the empty value.
QgsRendererCategory qgsCategoryOf(const GXCategoryRenderItem& item, QgsSymbol* symbol, const QgsField& field)
{
    const QString value = item.GetValue().toQString();
    const bool other = value == GXCategorizedSymbolRender::OtherValuesLabel().toQString();
    return QgsRendererCategory(other ? QVariant(QString()) : categoryValueOf(value, field), symbol,
                               item.GetLabel().toQString());
}

QgsRendererCategory qgsCategoryOf(const GXCategoryRenderItem& item, const QgsField& field)
{
    return qgsCategoryOf(item, qgsSymbolOf(item), field);
}

// QGIS's renderer copies a category it is given, symbol and all, and an
// activation hands it thousands. Each goes in with a stand-in symbol without
// layers, cheap to copy, and then takes its own symbol, which the renderer
// keeps as it is.
void addQgsCategory(QgsCategorizedSymbolRenderer& renderer, const GXCategoryRenderItem& item, const QgsSymbol& standIn,
                    const QgsField& field)
{
    QgsSymbol* symbol = qgsSymbolOf(item);
    if (!symbol)
        return;
    renderer.addCategory(qgsCategoryOf(item, standIn.clone(), field));
    renderer.updateCategorySymbol(renderer.categories().size() - 1, symbol);
}

// The layer's reasons reach the user in the check's table and the panel's
// messages, in the user's language.
struct LayerTexts
{
    Q_DECLARE_TR_FUNCTIONS(VTQgisLayers)
};

// Why the provider refuses new features, in the terms of its store. QGIS's
// PostgreSQL provider grants its editing capabilities by the role's table
// privileges.
QString addFeaturesRefusal(const QgsVectorLayer& layer, const QgsVectorDataProvider& provider)
{
    const QString type = layer.providerType();
    if (type == QLatin1String("postgres")) {
        const QgsDataSourceUri uri(layer.source());
        const QgsVectorDataProvider::Capabilities editing = QgsVectorDataProvider::ChangeAttributeValues
                                                            | QgsVectorDataProvider::DeleteFeatures
                                                            | QgsVectorDataProvider::ChangeGeometries;
        const bool readOnly = !(provider.capabilities() & editing);
        // Whole sentences, so that a translation need not put pieces together.
        if (uri.username().isEmpty())
            return (readOnly ? LayerTexts::tr("the database role of the connection may only read table %1")
                             : LayerTexts::tr("the database role of the connection may not insert into table %1"))
                .arg(uri.quotedTablename());
        return (readOnly ? LayerTexts::tr("the database role \"%1\" may only read table %2")
                         : LayerTexts::tr("the database role \"%1\" may not insert into table %2"))
            .arg(uri.username(), uri.quotedTablename());
    }
    if (type == QLatin1String("ogr")) {
        const QString path = QgsProviderRegistry::instance()->decodeUri(type, layer.source()).value(
            QStringLiteral("path")).toString();
        return LayerTexts::tr("file \"%1\" could only be opened for reading").arg(path);
    }
    return LayerTexts::tr("its data provider (%1) cannot add features").arg(type);
}

// One value per distinct trimmed text, as the host's cursor would give it;
// text values stand trimmed so that they sort as they will be shown.
QVariantList representativesOf(const QSet<QVariant>& unique)
{
    QVariantList result;
    QSet<QString> seen;
    for (const QVariant& value : unique) {
        GXString text = variantOf(value).ToString();
        text.trim();
        const QString trimmed = text.toQString();
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        result << (value.type() == QVariant::String ? QVariant(trimmed) : value);
    }
    return result;
}

} // namespace

GXQgisLayer::GXQgisLayer(QgsMapLayer* layer) : m_layer(layer) {}
GXQgisLayer::~GXQgisLayer() = default;
GXString GXQgisLayer::GetLayerName() const { return m_layer ? GXString(m_layer->name()) : GXString(); }

void GXQgisLayer::SetLayerName(const GXString& name)
{
    if (m_layer)
        m_layer->setName(name.toQString());
}

// ---------------------------------------------------------------------------

GXQgisFeatureLayer::GXQgisFeatureLayer(QgsVectorLayer* layer, bool owned)
    : m_layer(layer), m_owned(owned ? layer : nullptr)
{
    if (!layer)
        return;
    m_rendererChanged =
        QObject::connect(layer, &QgsMapLayer::rendererChanged, layer, [this]() { onLayerRendererChanged(); });
    onLayerRendererChanged();
}

GXQgisFeatureLayer::~GXQgisFeatureLayer()
{
    QObject::disconnect(m_rendererChanged);
    stopFollowing();
}

QString GXQgisFeatureLayer::symbolDbProperty() { return QStringLiteral("symbolicmapping/symbolDb"); }

GXString GXQgisFeatureLayer::GetLayerName() const { return m_layer ? GXString(m_layer->name()) : GXString(); }

void GXQgisFeatureLayer::SetLayerName(const GXString& name)
{
    if (m_layer)
        m_layer->setName(name.toQString());
}

bool GXQgisFeatureLayer::IsVectorLayer() const { return !m_layer.isNull(); }

GXString GXQgisFeatureLayer::GetClassNameStr() const
{
    if (m_layer && m_layer->providerType() == QLatin1String("memory"))
        return GXString(L"GXMemoryFeatureLayer");
    return GXString(L"GXFeatureLayer");
}

int GXQgisFeatureLayer::GetLayerType() const { return m_layer ? layerTypeOf(*m_layer) : LT_UNKNOWN; }
GXString GXQgisFeatureLayer::GetTableName() const { return m_layer ? GXString(datasetNameOf(*m_layer)) : GXString(); }

// The schema is named only when the project holds the table in another
// schema too: a catalogue without it then works on any team's database.
GXString GXQgisFeatureLayer::GetDatasetName() const
{
    if (!m_layer)
        return GXString();
    const QString table = datasetNameOf(*m_layer);
    const QString schema = schemaOf(*m_layer);
    if (schema.isEmpty() || !m_layer->project())
        return GXString(table);
    for (QgsMapLayer* other : m_layer->project()->mapLayers()) {
        const auto* vector = qobject_cast<QgsVectorLayer*>(other);
        if (!vector || vector == m_layer)
            continue;
        // The schema is in the layer's source; its table name costs a decoding.
        const QString otherSchema = schemaOf(*vector);
        if (!otherSchema.isEmpty() && otherSchema != schema
            && datasetNameOf(*vector).compare(table, Qt::CaseInsensitive) == 0)
            return GXString(schema + QLatin1Char('.') + table);
    }
    return GXString(table);
}

// PostgreSQL folds unquoted names to lower case and SQLite ignores case, so
// a catalogue's "ControlPoint" may be the table controlpoint; a name in its
// own case still wins. A scratch layer made before the table joined the
// project gives way to the table.
int GXQgisFeatureLayer::MatchDataset(const GXString& datasetName, int layerType) const
{
    if (!m_layer)
        return DM_NONE;
    const int fit = geometryFitOf(*m_layer, layerType);
    const QString name = datasetName.toQString();
    if (fit == 0 || !namesDatasetOf(name, *m_layer, Qt::CaseInsensitive))
        return DM_NONE;
    if (m_layer->providerType() == QLatin1String("memory"))
        return DM_SCRATCH;
    const bool exact = namesDatasetOf(name, *m_layer, Qt::CaseSensitive);
    if (fit == 2)
        return exact ? DM_EXACT : DM_IGNORING_CASE;
    return exact ? DM_MULTI : DM_MULTI_IGNORING_CASE;
}
GXRefPtr<GXFields> GXQgisFeatureLayer::GetFields() const { return m_layer ? fieldsOf(*m_layer) : nullptr; }

// A QGIS layer reads what its provider gives; another table cannot be slid
// under it.
void GXQgisFeatureLayer::SetDatasource(GXFeatureTable* /*table*/) {}

// Every renderer change reaches onLayerRendererChanged, so a followed
// renderer is the one the layer wears now.
QgsCategorizedSymbolRenderer* GXQgisFeatureLayer::followedRenderer() const
{
    QgsFeatureRenderer* renderer = m_render && m_layer ? m_layer->renderer() : nullptr;
    if (!renderer || renderer->type() != QLatin1String("categorizedSymbol"))
        return nullptr;
    return static_cast<QgsCategorizedSymbolRenderer*>(renderer);
}

void GXQgisFeatureLayer::follow(GXMatchToSymbolsRender* render)
{
    stopFollowing();
    m_render = render;
    if (render)
        render->SetObserver(this);
}

void GXQgisFeatureLayer::stopFollowing()
{
    if (m_render && m_render->GetObserver() == this)
        m_render->SetObserver(nullptr);
    m_render = nullptr;
}

// A categorized renderer the layer got elsewhere (a saved project, the
// layer's properties, the user's Python console) is seen as it is.
void GXQgisFeatureLayer::onLayerRendererChanged()
{
    if (m_ownChange)
        return;
    const QgsFeatureRenderer* renderer = m_layer ? m_layer->renderer() : nullptr;
    if (!renderer || renderer->type() != QLatin1String("categorizedSymbol")) {
        stopFollowing();
        return;
    }
    const auto* categorized = static_cast<const QgsCategorizedSymbolRenderer*>(renderer);
    GXRefPtr<GXMatchToSymbolsRender> render(new GXMatchToSymbolsRender(GXString(expressionOf(*categorized))));
    for (const QgsRendererCategory& category : categorized->categories()) {
        const QString value = category.value().toString();
        const bool other = value.isEmpty();
        if (other)
            render->SetIsShowOtherValue(true);
        render->AddCategory(other ? GXCategorizedSymbolRender::OtherValuesLabel() : GXString(value),
                            GXString(category.label()),
                            new GXQgisStyle(category.symbol() ? category.symbol()->clone() : nullptr,
                                            GXString(value)),
                            false, 0, 0);
    }
    render->setSymbolDB(GXString(m_layer->customProperty(symbolDbProperty()).toString()));
    follow(render.get());
}

GXRefPtr<GXRender> GXQgisFeatureLayer::GetRender() const
{
    if (!m_layer || !m_layer->renderer())
        return nullptr;
    if (m_render)
        return m_render;
    const QgsFeatureRenderer* renderer = m_layer->renderer();
    if (renderer->type() != QLatin1String("singleSymbol"))
        return nullptr;
    const auto* single = static_cast<const QgsSingleSymbolRenderer*>(renderer);
    QgsSymbol* symbol = single->symbol() ? single->symbol()->clone() : nullptr;
    return GXRefPtr<GXRender>(new GXSimpleRender(new GXQgisStyle(symbol, GXString(L"default"))));
}

void GXQgisFeatureLayer::SetSymbolRender(GXRender* render)
{
    if (!m_layer)
        return;
    auto* categorized = dynamic_cast<GXCategorizedSymbolRender*>(render);
    if (!categorized) {
        if (auto* simple = dynamic_cast<GXSimpleRender*>(render)) {
            const auto* style = dynamic_cast<const GXQgisStyle*>(simple->GetStyle().get());
            if (style && style->symbol())
                m_layer->setRenderer(new QgsSingleSymbolRenderer(style->symbol()->clone()));
            scheduleRepaint(false);
        }
        return;
    }
    auto* matching = dynamic_cast<GXMatchToSymbolsRender*>(render);
    if (matching)
        enterMappingStyle();
    install(*categorized);
    // A plain categorized renderer is QGIS's from now on, read back as it is.
    if (matching)
        follow(matching);
    else
        onLayerRendererChanged();
    scheduleRepaint(false);
}

// QGIS's copy of the renderer, made anew.
void GXQgisFeatureLayer::install(const GXCategorizedSymbolRender& render)
{
    const QgsFields fields = m_layer->fields();
    const QString expression = render.GetExpression().toQString();
    const QgsField field = renderFieldOf(expression, fields);
    auto* qgisRenderer = new QgsCategorizedSymbolRenderer(classAttributeOf(expression, fields));
    const QgsMarkerSymbol standIn;
    for (int i = 0; i < render.GetCategoryCount(); ++i)
        addQgsCategory(*qgisRenderer, *render.GetCategory(i), standIn, field);
    const auto* matching = dynamic_cast<const GXMatchToSymbolsRender*>(&render);
    const QScopedValueRollback<bool> own(m_ownChange, true);
    m_layer->setCustomProperty(symbolDbProperty(), matching ? matching->getSymbolDB().toQString() : QString());
    m_layer->setRenderer(qgisRenderer);
}

QString GXQgisFeatureLayer::mappingStyleName() { return QStringLiteral("Symbolic mapping"); }

// The user's style stays in the layer's style manager under its own name,
// where the layer's Styles menu switches back to it; the panel draws in a
// style of its own, made once and worn again on later activations. True
// when the layer changed styles: its renderer is then not the followed one.
bool GXQgisFeatureLayer::enterMappingStyle()
{
    QgsMapLayerStyleManager* styles = m_layer->styleManager();
    const QString name = mappingStyleName();
    if (!styles || styles->currentStyle() == name)
        return false;
    const QScopedValueRollback<bool> own(m_ownChange, true);
    if (!styles->styles().contains(name))
        styles->addStyleFromLayer(name);
    if (!styles->setCurrentStyle(name)) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Layer \"%1\" keeps no copy of its style \"%2\": QGIS did not switch to style \"%3\"")
                   .arg(m_layer->name(), styles->currentStyle(), name);
        return false;
    }
    return true;
}

bool GXQgisFeatureLayer::CanAddFeatures(GXString& reason) const
{
    if (!m_layer) {
        reason = GXString(LayerTexts::tr("the layer has left the project"));
        return false;
    }
    if (m_layer->readOnly()) {
        reason = GXString(LayerTexts::tr("it is set read-only in the project"));
        return false;
    }
    const QgsVectorDataProvider* provider = m_layer->dataProvider();
    if (!provider || !m_layer->isValid()) {
        reason = GXString(LayerTexts::tr("its data source is not available"));
        return false;
    }
    if (provider->capabilities() & QgsVectorDataProvider::AddFeatures)
        return true;
    reason = GXString(addFeaturesRefusal(*m_layer, *provider));
    return false;
}

void GXQgisFeatureLayer::OnCategoryAdded(GXCategorizedSymbolRender* render, GXCategoryRenderItem* item)
{
    QgsCategorizedSymbolRenderer* followed = followedRenderer();
    if (!followed || render != m_render.get() || !item)
        return;
    if (enterMappingStyle()) {
        install(*render);
        scheduleRepaint(true);
        return;
    }
    const QgsRendererCategory category =
        qgsCategoryOf(*item, renderFieldOf(render->GetExpression().toQString(), m_layer->fields()));
    if (category.symbol())
        followed->addCategory(category);
    scheduleRepaint(true);
}

void GXQgisFeatureLayer::OnRenderChanged(GXCategorizedSymbolRender* render)
{
    QgsCategorizedSymbolRenderer* followed = followedRenderer();
    if (!followed || render != m_render.get())
        return;
    if (enterMappingStyle()) {
        install(*render);
        scheduleRepaint(true);
        return;
    }
    // Rare (a cleared renderer, another field): QGIS's copy is made anew.
    const QgsFields fields = m_layer->fields();
    const QString expression = render->GetExpression().toQString();
    const QgsField field = renderFieldOf(expression, fields);
    followed->setClassAttribute(classAttributeOf(expression, fields));
    followed->deleteAllCategories();
    for (int i = 0; i < render->GetCategoryCount(); ++i) {
        const QgsRendererCategory category = qgsCategoryOf(*render->GetCategory(i), field);
        if (category.symbol())
            followed->addCategory(category);
    }
    m_layer->setCustomProperty(symbolDbProperty(), m_render->getSymbolDB().toQString());
    scheduleRepaint(true);
}

// Many categories may arrive in one go; QGIS redraws the layer once after,
// and its legend lists categories added to the renderer the layer wears.
void GXQgisFeatureLayer::scheduleRepaint(bool categoriesChanged)
{
    m_legendStale = m_legendStale || categoriesChanged;
    if (m_repaintScheduled || !m_layer)
        return;
    m_repaintScheduled = true;
    GXRefPtr<GXQgisFeatureLayer> self(this);
    QTimer::singleShot(0, m_layer.data(), [self]() {
        GXQgisFeatureLayer* layer = self.get();
        layer->m_repaintScheduled = false;
        if (!layer->m_layer)
            return;
        if (std::exchange(layer->m_legendStale, false)) {
            const QScopedValueRollback<bool> own(layer->m_ownChange, true);
            emit layer->m_layer->rendererChanged();
        }
        layer->m_layer->emitStyleChanged();
        layer->m_layer->triggerRepaint();
    });
}

GXRefPtr<GXCoordinateSystem> GXQgisFeatureLayer::GetSpatialReference() const
{
    if (!m_layer || !m_layer->crs().isValid())
        return nullptr;
    return GXRefPtr<GXCoordinateSystem>(new GXQgisCoordinateSystem(m_layer->crs()));
}

GXRefPtr<GXStyle> GXQgisFeatureLayer::GetDefaultStyle() const
{
    if (!m_defaultStyle && m_layer)
        m_defaultStyle = new GXQgisStyle(QgsSymbol::defaultSymbol(m_layer->geometryType()), GXString(L"default"));
    return m_defaultStyle;
}

GXRefPtr<GXCursor> GXQgisFeatureLayer::Search(GXQueryFilter* filter) const
{
    if (!m_layer)
        return nullptr;
    return GXRefPtr<GXCursor>(new GXQgisFeatureCursor(m_layer.data(), filter));
}

bool GXQgisFeatureLayer::GetDistinctValues(const GXString& fieldName, std::vector<GXString>& values) const
{
    values.clear();
    if (!m_layer)
        return false;
    // A where clause set on the layer's filter is the host library's to
    // evaluate; QGIS's unique values would not honour it.
    const GXRefPtr<GXQueryFilter> filter = query_filter();
    if (filter && !filter->GetWhereClause().toQString().trimmed().isEmpty())
        return GXFeatureLayer::GetDistinctValues(fieldName, values);
    // By exact name, as the host's cursor reads a feature's value.
    const int index = m_layer->fields().indexFromName(fieldName.toQString());
    if (index < 0)
        return true;
    QVariantList distinct = representativesOf(m_layer->uniqueValues(index));
    QgsSymbolLayerUtils::sortVariantList(distinct, Qt::AscendingOrder);
    values.reserve(static_cast<std::size_t>(distinct.size()));
    for (const QVariant& value : qAsConst(distinct)) {
        // Text stands trimmed already.
        if (value.type() == QVariant::String) {
            values.emplace_back(value.toString());
            continue;
        }
        GXString text = variantOf(value).ToString();
        values.push_back(text.trim());
    }
    return true;
}

QgsVectorLayer* GXQgisFeatureLayer::releaseOwnership() { return m_owned.release(); }

} // namespace VTObjects
