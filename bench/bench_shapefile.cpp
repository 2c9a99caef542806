// Opening a shape file reads it whole into the reference host's memory table.
// Prints the median time to open files of growing size and the ratio between
// sizes, which stays near the size ratio while reading is linear.

#include "VtOperateFeatureTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace VTObjects;

namespace {

// Writes shape files of 1,000, 10,000 and 100,000 unit-square polygons with shapelib, each with a
// string CODE and a double AREA attribute. It times opening each through
// VtOperateFeatureTable::openFeaturetable as a median of five opens. The printed ratio to the
// previous size can be set against the tenfold growth in features. writePolygons lays the squares
// in rows of 1,000, so polygon 1234 spans x 234 to 235 and y 1 to 2, and returns the .shp path.
QString writePolygons(const QString& dir, int count)
{
    const QString path = dir + QStringLiteral("/parcels%1.shp").arg(count);
    const QByteArray local = QFile::encodeName(path);
    SHPHandle shp = SHPCreate(local.constData(), SHPT_POLYGON);
    DBFHandle dbf = DBFCreate(local.constData());
    DBFAddField(dbf, "CODE", FTString, 12, 0);
    DBFAddField(dbf, "AREA", FTDouble, 12, 3);
    for (int i = 0; i < count; ++i) {
        const double x = i % 1000;
        const double y = i / 1000;
        // Five points: the last repeats the first to close the ring.
        const double xs[] = {x, x, x + 1, x + 1, x};
        const double ys[] = {y, y + 1, y + 1, y, y};
        SHPObject* object = SHPCreateSimpleObject(SHPT_POLYGON, 5, xs, ys, nullptr);
        // Shape id -1 appends a new shape.
        SHPWriteObject(shp, -1, object);
        SHPDestroyObject(object);
        // Attribute row i belongs to shape i.
        DBFWriteStringAttribute(dbf, i, 0, "0100_1");
        DBFWriteDoubleAttribute(dbf, i, 1, 1.0);
    }
    SHPClose(shp);
    DBFClose(dbf);
    return path;
}

double medianOpenMs(const QString& path, int runs)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Only the open is timed; the table is released at the end of the loop body, after the
        // time is taken.
        const GXRefPtr<GXFeatureTable> table = VtOperateFeatureTable::openFeaturetable(path, GXString());
        times.push_back(timer.nsecsElapsed() / 1e6);
        // A missing or empty table makes the whole measurement -1, which main prints as it is.
        if (!table || table->GetFeatureCount() <= 0)
            return -1.0;
    }
    std::sort(times.begin(), times.end());
    // The upper median: the third of five sorted times.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    double previous = 0.0;
    for (const int count : {1000, 10000, 100000}) {
        const double ms = medianOpenMs(writePolygons(dir.path(), count), 5);
        std::printf("open %6d polygons: median %8.2f ms  (%.2f us/feature)", count, ms, ms * 1000.0 / count);
        // Skipped for the first size, and after a -1, which is not above zero.
        if (previous > 0.0)
            std::printf("  ratio to previous size: %.1f", ms / previous);
        std::printf("\n");
        previous = ms;
    }
    return 0;
}
