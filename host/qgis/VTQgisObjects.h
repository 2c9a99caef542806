#pragma once

// The host library's objects standing for QGIS's. Internal to the QGIS host.

#include "VTObjects.h"

#include <qgscoordinatereferencesystem.h>
#include <qgsfeature.h>
#include <qgsfeatureiterator.h>
#include <qgsfields.h>
#include <qgsproject.h>

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QgsCategorizedSymbolRenderer;
class QgsFeatureRenderer;
class QgsMapLayer;
class QgsProject;
class QgsStyle;
class QgsSymbol;
class QgsVectorLayer;
class VTQgisStyleIndex;

namespace VTObjects {

/// Layer-type code of a QGIS vector layer's geometry.
int layerTypeOf(const QgsVectorLayer& layer);
/// The QGIS geometry type for a layer-type code (NoGeometry for an unknown one).
QgsWkbTypes::Type wkbTypeOf(int layerType);
/// The field list the panel sees for QGIS fields: names, aliases, types,
/// editability; the provider's key fields count as system fields.
GXRefPtr<GXFields> fieldsOf(const QgsVectorLayer& layer);
/// QGIS fields for a host field list (geometry fields have no QGIS field).
QgsFields qgsFieldsOf(GXFields* fields);
/// A field value as the host library holds it.
GXVariant variantOf(const QVariant& value);
/// The name of the dataset a layer reads: the OGR layer, the file, the table,
/// or the layer name of a memory layer.
QString datasetNameOf(const QgsVectorLayer& layer);
/// The schema of a PostgreSQL layer's table; empty for other layers.
QString schemaOf(const QgsVectorLayer& layer);
/// Whether a template's dataset name names what the layer reads: its dataset
/// name, or for a PostgreSQL layer also "schema.table".
bool namesDatasetOf(const QString& datasetName, const QgsVectorLayer& layer, Qt::CaseSensitivity cs);
/// How the layer's geometry fits a class of that layer type: 2 the type
/// itself, 1 its multi-geometry form (a line class and a MultiLineString
/// layer), 0 not at all.
int geometryFitOf(const QgsVectorLayer& layer, int layerType);

class GXQgisCoordinateSystem : public GXCoordinateSystem
{
public:
    explicit GXQgisCoordinateSystem(const QgsCoordinateReferenceSystem& crs);
    const QgsCoordinateReferenceSystem& crs() const { return m_crs; }

private:
    QgsCoordinateReferenceSystem m_crs;
};

/// A QGIS symbol as a style of the host library. The style owns its symbol.
class GXQgisStyle : public GXStyle
{
public:
    /// Takes the symbol.
    GXQgisStyle(QgsSymbol* symbol, const GXString& name);
    GXQgisStyle(const GXQgisStyle& other);
    ~GXQgisStyle() override;
    GXRefPtr<GXStyle> Clone() const override;
    QgsSymbol* symbol() const { return m_symbol.get(); }
    static StyleType styleTypeOf(const QgsSymbol& symbol);

private:
    std::unique_ptr<QgsSymbol> m_symbol;
};

/// A QGIS style XML file (what QGIS's Style Manager exports) as a style
/// library. The file is read when the library is first asked for anything,
/// and each symbol is parsed when it is first asked for. The file passes
/// checkStyleLibraryFile first, and only the bytes it checked are ever
/// parsed. A refused file gives no symbols: it is logged with its reason,
/// leaves GXStyleSystem and joins its skipped files. Every symbol that does
/// not become a QGIS symbol is logged with its reason: one naming a symbol
/// layer class QGIS does not know when the file is read, any other when it
/// is first asked for.
class GXQgisStyleDB : public GXStyleDB
{
public:
    /// Never null; reads nothing yet.
    static GXRefPtr<GXQgisStyleDB> fromXml(const QString& path, const GXString& name);
    ~GXQgisStyleDB() override;

