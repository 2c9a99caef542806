#pragma once

// QGIS features, their cursors and OGR tables as the host library's. Internal
// to the QGIS host.

#include "VTObjects.h"

#include <qgsfeature.h>
#include <qgsfeatureiterator.h>
#include <qgsfields.h>

#include <memory>
#include <string>

class QgsVectorLayer;

namespace VTObjects {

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

} // namespace VTObjects
