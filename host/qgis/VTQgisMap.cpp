/*
 * Presents a QGIS project as the library's map. Layers are listed in layer-tree order, groups
 * included. Each QGIS layer gets one cached wrapper, keyed by layer id, so repeated lookups return
 * the same object. A wrapper leaves the cache when QGIS announces the layer's removal. The current
 * layer is read and set through callbacks supplied by the caller. The project's CRS is exposed
 * through GXQgisCoordinateSystem.
 */
#include "VTQgisMap.h"

#include "VTQgisConversions.h"
#include "VTQgisLayers.h"

#include <qgslayertree.h>
#include <qgsvectorlayer.h>

#include <QCoreApplication>

#include <utility>

namespace VTObjects {

// The name is the authority id such as "EPSG:4326" when the CRS has one, else its WKT.
GXQgisCoordinateSystem::GXQgisCoordinateSystem(const QgsCoordinateReferenceSystem& crs)
    : GXCoordinateSystem(GXString(crs.authid().isEmpty() ? crs.toWkt() : crs.authid())), m_crs(crs)
{
}

// ---------------------------------------------------------------------------

GXQgisMap::GXQgisMap(QgsProject* project, CurrentLayerGetter getCurrent, CurrentLayerSetter setCurrent)
    : m_project(project), m_getCurrent(std::move(getCurrent)), m_setCurrent(std::move(setCurrent))
{
    if (project) {
        // Drops cached wrappers before QGIS removes their layers. The lambda captures this, so the
        // destructor disconnects it.
        m_removed = QObject::connect(project, qOverload<const QStringList&>(&QgsProject::layersWillBeRemoved), [this](const QStringList& ids) {
            for (const QString& id : ids)
                m_wrappers.remove(id);
        });
    }
}

GXQgisMap::~GXQgisMap() { QObject::disconnect(m_removed); }

// Vector layers get a feature wrapper that does not own the layer; any other layer gets the plain
// wrapper. A null layer gives null.
GXRefPtr<GXLayer> GXQgisMap::wrapperOf(QgsMapLayer* layer) const
{
    if (!layer)
        return nullptr;
    const auto it = m_wrappers.constFind(layer->id());
    if (it != m_wrappers.constEnd())
        return it.value();
    GXRefPtr<GXLayer> wrapper;
    if (auto* vector = qobject_cast<QgsVectorLayer*>(layer))
        wrapper = new GXQgisFeatureLayer(vector, false);
    else
        wrapper = new GXQgisLayer(layer);
    m_wrappers.insert(layer->id(), wrapper);
    return wrapper;
}

std::vector<GXRefPtr<GXLayer>> GXQgisMap::GetLayers(bool /*recursive*/) const
{
    std::vector<GXRefPtr<GXLayer>> layers;
    if (!m_project)
        return layers;
    // Groups are walked always: a QGIS user keeps datasets in groups and still
    // means them.
    const QList<QgsLayerTreeLayer*> nodes = m_project->layerTreeRoot()->findLayers();
    layers.reserve(static_cast<std::size_t>(nodes.size()));
    for (const QgsLayerTreeLayer* node : nodes) {
        if (QgsMapLayer* layer = node->layer())
            layers.push_back(wrapperOf(layer));
    }
    return layers;
}

QgsMapLayer* GXQgisMap::mapLayerOf(GXLayer* layer)
{
    if (auto* feature = dynamic_cast<GXQgisFeatureLayer*>(layer))
        return feature->vectorLayer();
    if (auto* other = dynamic_cast<GXQgisLayer*>(layer))
        return other->mapLayer();
    return nullptr;
}

void GXQgisMap::AddLayer(GXLayer* layer)
{
    // Only a feature wrapper holding a layer not yet in the project is added; anything else is
    // ignored.
    auto* feature = dynamic_cast<GXQgisFeatureLayer*>(layer);
    if (!m_project || !feature || !feature->vectorLayer())
        return;
    QgsVectorLayer* vector = feature->vectorLayer();
    if (m_project->mapLayer(vector->id()))
        return;
    // Ownership is released before addMapLayer so the project alone owns the layer, and caching
    // the wrapper makes wrapperOf return this same object.
    feature->releaseOwnership();
    m_wrappers.insert(vector->id(), GXRefPtr<GXLayer>(layer));
    // QGIS would put it into the group of the current layer, where a user
    // who keeps "Buildings" in a group does not look for a forest layer.
    m_project->addMapLayer(vector, false);
    m_project->layerTreeRoot()->insertLayer(0, vector);
}

QStringList GXQgisMap::nearMisses(const QString& datasetName, int layerType) const
{
    QStringList misses;
    for (const GXRefPtr<GXLayer>& layer : GetLayers(true)) {
        const auto* feature = dynamic_cast<const GXQgisFeatureLayer*>(layer.get());
        const QgsVectorLayer* vector = feature ? feature->vectorLayer() : nullptr;
        // Only vector layers that do not match the dataset are examined.
        if (!vector || feature->MatchDataset(GXString(datasetName), layerType) != GXFeatureLayer::DM_NONE)
            continue;
        const QString table = datasetNameOf(*vector);
        const QString schema = schemaOf(*vector);
        const QString qualified = schema.isEmpty() ? table : schema + QLatin1Char('.') + table;
        if (namesDatasetOf(datasetName, *vector, Qt::CaseInsensitive))
            misses << QCoreApplication::translate("VTQgisMap", "layer \"%1\" reads %2 but holds %3 features")
                          .arg(vector->name(), qualified, QgsWkbTypes::displayString(vector->wkbType()));
        else if (!schema.isEmpty() && datasetName.endsWith(QLatin1Char('.') + table, Qt::CaseInsensitive))
            misses << QCoreApplication::translate("VTQgisMap", "layer \"%1\" reads %2 in schema %3")
                          .arg(vector->name(), table, schema);
    }
    return misses;
}

void GXQgisMap::RemoveLayer(GXLayer* layer)
{
    QgsMapLayer* mapLayer = mapLayerOf(layer);
    // Removes only a layer still in the project; the removal signal then drops its cached wrapper.
    if (m_project && mapLayer && m_project->mapLayer(mapLayer->id()))
        m_project->removeMapLayer(mapLayer->id());
}

GXRefPtr<GXLayer> GXQgisMap::GetCurrentLayer() const
{
    QgsMapLayer* current = m_getCurrent ? m_getCurrent() : nullptr;
    // A layer from the getter that is not in this project counts as no current layer.
    if (!current || !m_project || !m_project->mapLayer(current->id()))
        return nullptr;
    return wrapperOf(current);
}

void GXQgisMap::SetCurrentLayer(GXLayer* layer)
{
    // A wrapper that is not QGIS-backed maps to null, which is passed to the setter as it is.
    if (m_setCurrent)
        m_setCurrent(mapLayerOf(layer));
}

GXRefPtr<GXCoordinateSystem> GXQgisMap::GetSpatialReference() const
{
    if (!m_project)
        return nullptr;
    // Returns a new wrapper on each call, holding the project's CRS as it is at that moment.
    return GXRefPtr<GXCoordinateSystem>(new GXQgisCoordinateSystem(m_project->crs()));
}

void GXQgisMap::SetSpatialReference(GXCoordinateSystem* spatialReference)
{
    // Only a QGIS-backed coordinate system is applied; any other kind is ignored.
    if (auto* crs = dynamic_cast<GXQgisCoordinateSystem*>(spatialReference); crs && m_project)
        m_project->setCrs(crs->crs());
}

} // namespace VTObjects
