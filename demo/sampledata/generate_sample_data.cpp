// Writes the demo's generated sample files into the folder given as the only
// argument: three shape files under data/ whose names are datasets of the
// sample template, and the icon theme's Find.png under theme/. Run by the
// build, so no binary file is kept in the source tree.

#include <shapefil.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>
#include <vector>

namespace {

struct Attributes
{
    const char* code;
    const char* name;
    double size;
};

struct Shape
{
    std::vector<double> x;
    std::vector<double> y;
    Attributes attributes;
};

// The DBF columns of every file: CODE and NAME, then a number whose meaning
// depends on the dataset (river width, building floors, stand age).
bool writeShapeFile(const QString& basePath, int shapeType, const char* sizeField, int sizeDecimals,
                    const std::vector<Shape>& shapes)
{
    const QByteArray path = QFile::encodeName(basePath);
    SHPHandle shp = SHPCreate(path.constData(), shapeType);
    DBFHandle dbf = DBFCreate(path.constData());
    if (!shp || !dbf) {
        if (shp)
            SHPClose(shp);
        if (dbf)
            DBFClose(dbf);
        return false;
    }
    const int code = DBFAddField(dbf, "CODE", FTString, 10, 0);
    const int name = DBFAddField(dbf, "NAME", FTString, 40, 0);
    const int size = DBFAddField(dbf, sizeField, sizeDecimals > 0 ? FTDouble : FTInteger, 8, sizeDecimals);
    bool ok = code >= 0 && name >= 0 && size >= 0;
    for (const Shape& shape : shapes) {
        SHPObject* object = SHPCreateSimpleObject(shapeType, static_cast<int>(shape.x.size()), shape.x.data(),
                                                  shape.y.data(), nullptr);
        const int record = SHPWriteObject(shp, -1, object);
        SHPDestroyObject(object);
        ok = ok && record >= 0 && DBFWriteStringAttribute(dbf, record, code, shape.attributes.code)
             && DBFWriteStringAttribute(dbf, record, name, shape.attributes.name)
             && DBFWriteDoubleAttribute(dbf, record, size, shape.attributes.size);
    }
    SHPClose(shp);
    DBFClose(dbf);
    return ok;
}

Shape box(double x, double y, double w, double h, Attributes attributes)
{
    // Shape-file rings run clockwise and repeat their first vertex.
    return {{x, x, x + w, x + w, x}, {y, y + h, y + h, y, y}, attributes};
}

bool writeHydroLines(const QString& folder)
{
    const std::vector<Shape> shapes = {
        {{0, 120, 240, 330, 450, 560, 700, 820, 1000}, {520, 560, 530, 470, 455, 490, 470, 410, 380},
         {"2101", "Mill River", 14}},
        {{330, 360, 380, 395, 410}, {470, 360, 250, 140, 0}, {"2102", "Old Canal", 6}},
        {{700, 720, 760, 800}, {470, 560, 620, 700}, {"2103", "North Ditch", 1}},
    };
    return writeShapeFile(folder + QStringLiteral("/HydroLine"), SHPT_ARC, "WIDTH", 1, shapes);
}

bool writeBuildings(const QString& folder)
{
    const std::vector<Shape> shapes = {
        box(520, 180, 50, 40, {"3101", "Mill House", 2}),
        box(585, 180, 40, 40, {"3101", "Miller's Cottage", 2}),
        box(520, 110, 45, 50, {"3101", "Bakery", 2}),
        box(600, 100, 60, 55, {"3103", "Town Hall", 3}),
        box(760, 120, 130, 80, {"3102", "Sawmill", 1}),
        box(120, 170, 60, 45, {"3104", "New School", 0}),
    };
    return writeShapeFile(folder + QStringLiteral("/BuildingArea"), SHPT_POLYGON, "FLOORS", 0, shapes);
}

// Not a map layer at start: the dataset dialog's open button offers it.
bool writeVegetation(const QString& folder)
{
    const std::vector<Shape> shapes = {
        box(40, 560, 200, 110, {"8101", "Miller's Wood", 60}),
        box(860, 560, 120, 90, {"8102", "Old Orchard", 25}),
    };
    return writeShapeFile(folder + QStringLiteral("/VegetationArea"), SHPT_POLYGON, "AGE", 0, shapes);
}

// A magnifying glass for the panel's search button.
bool writeFindIcon(const QString& path)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(40, 70, 120), 2.0));
    painter.setBrush(QColor(210, 230, 250));
    painter.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    painter.setPen(QPen(QColor(40, 70, 120), 3.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10.0, 10.0), QPointF(14.0, 14.0));
    painter.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString root = QFile::decodeName(argv[1]);
    const QString data = root + QStringLiteral("/data");
    const QString theme = root + QStringLiteral("/theme");
    if (!QDir().mkpath(data) || !QDir().mkpath(theme)) {
        std::fprintf(stderr, "cannot create the folders under %s\n", argv[1]);
        return 1;
    }
    bool ok = writeFindIcon(theme + QStringLiteral("/Find.png"));
    ok = ok && writeHydroLines(data) && writeBuildings(data) && writeVegetation(data);
    if (!ok) {
        std::fprintf(stderr, "cannot write the sample data under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
