/*
 * Feature tables, layers and the in-memory layer variant. A GXFeatureTable owns its field list and
 * features; a GXFeatureLayer reaches them through its datasource table for layer type, fields,
 * name and searches, and builds a default style from the layer type on first request. Layer ids
 * come from one process-wide atomic counter, so each layer gets a distinct id. GetDistinctValues
 * runs the layer's own query filter through Search and collects trimmed, non-empty values in
 * first-seen order.
 */
#include "GXLayer.h"

#include <QLatin1String>

#include <atomic>
#include <unordered_set>

namespace VTObjects {

GXCoordinateSystem::GXCoordinateSystem(const GXString& name) : m_name(name) {}
GXString GXCoordinateSystem::GetName() const { return m_name; }

// A null field list is replaced by an empty one, so a table's GetFields never returns null.
GXFeatureTable::GXFeatureTable(const GXString& name, int tableType, int layerType, GXFields* fields)
    : m_name(name), m_tableType(tableType), m_layerType(layerType), m_fields(fields ? fields : new GXFields)
{
}

GXFeatureTable::~GXFeatureTable() = default;

GXString GXFeatureTable::GetName() const { return m_name; }
int GXFeatureTable::GetTableType() const { return m_tableType; }
int GXFeatureTable::GetLayerType() const { return m_layerType; }
GXRefPtr<GXFields> GXFeatureTable::GetFields() const { return m_fields; }

// Null is ignored. A feature with a negative id gets its 1-based position, e.g. the third feature
// added gets 3; an id the caller set is kept even if another feature already has it.
void GXFeatureTable::AddFeature(GXFeature* feature)
{
    if (!feature)
        return;
    if (feature->GetFID() < 0)
        feature->SetFID(static_cast<long long>(m_features.size()) + 1);
    m_features.emplace_back(feature);
}

long long GXFeatureTable::GetFeatureCount() const { return static_cast<long long>(m_features.size()); }

GXRefPtr<GXCursor> GXFeatureTable::Search(GXQueryFilter* /*filter*/) const
{
    // This host evaluates no where clauses: every filter selects all features.
    return GXRefPtr<GXCursor>(new GXFeatureCursor(this));
}

namespace {
// Starts at 1 and is shared by every layer, so ids are unique within the process and never reused.
std::atomic<long long> g_nextLayerId{1};
}

GXLayer::GXLayer() : m_id(g_nextLayerId++) {}
GXString GXLayer::GetLayerName() const { return m_name; }
void GXLayer::SetLayerName(const GXString& name) { m_name = name; }
long long GXLayer::GetLayerId() const { return m_id; }
// A plain layer is not a vector layer; GXFeatureLayer overrides this.
bool GXLayer::IsVectorLayer() const { return false; }

GXFeatureLayer::GXFeatureLayer() : m_filter(new GXQueryFilter) {}

bool GXFeatureLayer::IsVectorLayer() const { return true; }
GXString GXFeatureLayer::GetClassNameStr() const { return GXString(L"GXFeatureLayer"); }
// Without a datasource, a feature layer reports LT_UNKNOWN, an empty table name and null fields.
int GXFeatureLayer::GetLayerType() const { return m_table ? m_table->GetLayerType() : LT_UNKNOWN; }
GXString GXFeatureLayer::GetTableName() const { return m_table ? m_table->GetName() : GXString(); }
GXRefPtr<GXFields> GXFeatureLayer::GetFields() const { return m_table ? m_table->GetFields() : nullptr; }

// In-memory layers have no table of their own worth naming. The host spells
// its class name as it likes, hence no case.
GXString GXFeatureLayer::GetDatasetName() const
{
    const bool inMemory =
        GetClassNameStr().toQString().compare(QLatin1String("GXMemoryFeatureLayer"), Qt::CaseInsensitive) == 0;
    // Example: an in-memory layer named "roads" over a table named "tmp" reports "roads", while a
    // plain feature layer reports "tmp".
    return inMemory ? GetLayerName() : GetTableName();
}

// Every feature layer accepts new features; reason is left as it is.
bool GXFeatureLayer::CanAddFeatures(GXString& /*reason*/) const { return true; }

// Only exact matches are reported: the dataset name, compared case-sensitively, and the layer type
// must both agree, otherwise DM_NONE.
int GXFeatureLayer::MatchDataset(const GXString& datasetName, int layerType) const
{
    return GetDatasetName() == datasetName && GetLayerType() == layerType ? DM_EXACT : DM_NONE;
}

// The table's name becomes the layer name only when the layer has none, so switching tables later
// keeps the earlier name.
void GXFeatureLayer::SetDatasource(GXFeatureTable* table)
{
    m_table = table;
    if (table && GetLayerName().isEmpty())
        SetLayerName(table->GetName());
}

GXRefPtr<GXFeatureTable> GXFeatureLayer::GetDatasource() const { return m_table; }
GXRefPtr<GXRender> GXFeatureLayer::GetRender() const { return m_render; }
void GXFeatureLayer::SetSymbolRender(GXRender* render) { m_render = render; }

// A plain feature layer has no spatial reference; GXMemoryFeatureLayer keeps one of its own.
GXRefPtr<GXCoordinateSystem> GXFeatureLayer::GetSpatialReference() const { return nullptr; }

// Built on the first call and cached, so a later change of the datasource's layer type does not
// change it. Points and multipoints get a point style of size 6, polylines a line style and every
// other type, unknown included, a fill, each of size 1.
GXRefPtr<GXStyle> GXFeatureLayer::GetDefaultStyle() const
{
    if (!m_defaultStyle) {
        const int type = GetLayerType();
        const GXStyle::StyleType styleType = (type == LT_POINT || type == LT_MULTIPOINT) ? GXStyle::ST_POINT
                                             : type == LT_POLYLINE                       ? GXStyle::ST_LINE
                                                                                         : GXStyle::ST_FILL;
        m_defaultStyle = new GXStyle(styleType, GXString(L"default"));
        // In ARGB, 0xff808080 is an opaque mid-grey and 0xff404040 a darker opaque grey.
        m_defaultStyle->SetColor(0xff808080u);
        m_defaultStyle->SetOutlineColor(0xff404040u);
        m_defaultStyle->SetSize(styleType == GXStyle::ST_POINT ? 6.0 : 1.0);
    }
    return m_defaultStyle;
}

GXRefPtr<GXQueryFilter> GXFeatureLayer::query_filter() const { return m_filter; }

// Null when there is no datasource.
GXRefPtr<GXCursor> GXFeatureLayer::Search(GXQueryFilter* filter) const
{
    return m_table ? m_table->Search(filter) : nullptr;
}

// Values are compared after conversion to text and trimming, so 5 and "5 " collapse into one
// entry, and empty values are dropped. Returns false with values empty when no feature cursor can
// be had, as happens without a datasource. Since the table ignores filters, every feature is
// scanned.
bool GXFeatureLayer::GetDistinctValues(const GXString& fieldName, std::vector<GXString>& values) const
{
    values.clear();
    const GXRefPtr<GXFeatureCursor> cursor = Search(query_filter().get()).dynamicCast<GXFeatureCursor>();
    if (!cursor)
        return false;
    std::unordered_set<std::wstring> seen;
    while (const GXRefPtr<GXFeature> feature = cursor->NextFeature()) {
        GXVariant value;
        feature->GetValue(fieldName, value);
        GXString text = value.ToString();
        text.trim();
        if (!text.isEmpty() && seen.insert(text.toStdWString()).second)
            values.push_back(text);
    }
    return true;
}

// GetDatasetName checks this class name to report the layer name instead of the table name.
GXString GXMemoryFeatureLayer::GetClassNameStr() const { return GXString(L"GXMemoryFeatureLayer"); }
GXRefPtr<GXCoordinateSystem> GXMemoryFeatureLayer::GetSpatialReference() const { return m_spatialReference; }
void GXMemoryFeatureLayer::SetSpatialReference(GXCoordinateSystem* spatialReference)
{
    m_spatialReference = spatialReference;
}

} // namespace VTObjects
