/*
 * Reads the leading bytes of a shape file and of its .shx and .dbf companions to explain why a
 * host refused the file or shows no fields. shapeFileProblem checks the main header, then the
 * index, then whether the table exists, and stops at the first problem. attributeTableProblem
 * reads the .dbf header length to count its field descriptors. The helpers find companions by
 * suffix in lower or upper case, and read a file's head, reporting an open error through an
 * out-parameter.
 */
#include "VTShapeFileCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// Layout of the 100-byte header that .shp and .shx files share.
constexpr int ShapeHeaderSize = 100;
// Read big-endian at offset 0. The shape type at ShapeTypeOffset is read little-endian.
constexpr qint32 ShapeFileCode = 9994;
// The big-endian value here is doubled in mainFileProblem to give a byte count.
constexpr int FileLengthOffset = 24;
constexpr int ShapeTypeOffset = 32;
constexpr qint32 NullShape = 0;
constexpr qint32 MultiPatchShape = 31;

// A .dbf header: 32 bytes, then 32 bytes for each field, then a terminator.
constexpr int DbfHeaderSize = 32;
// A little-endian 16-bit length of the whole .dbf header.
constexpr int DbfHeaderLengthOffset = 8;
constexpr int DbfFieldSize = 32;

bool isShapeType(qint32 type)
{
    // Only these codes pass. Types 0 and 31 are caught earlier in mainFileProblem with their own
    // messages.
    switch (type) {
    case 1: case 3: case 5: case 8:     // point, arc, polygon, multipoint
    case 11: case 13: case 15: case 18: // the same with Z
    case 21: case 23: case 25: case 28: // the same with M
        return true;
    default:
        return false;
    }
}

// The file beside path with the other suffix, in either letter case, as
// shapelib looks for it.
QString companionOf(const QString& path, const QString& suffix)
{
    const QFileInfo info(path);
    // completeBaseName keeps every dot but the last, so "roads.v2.shp" gives the stem "roads.v2.".
    // Only the all-lower and all-upper suffixes are tried.
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.');
    for (const QString& candidate : {stem + suffix.toLower(), stem + suffix.toUpper()}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

// When the file cannot be opened, the error is set and an empty array is returned. Otherwise the
// error is left untouched, and the result may be shorter than size, which callers check.
QByteArray headOf(const QString& path, int size, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot be opened: %1").arg(file.errorString());
        return QByteArray();
    }
    return file.read(size);
}

QString mainFileProblem(const QString& path)
{
    QString error;
    const QByteArray head = headOf(path, ShapeHeaderSize, &error);
    if (!error.isEmpty())
        return error;
    if (head.size() < ShapeHeaderSize)
        return QStringLiteral("its header is cut: %1 of %2 bytes").arg(head.size()).arg(ShapeHeaderSize);
    if (qFromBigEndian<qint32>(head.constData()) != ShapeFileCode)
        return QStringLiteral("not a shape file: it does not begin with the shape file code %1").arg(ShapeFileCode);
    const qint32 type = qFromLittleEndian<qint32>(head.constData() + ShapeTypeOffset);
    if (type == NullShape)
        return QStringLiteral("its shape type is NULL: it holds no shapes");
    if (type == MultiPatchShape)
        return QStringLiteral("its shapes are multipatches, which cannot be captured as points, lines or areas");
    if (!isShapeType(type))
        return QStringLiteral("its shape type %1 is not one of the format").arg(type);
    // Example: a stored 50 gives 100 bytes, the bare header. A file longer than declared passes;
    // only a shorter one counts as cut.
    const qint64 declared = 2 * qint64(qFromBigEndian<qint32>(head.constData() + FileLengthOffset));
    const qint64 size = QFileInfo(path).size();
    if (declared > size)
        return QStringLiteral("it is cut: its header gives %1 bytes, the file holds %2").arg(declared).arg(size);
    return QString();
}

QString indexProblem(const QString& path)
{
    const QString index = companionOf(path, QStringLiteral("shx"));
    if (index.isEmpty())
        return QStringLiteral("its .shx index is missing");
    QString error;
    const QByteArray head = headOf(index, ShapeHeaderSize, &error);
    if (!error.isEmpty())
        return QStringLiteral("its .shx index %1").arg(error);
    if (head.size() < ShapeHeaderSize)
        return QStringLiteral("the header of its .shx index is cut: %1 of %2 bytes")
            .arg(head.size())
            .arg(ShapeHeaderSize);
    return QString();
}

} // namespace

QString shapeFileProblem(const QString& path)
{
    // This suffix test comes first, so a table picked on its own gets this message rather than a
    // header complaint.
    if (QFileInfo(path).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("a .dbf file holds a table without shapes");
    QString problem = mainFileProblem(path);
    if (problem.isEmpty())
        problem = indexProblem(path);
    // Only the .dbf's presence is tested here.
    if (problem.isEmpty() && companionOf(path, QStringLiteral("dbf")).isEmpty())
        problem = QStringLiteral("its .dbf table is missing");
    return problem;
}

QString attributeTableProblem(const QString& path)
{
    const QString table = companionOf(path, QStringLiteral("dbf"));
    if (table.isEmpty())
        return QStringLiteral("its .dbf table is missing");
    QString error;
    const QByteArray head = headOf(table, DbfHeaderSize, &error);
    if (!error.isEmpty())
        return QStringLiteral("its .dbf table %1").arg(error);
    if (head.size() < DbfHeaderSize)
        return QStringLiteral("the header of its .dbf table is cut: %1 of %2 bytes")
            .arg(head.size())
            .arg(DbfHeaderSize);
    const int headerLength = qFromLittleEndian<quint16>(head.constData() + DbfHeaderLengthOffset);
    // Example: a header length of 97 gives (97 - 32) / 32 = 2 fields, while 33 gives 0. Any length
    // below 64 reports no field.
    if ((headerLength - DbfHeaderSize) / DbfFieldSize <= 0)
        return QStringLiteral("its .dbf table holds no field");
    return QString();
}
