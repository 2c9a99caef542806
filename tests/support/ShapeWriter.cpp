/*
 * Writes shape files through shapelib. The constructor creates the .shp/.shx pair unless the path
 * names a .dbf, and creates the .dbf in every case. addField declares columns and remembers each
 * field's dBase type. addRecord appends one shape and one row numbered by a running counter, so
 * rows stay aligned with shapes. finish, or else the destructor, closes both handles.
 */
#include "ShapeWriter.h"

#include <QFile>
#include <QVector>

#include <shapefil.h>

namespace testsupport {

// The shapelib handles, plus the dBase type of each field in field order; close nulls the handles,
// so calling it again after finish does nothing.
struct ShapeWriter::Handles
{
    SHPHandle shp = nullptr;
    DBFHandle dbf = nullptr;
    QList<char> types;

    void close()
    {
        if (shp)
            SHPClose(shp);
        if (dbf)
            DBFClose(dbf);
        shp = nullptr;
        dbf = nullptr;
    }
};

ShapeWriter::ShapeWriter(const QString& path, int shapeType)
    : m_path(path), m_shapeType(shapeType), m_handles(new Handles)
{
    const QByteArray local = QFile::encodeName(path);
    // For a .dbf path shp stays null, and addRecord then writes attributes only.
    if (!path.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        m_handles->shp = SHPCreate(local.constData(), shapeType);
    // The UTF-8 code page matches the UTF-8 bytes that addField and addRecord pass in.
    m_handles->dbf = DBFCreateEx(local.constData(), "UTF-8");
}

ShapeWriter::~ShapeWriter() { m_handles->close(); }

void ShapeWriter::addField(const QString& name, char dbaseType, int width, int decimals)
{
    DBFAddNativeFieldType(m_handles->dbf, name.toUtf8().constData(), dbaseType, width, decimals);
    m_handles->types << dbaseType;
}

void ShapeWriter::addRecord(const QList<QPointF>& vertices, const QStringList& values, const QList<int>& partStarts)
{
    // The row index is taken before incrementing, so the first record is row 0.
    const int record = m_records++;
    if (m_handles->shp) {
        QVector<double> xs;
        QVector<double> ys;
        for (const QPointF& p : vertices) {
            xs << p.x();
            ys << p.y();
        }
        // No part starts means one part starting at vertex 0.
        const QVector<int> starts = partStarts.isEmpty() ? QVector<int>{0} : partStarts.toVector();
        // A record without vertices is written as an SHPT_NULL shape, which keeps shape and row
        // numbering in step.
        SHPObject* object =
            vertices.isEmpty()
                ? SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr)
                : SHPCreateObject(m_shapeType, -1, starts.size(), starts.constData(), nullptr, xs.size(),
                                  xs.constData(), ys.constData(), nullptr, nullptr);
        SHPWriteObject(m_handles->shp, -1, object);
        SHPDestroyObject(object);
    }
    for (int field = 0; field < m_handles->types.size(); ++field) {
        // values.value gives a null QString past the end of the list, so missing trailing values
        // are written as NULL.
        const QString value = values.value(field);
        const char type = m_handles->types.at(field);
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(m_handles->dbf, field, nullptr, &width, &decimals);
        // Numeric fields with zero decimals take integers (a value of "12" is written as 12),
        // numeric fields with decimals take doubles, 'L' takes the value's first character or '?'
        // when empty, and every other type, 'C' and 'D' included, takes UTF-8 text.
        if (value.isNull())
            DBFWriteNULLAttribute(m_handles->dbf, record, field);
        else if ((type == 'N' || type == 'F') && decimals == 0)
            DBFWriteIntegerAttribute(m_handles->dbf, record, field, value.toInt());
        else if (type == 'N' || type == 'F')
            DBFWriteDoubleAttribute(m_handles->dbf, record, field, value.toDouble());
        else if (type == 'L')
            DBFWriteLogicalAttribute(m_handles->dbf, record, field, value.isEmpty() ? '?' : value.at(0).toLatin1());
        else
            DBFWriteStringAttribute(m_handles->dbf, record, field, value.toUtf8().constData());
    }
}

QString ShapeWriter::finish()
{
    m_handles->close();
    return m_path;
}

} // namespace testsupport
