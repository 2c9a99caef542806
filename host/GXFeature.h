#pragma once

#include "GXBase.h"

#include <map>
#include <vector>

namespace VTObjects {

struct GXPoint
{
    double x = 0.0;
    double y = 0.0;
};

/// A feature's shape: a point, a polyline or a polygon ring, in map units.
class VTHOST_EXPORT GXGeometry
{
public:
    enum GeometryType { GT_NULL = 0, GT_POINT = 1, GT_POLYLINE = 3, GT_POLYGON = 4 };

    GXGeometry() = default;
    GXGeometry(GeometryType type, std::vector<GXPoint> points) : m_type(type), m_points(std::move(points)) {}

    GeometryType GetGeometryType() const { return m_type; }
    const std::vector<GXPoint>& GetPoints() const { return m_points; }
    bool IsEmpty() const { return m_points.empty(); }

private:
    GeometryType m_type = GT_NULL;
    std::vector<GXPoint> m_points;
};

/// One feature: an id, a shape and values by field name.
class VTHOST_EXPORT GXFeature : public GXRefBase
{
public:
    GXFeature() = default;
    ~GXFeature() override;
    long long GetFID() const;
    void SetFID(long long fid);

    /// Fills value with the feature's value of the named field; false (and an
    /// empty value) when the feature has none.
    virtual bool GetValue(const GXString& fieldName, GXVariant& value) const;
    void SetValue(const GXString& fieldName, const GXVariant& value);

    virtual const GXGeometry& GetGeometry() const;
    void SetGeometry(const GXGeometry& geometry);

private:
    long long m_fid = -1;
    std::map<std::wstring, GXVariant> m_values;
    GXGeometry m_geometry;
};

/// Selects features; an empty where clause selects all of them.
class VTHOST_EXPORT GXQueryFilter : public GXRefBase
{
public:
    GXString GetWhereClause() const;
    void SetWhereClause(const GXString& where);

private:
    GXString m_where;
};

/// Base of the host's cursors.
class VTHOST_EXPORT GXCursor : public GXRefBase
{
public:
    ~GXCursor() override;
};

class GXFeatureTable;

/// Walks a table's features in storage order; features added after the
/// cursor was made are not visited.
class VTHOST_EXPORT GXFeatureCursor : public GXCursor
{
public:
    explicit GXFeatureCursor(const GXFeatureTable* table);
    ~GXFeatureCursor() override;
    /// The next feature, or null at the end.
    virtual GXRefPtr<GXFeature> NextFeature();

private:
    GXRefPtr<GXFeatureTable> m_table;
    std::size_t m_end = 0;
    std::size_t m_position = 0;
};

} // namespace VTObjects
