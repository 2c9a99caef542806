#pragma once

// A QGIS project as the host library's map, and QGIS's CRS as its coordinate
// system. Internal to the QGIS host.

#include "VTObjects.h"

#include <qgscoordinatereferencesystem.h>
#include <qgsproject.h>

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QgsMapLayer;

namespace VTObjects {

class GXQgisCoordinateSystem : public GXCoordinateSystem
{
public:
    explicit GXQgisCoordinateSystem(const QgsCoordinateReferenceSystem& crs);
    const QgsCoordinateReferenceSystem& crs() const { return m_crs; }

private:
    QgsCoordinateReferenceSystem m_crs;
};

/// A QGIS project as the host's map: its layers in the order of the layer
/// tree (top first, as the Layers panel shows them), the current layer (QGIS's
/// active layer, or the canvas's), and the project's CRS. Wrappers are kept per
/// layer so identity and a followed renderer survive between calls.
class GXQgisMap : public GXMap
{
public:
    using CurrentLayerGetter = std::function<QgsMapLayer*()>;
    using CurrentLayerSetter = std::function<void(QgsMapLayer*)>;

    GXQgisMap(QgsProject* project, CurrentLayerGetter getCurrent, CurrentLayerSetter setCurrent);
    ~GXQgisMap() override;

    std::vector<GXRefPtr<GXLayer>> GetLayers(bool recursive) const override;
    void AddLayer(GXLayer* layer) override;
    void RemoveLayer(GXLayer* layer) override;
    GXRefPtr<GXLayer> GetCurrentLayer() const override;
    void SetCurrentLayer(GXLayer* layer) override;
    GXRefPtr<GXCoordinateSystem> GetSpatialReference() const override;
    void SetSpatialReference(GXCoordinateSystem* spatialReference) override;

    /// The wrapper of a layer, made on first use.
    GXRefPtr<GXLayer> wrapperOf(QgsMapLayer* layer) const;
    /// Layers that a class of that dataset and layer type might have been
    /// meant for but does not take: the dataset with another geometry, or the
    /// table in another schema. One line each, top first.
    QStringList nearMisses(const QString& datasetName, int layerType) const;

private:
    static QgsMapLayer* mapLayerOf(GXLayer* layer);

    QPointer<QgsProject> m_project;
    CurrentLayerGetter m_getCurrent;
    CurrentLayerSetter m_setCurrent;
    mutable QHash<QString, GXRefPtr<GXLayer>> m_wrappers;
    QMetaObject::Connection m_removed;
};

} // namespace VTObjects
