#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

/// Writes a small ESRI shape file (.shp, .shx, .dbf) through shapelib, so
/// tests need no binary fixtures. A path ending in ".dbf" writes only the
/// attribute table.
///
///     ShapeWriter writer(dir + "/roads.shp", SHPT_ARC);
///     writer.addField("NAME", 'C', 20);
///     writer.addRecord({{0, 0}, {1, 1}}, {"Main"});
///     const QString path = writer.finish();
class ShapeWriter
{
public:
    ShapeWriter(const QString& path, int shapeType);
    ~ShapeWriter();

    /// A .dbf field of the native dBase type ('C', 'N', 'F', 'D', 'L').
    void addField(const QString& name, char dbaseType, int width, int decimals = 0);
    /// One record: its vertices (parts start at the given vertex indices) and
    /// its values in field order; a null text writes a NULL value.
    void addRecord(const QList<QPointF>& vertices, const QStringList& values, const QList<int>& partStarts = {});
    /// Closes the files and returns the path given to the constructor.
    QString finish();

private:
    struct Handles;
    QString m_path;
    int m_shapeType;
    int m_records = 0;
    std::unique_ptr<Handles> m_handles;
};

} // namespace testsupport