    void AddStyle(GXStyle* style) override;
    GXRefPtr<GXStyle> FindStyle(int styleType, const GXString& name) const override;
    int GetStyleCount() const override;
    std::vector<GXRefPtr<GXStyle>> GetStyles() const override;
    bool IsReadable() const override;
    /// Whether the file has been read.
    bool isRead() const;

private:
    GXQgisStyleDB(const GXString& name, const QString& path);
    const VTQgisStyleIndex& index() const;
    void refuse(const QString& reason) const;
    void logLostSymbols() const;
    void logLostSymbol(const QString& name, const QString& why) const;
    QStringList names() const;

    QString m_path;
    mutable std::unique_ptr<VTQgisStyleIndex> m_index;
    mutable bool m_readable = true;
    /// Symbols already logged as lost, so that each is named once.
    mutable QSet<QString> m_lost;
    std::map<std::wstring, GXRefPtr<GXStyle>> m_added;
    mutable std::map<std::pair<int, std::wstring>, GXRefPtr<GXStyle>> m_found;
};

/// Field index by name for the features of one cursor. Callers walking a
/// layer ask every feature for the same field, so the last answer is kept.
class GXQgisFieldLookup
{
public:
    explicit GXQgisFieldLookup(const QgsFields& fields) : m_fields(fields) {}
    int indexOf(const GXString& name);

private:
    QgsFields m_fields;
    std::wstring m_lastName;
    int m_lastIndex = -1;
    bool m_hasLast = false;
};

/// A feature read from QGIS; values are looked up by field name when asked.
class GXQgisFeature : public GXFeature
{
public:
    GXQgisFeature(const QgsFeature& feature, std::shared_ptr<GXQgisFieldLookup> lookup);
    bool GetValue(const GXString& fieldName, GXVariant& value) const override;
    const GXGeometry& GetGeometry() const override;

private:
    QgsFeature m_feature;
    std::shared_ptr<GXQgisFieldLookup> m_lookup;
    mutable bool m_geometryRead = false;
    mutable GXGeometry m_geometry;
};

/// Walks a QGIS feature request. Geometry is not fetched: what reads features
/// through the host library asks for values.
class GXQgisFeatureCursor : public GXFeatureCursor
{
public:
    GXQgisFeatureCursor(QgsVectorLayer* layer, GXQueryFilter* filter);
    GXRefPtr<GXFeature> NextFeature() override;

private:
    QgsFeatureIterator m_iterator;
    std::shared_ptr<GXQgisFieldLookup> m_lookup;
};

/// A table opened from a file through OGR; it owns its QGIS layer, which is
/// not part of any project.
class GXQgisFeatureTable : public GXFeatureTable
{
public:
    GXQgisFeatureTable(std::unique_ptr<QgsVectorLayer> layer, int tableType);
    ~GXQgisFeatureTable() override;
    void AddFeature(GXFeature* feature) override;
    long long GetFeatureCount() const override;
    GXRefPtr<GXCursor> Search(GXQueryFilter* filter) const override;
    QgsVectorLayer* layer() const { return m_layer.get(); }

private:
    std::unique_ptr<QgsVectorLayer> m_layer;
};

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
    void SetDatasource(GXFeatureTable* table) override;
    GXRefPtr<GXRender> GetRender() const override;
    void SetSymbolRender(GXRender* render) override;
    GXRefPtr<GXStyle> GetDefaultStyle() const override;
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

private:
    void OnCategoryAdded(GXCategorizedSymbolRender* render, GXCategoryRenderItem* item) override;
    void OnRenderChanged(GXCategorizedSymbolRender* render) override;
    /// The layer's renderer while the wrapper follows it, else null.
    QgsCategorizedSymbolRenderer* followedRenderer() const;
    /// Takes the renderer the layer now wears as the one to follow.
    void onLayerRendererChanged();
    void follow(GXMatchToSymbolsRender* render);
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
