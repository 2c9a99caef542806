#pragma once

// QGIS map layers as the host library's layers. Internal to the QGIS host.

#include "VTObjects.h"

#include <qgsmaplayer.h>
// The wrappers hand out their layers through QPointer, which needs the whole class.
#include <qgsvectorlayer.h>

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QgsCategorizedSymbolRenderer;

namespace VTObjects {

/// Any QGIS map layer. The wrapper follows its layer and turns inert when the
/// layer goes.
class GXQgisLayer : public GXLayer
{
public:
    explicit GXQgisLayer(QgsMapLayer* layer);
    ~GXQgisLayer() override;
    GXString GetLayerName() const override;
    void SetLayerName(const GXString& name) override;
    QgsMapLayer* mapLayer() const { return m_layer; }

private:
    QPointer<QgsMapLayer> m_layer;
};

/// A QGIS vector layer as a feature layer. While the layer draws with a
/// categorized renderer, the wrapper holds it as a match-to-symbols renderer
/// and follows that, so that categories added later reach QGIS too. QGIS's
/// rendererChanged tells which renderer the layer wears: one the user or
/// another plug-in installs is taken as it is, whatever its address.
class GXQgisFeatureLayer : public GXFeatureLayer, private GXRenderObserver
{
public:
    /// Wraps a layer of a project (not owned), or owns a new layer until it is
    /// added to a project.
    GXQgisFeatureLayer(QgsVectorLayer* layer, bool owned);
    ~GXQgisFeatureLayer() override;

    GXString GetLayerName() const override;
    void SetLayerName(const GXString& name) override;
    bool IsVectorLayer() const override;
    GXString GetClassNameStr() const override;
    int GetLayerType() const override;
    GXString GetTableName() const override;
    GXString GetDatasetName() const override;
    int MatchDataset(const GXString& datasetName, int layerType) const override;
    GXRefPtr<GXFields> GetFields() const override;
    /// Not while the layer is read-only in the project, nor when its data
    /// provider lacks QGIS's AddFeatures capability (a file opened for
    /// reading only, a PostgreSQL table the role may not insert into).
    bool CanAddFeatures(GXString& reason) const override;
    void SetDatasource(GXFeatureTable* table) override;
    GXRefPtr<GXRender> GetRender() const override;
    void SetSymbolRender(GXRender* render) override;
    GXRefPtr<GXStyle> GetDefaultStyle() const override;
    GXRefPtr<GXCoordinateSystem> GetSpatialReference() const override;
    GXRefPtr<GXCursor> Search(GXQueryFilter* filter) const override;
    /// Asks QGIS, which asks the data provider (SQL for GeoPackage and
    /// PostGIS), and gives the values in the order of QGIS's own "Classify":
    /// ascending, numbers as numbers, text as the user's locale sorts it.
    bool GetDistinctValues(const GXString& fieldName, std::vector<GXString>& values) const override;

    QgsVectorLayer* vectorLayer() const { return m_layer; }
    /// Hands the layer to its project: the wrapper no longer owns it.
    QgsVectorLayer* releaseOwnership();

    /// Key of the layer's custom property that names the symbol library of its
    /// match-to-symbols renderer.
    static QString symbolDbProperty();
    /// The layer style (QgsMapLayerStyleManager) that holds the panel's
    /// renderer: before the first match-to-symbols renderer goes on a layer,
    /// the layer's current style stays under its own name and this one is
    /// made current; later activations draw in it again. The same in every
    /// language, since projects keep it.
    static QString mappingStyleName();

private:
    void OnCategoryAdded(GXCategorizedSymbolRender* render, GXCategoryRenderItem* item) override;
    void OnRenderChanged(GXCategorizedSymbolRender* render) override;
    /// The layer's renderer while the wrapper follows it, else null.
    QgsCategorizedSymbolRenderer* followedRenderer() const;
    /// Takes the renderer the layer now wears as the one to follow.
    void onLayerRendererChanged();
    void follow(GXMatchToSymbolsRender* render);
    void install(const GXCategorizedSymbolRender& render);
    bool enterMappingStyle();
    void stopFollowing();
    void scheduleRepaint(bool categoriesChanged);

    QPointer<QgsVectorLayer> m_layer;
    std::unique_ptr<QgsVectorLayer> m_owned;
    QMetaObject::Connection m_rendererChanged;
    /// Mirrors the layer's categorized renderer; null while it wears another kind.
    GXRefPtr<GXMatchToSymbolsRender> m_render;
    /// Set while QGIS hears of a renderer change this wrapper made itself.
    bool m_ownChange = false;
    mutable GXRefPtr<GXStyle> m_defaultStyle;
    bool m_repaintScheduled = false;
    bool m_legendStale = false;
};

} // namespace VTObjects
