/*
 * Presents QGIS vector data to the host library as features, cursors and tables. A cursor runs one
 * QGIS feature request and gives every feature it yields the same field lookup, so asking each
 * feature for one field costs one name search per cursor. A feature converts an attribute only
 * when its value is asked for. It turns its geometry into a host geometry on first request and
 * keeps the result. A table owns the QGIS layer it wraps and opens a new cursor over it for each
 * search.
 */
#include "VTQgisFeatures.h"

#include "VTQgisConversions.h"

#include <qgsfeaturerequest.h>
#include <qgsgeometry.h>
#include <qgsvectorlayer.h>

#include <utility>

namespace VTObjects {


int GXQgisFieldLookup::indexOf(const GXString& name)
{
    // A missed name is cached too: its -1 answers later calls with that name without another
    // search.
    if (!m_hasLast || name.toStdWString() != m_lastName) {
        m_lastName = name.toStdWString();
        m_lastIndex = m_fields.indexFromName(name.toQString());
        m_hasLast = true;
    }
    return m_lastIndex;
}

GXQgisFeature::GXQgisFeature(const QgsFeature& feature, std::shared_ptr<GXQgisFieldLookup> lookup)
    : m_feature(feature), m_lookup(std::move(lookup))
{
    SetFID(feature.id());
}

bool GXQgisFeature::GetValue(const GXString& fieldName, GXVariant& value) const
{
    const int index = m_lookup->indexOf(fieldName);
    // An unknown field empties the value and reports false instead of reading attribute -1.
    if (index < 0) {
        value = GXVariant();
        return false;
    }
    value = variantOf(m_feature.attribute(index));
    return true;
}

const GXGeometry& GXQgisFeature::GetGeometry() const
{
    if (m_geometryRead)
        return m_geometry;
    // Set before the null check, so a feature without geometry also converts only once and keeps
    // the empty geometry.
    m_geometryRead = true;
    const QgsGeometry geometry = m_feature.geometry();
    if (geometry.isNull())
        return m_geometry;
    std::vector<GXPoint> points;
    for (auto it = geometry.vertices_begin(); it != geometry.vertices_end(); ++it)
        points.push_back({(*it).x(), (*it).y()});
    // Any geometry type other than point or line becomes a polygon.
    const GXGeometry::GeometryType type = geometry.type() == QgsWkbTypes::PointGeometry  ? GXGeometry::GT_POINT
                                          : geometry.type() == QgsWkbTypes::LineGeometry ? GXGeometry::GT_POLYLINE
                                                                                         : GXGeometry::GT_POLYGON;
    m_geometry = GXGeometry(type, std::move(points));
    return m_geometry;
}

// ---------------------------------------------------------------------------

GXQgisFeatureCursor::GXQgisFeatureCursor(QgsVectorLayer* layer, GXQueryFilter* filter) : GXFeatureCursor(nullptr)
{
    // Without a layer the lookup stays null and the iterator default, so NextFeature returns null
    // at once.
    if (!layer)
        return;
    m_lookup = std::make_shared<GXQgisFieldLookup>(layer->fields());
    QgsFeatureRequest request;
    request.setFlags(QgsFeatureRequest::NoGeometry);
    const QString where = filter ? filter->GetWhereClause().toQString() : QString();
    // A blank or whitespace-only where clause means no filter, and the request yields every
    // feature.
    if (!where.trimmed().isEmpty())
        request.setFilterExpression(where);
    m_iterator = layer->getFeatures(request);
}

GXRefPtr<GXFeature> GXQgisFeatureCursor::NextFeature()
{
    QgsFeature feature;
    if (!m_iterator.nextFeature(feature))
        return nullptr;
    return GXRefPtr<GXFeature>(new GXQgisFeature(feature, m_lookup));
}

// ---------------------------------------------------------------------------

GXQgisFeatureTable::GXQgisFeatureTable(std::unique_ptr<QgsVectorLayer> layer, int tableType)
    : GXFeatureTable(GXString(datasetNameOf(*layer)), tableType, layerTypeOf(*layer), fieldsOf(*layer).get()),
      m_layer(std::move(layer))
{
}

GXQgisFeatureTable::~GXQgisFeatureTable() = default;

// A table opened for its structure is not edited through the host library.
void GXQgisFeatureTable::AddFeature(GXFeature* /*feature*/) {}

long long GXQgisFeatureTable::GetFeatureCount() const { return m_layer->featureCount(); }

GXRefPtr<GXCursor> GXQgisFeatureTable::Search(GXQueryFilter* filter) const
{
    return GXRefPtr<GXCursor>(new GXQgisFeatureCursor(m_layer.get(), filter));
}

} // namespace VTObjects
