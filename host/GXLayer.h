#pragma once

#include "GXFeature.h"
#include "GXFields.h"
#include "GXRender.h"

#include <vector>

namespace VTObjects {

class VTHOST_EXPORT GXCoordinateSystem : public GXRefBase
{
public:
    explicit GXCoordinateSystem(const GXString& name = GXString());
    GXString GetName() const;

private:
    GXString m_name;
};

/// A table of features with a field list; the data source of feature layers.
class VTHOST_EXPORT GXFeatureTable : public GXRefBase
{
public:
    /// Table types; a plain attribute table cannot be drawn as a layer.
    enum TableType { TT_MEMORY = 1, TT_SHAPE = 2, TT_ATTRIBUTE = 5 };

    GXFeatureTable(const GXString& name, int tableType, int layerType, GXFields* fields);
    ~GXFeatureTable() override;

    GXString GetName() const;
    int GetTableType() const;
    /// Layer-type code of the shapes the table holds (GXLayer::LayerType).
    int GetLayerType() const;
    GXRefPtr<GXFields> GetFields() const;

    virtual void AddFeature(GXFeature* feature);
    virtual long long GetFeatureCount() const;
    /// A cursor over the features that the filter selects (all, for an empty filter).
    virtual GXRefPtr<GXCursor> Search(GXQueryFilter* filter) const;

private:
    friend class GXFeatureCursor;

    GXString m_name;
    int m_tableType;
    int m_layerType;
    GXRefPtr<GXFields> m_fields;
    std::vector<GXRefPtr<GXFeature>> m_features;
};

class VTHOST_EXPORT GXLayer : public GXRefBase
{
public:
    enum LayerType { LT_UNKNOWN = 0, LT_POINT = 1, LT_MULTIPOINT = 2, LT_POLYLINE = 3, LT_POLYGON = 4 };

    GXLayer();
    virtual GXString GetLayerName() const;
    virtual void SetLayerName(const GXString& name);
    /// Unique for the life of the process; decides layer identity.
    virtual long long GetLayerId() const;
    virtual bool IsVectorLayer() const;

private:
    GXString m_name;
    long long m_id;
};

class VTHOST_EXPORT GXFeatureLayer : public GXLayer
{
public:
    GXFeatureLayer();
    bool IsVectorLayer() const override;

    virtual GXString GetClassNameStr() const;
    virtual int GetLayerType() const;
    /// Name of the table the layer reads; empty without a data source.
    virtual GXString GetTableName() const;
    /// The dataset name a template records for this layer, and which finds
    /// the layer again: an in-memory layer (class name "GXMemoryFeatureLayer"
    /// in any letter case) is known by its layer name, any other by its table
    /// name.
    virtual GXString GetDatasetName() const;

    /// How well the layer takes the features of a class that names this
    /// dataset and layer type, best last. Of the map's layers the panel takes
    /// the one with the best answer above DM_NONE, and among equals the first
    /// that GXMap::GetLayers gives.
    enum DatasetMatch {
        DM_NONE = 0,
        DM_SCRATCH = 1,             ///< an in-memory stand-in for the dataset, when nothing else reads it
        DM_MULTI_IGNORING_CASE = 2, ///< the name in another letter case, a multi-geometry layer
        DM_MULTI = 3,               ///< the name as given, a multi-geometry layer
        DM_IGNORING_CASE = 4,       ///< the name in another letter case, the class's own geometry
        DM_EXACT = 5                ///< the name as given, the class's own geometry
    };
    /// This host answers DM_EXACT when GetDatasetName equals the name
    /// (case-sensitively) and GetLayerType equals the type, else DM_NONE.
    virtual int MatchDataset(const GXString& datasetName, int layerType) const;
    /// The table's field list, or null without a data source.
    virtual GXRefPtr<GXFields> GetFields() const;
    /// Whether new features can be added to the layer; when not, the reason
    /// in words a user can act on. This library's layers always can.
    virtual bool CanAddFeatures(GXString& reason) const;

    /// Makes the table the layer's data source; the layer takes the table's
    /// name when it has none yet.
    virtual void SetDatasource(GXFeatureTable* table);
    GXRefPtr<GXFeatureTable> GetDatasource() const;

    virtual GXRefPtr<GXRender> GetRender() const;
    virtual void SetSymbolRender(GXRender* render);
    /// The layer's own style for features no renderer category covers.
    virtual GXRefPtr<GXStyle> GetDefaultStyle() const;
    /// The coordinate system the layer's features are stored in; null when
    /// the host does not say.
    virtual GXRefPtr<GXCoordinateSystem> GetSpatialReference() const;

    /// The layer's own query filter (selects every feature).
    GXRefPtr<GXQueryFilter> query_filter() const;
    virtual GXRefPtr<GXCursor> Search(GXQueryFilter* filter) const;
    /// The distinct values of the named field among the features the
    /// layer's own query filter selects, as text trimmed of surrounding
    /// blanks, empty ones left out, each value once. This library walks the
    /// layer's cursor and gives them in the order the features come; a host
    /// whose store answers the question itself may give them in an order of
    /// its own. False when the layer cannot be searched.
    virtual bool GetDistinctValues(const GXString& fieldName, std::vector<GXString>& values) const;

    /// A new, empty in-memory layer with that name, layer type and fields;
    /// null for a layer type the host does not know. Each host library
    /// defines its own.
    static GXRefPtr<GXFeatureLayer> CreateMemoryLayer(const GXString& name, int layerType, GXFields* fields,
                                                      GXCoordinateSystem* spatialReference);

private:
    GXRefPtr<GXFeatureTable> m_table;
    GXRefPtr<GXRender> m_render;
    mutable GXRefPtr<GXStyle> m_defaultStyle;
    GXRefPtr<GXQueryFilter> m_filter;
};

/// The host's in-memory feature layer.
class VTHOST_EXPORT GXMemoryFeatureLayer : public GXFeatureLayer
{
public:
    GXString GetClassNameStr() const override;
    GXRefPtr<GXCoordinateSystem> GetSpatialReference() const override;
    void SetSpatialReference(GXCoordinateSystem* spatialReference);

private:
    GXRefPtr<GXCoordinateSystem> m_spatialReference;
};

} // namespace VTObjects
