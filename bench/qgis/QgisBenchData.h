#pragma once

// The data the QGIS benchmarks share: GeoPackage point layers of dataset "Big"
// whose CODE field holds 5,000 distinct values, a QGIS style XML with one
// marker per value, and the panel over QGIS they time activations in.

#include "VTApplication.h"
#include "VTControlSymbolicMapping.h"
#include "VTQgisHost.h"
#include "VTQgisLayers.h"

#include <qgsapplication.h>

#include <qgscoordinatereferencesystem.h>
#include <qgsfeature.h>
#include <qgsfields.h>
#include <qgsgeometry.h>
#include <qgslayertreemapcanvasbridge.h>
#include <qgsmapcanvas.h>
#include <qgsmarkersymbol.h>
#include <qgspoint.h>
#include <qgsproject.h>
#include <qgsstyle.h>
#include <qgsvectorfilewriter.h>
#include <qgsvectorlayer.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cpl_conv.h>
#include <cpl_error.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace benchdata {

constexpr int kDistinct = 5000;
inline const QString kDataset = QStringLiteral("Big");

inline QString valueOf(int feature) { return QStringLiteral("V%1").arg(feature % kDistinct); }

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline bool holdsPoints(const QString& path, int features)
{
    if (!QFile::exists(path))
        return false;
    const QgsVectorLayer layer(path + QStringLiteral("|layername=") + kDataset, kDataset, QStringLiteral("ogr"));
    return layer.isValid() && layer.featureCount() == features
           && layer.fields().indexFromName(QStringLiteral("CODE")) >= 0;
}

inline bool writePoints(const QString& path, int features)
{
    QgsFields fields;
    fields.append(QgsField(QStringLiteral("CODE"), QVariant::String));
    QgsVectorFileWriter::SaveVectorOptions options;
    options.driverName = QStringLiteral("GPKG");
    options.layerName = kDataset;
    options.fileEncoding = QStringLiteral("UTF-8");
    const std::unique_ptr<QgsVectorFileWriter> writer(QgsVectorFileWriter::create(
        path, fields, QgsWkbTypes::Point, QgsCoordinateReferenceSystem(QStringLiteral("EPSG:3857")),
        QgsProject::instance()->transformContext(), options));
    if (!writer || writer->hasError() != QgsVectorFileWriter::NoError) {
        std::printf("cannot write %s: %s\n", qPrintable(path), writer ? qPrintable(writer->errorMessage()) : "");
        return false;
    }
    QgsFeature feature(fields);
    for (int i = 0; i < features; ++i) {
        feature.setGeometry(QgsGeometry(new QgsPoint(i % 1000, i / 1000)));
        feature.setAttribute(0, valueOf(i));
        if (!writer->addFeature(feature)) {
            std::printf("cannot write feature %d to %s: %s\n", i, qPrintable(path), qPrintable(writer->errorMessage()));
            return false;
        }
    }
    return true;
}

/// The cached GeoPackage of `features` points; `generationSeconds` is what
/// writing it took, or 0 when it was reused. Empty when it cannot be written.
inline QString geoPackageOf(const QDir& cache, int features, double& generationSeconds)
{
    generationSeconds = 0;
    const QString path = cache.filePath(QStringLiteral("points_%1.gpkg").arg(features));
    if (holdsPoints(path, features))
        return path;
    // Written aside and renamed, so that an interrupted run leaves nothing
    // that a later one would take for a finished file.
    const QString partial = cache.filePath(QStringLiteral("points_%1.partial.gpkg").arg(features));
    QFile::remove(partial);
    const auto start = std::chrono::steady_clock::now();
    if (!writePoints(partial, features))
        return QString();
    generationSeconds = secondsSince(start);
    QFile::remove(path);
    return QFile::rename(partial, path) ? path : QString();
}

/// A QGIS style XML of `symbols` markers named V0, V1, …
inline bool writeStyleLibrary(const QString& path, int symbols = kDistinct)
{
    QgsStyle style;
    if (!style.createMemoryDatabase())
        return false;
    for (int i = 0; i < symbols; ++i) {
        const QVariantMap props{{QStringLiteral("color"), QColor::fromHsv(i % 360, 200, 200).name()}};
        style.addSymbol(QStringLiteral("V%1").arg(i), QgsMarkerSymbol::createSimple(props), true);
    }
    return style.exportXml(path);
}

/// QGIS's project with a canvas over its layer tree, the QGIS host over both
/// and a panel over the host, with settings of its own.
class PanelOverQgis
{
public:
    PanelOverQgis()
    {
        QgsProject::instance()->clear();
        QgsProject::instance()->setCrs(QgsCoordinateReferenceSystem(QStringLiteral("EPSG:3857")));
        VTApplication::setSettingsFilePath(m_dir.filePath(QStringLiteral("vtgis.ini")));
        canvas = std::make_unique<QgsMapCanvas>();
        canvas->resize(400, 400);
        canvas->setDestinationCrs(QgsProject::instance()->crs());
        // A redraw of a million points would run on QGIS's render threads while
        // the next activation is timed; the activation only asks for it.
        canvas->freeze(true);
        bridge = std::make_unique<QgsLayerTreeMapCanvasBridge>(QgsProject::instance()->layerTreeRoot(), canvas.get());
        host = std::make_unique<VTQgisHost>(QgsProject::instance(), canvas.get(), nullptr, nullptr);
        panel = std::make_unique<VTControlSymbolicMapping>(host->mapInfoProvider(), nullptr);
    }
    ~PanelOverQgis()
    {
        panel.reset();
        host.reset();
        bridge.reset();
        QgsProject::instance()->clear();
        canvas.reset();
        VTApplication::setSettingsFilePath(QString());
    }
    PanelOverQgis(const PanelOverQgis&) = delete;
    PanelOverQgis& operator=(const PanelOverQgis&) = delete;

private:
    QTemporaryDir m_dir;

public:
    std::unique_ptr<QgsMapCanvas> canvas;
    std::unique_ptr<QgsLayerTreeMapCanvasBridge> bridge;
    std::unique_ptr<VTQgisHost> host;
    std::unique_ptr<VTControlSymbolicMapping> panel;
};

/// The host's own wrapper of a QGIS layer, counting the reads asked of it:
/// searches, and questions for a field's distinct values.
class CountingLayer : public VTObjects::GXQgisFeatureLayer
{
public:
    explicit CountingLayer(QgsVectorLayer* layer) : GXQgisFeatureLayer(layer, true) {}
    VTObjects::GXRefPtr<VTObjects::GXCursor> Search(VTObjects::GXQueryFilter* filter) const override
    {
        ++searches;
        return GXQgisFeatureLayer::Search(filter);
    }
    bool GetDistinctValues(const VTObjects::GXString& fieldName,
                           std::vector<VTObjects::GXString>& values) const override
    {
        ++distinctQuestions;
        return GXQgisFeatureLayer::GetDistinctValues(fieldName, values);
    }
    int reads() const { return searches + distinctQuestions; }
    mutable int searches = 0;
    mutable int distinctQuestions = 0;
};

/// Runs a benchmark in a headless QGIS of a throwaway profile; GDAL's debug
/// messages go to gdalMessages, when given, for counting table reads.
template <typename Run>
int runInQgis(int argc, char** argv, Run run, CPLErrorHandler gdalMessages = nullptr)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir profile;
    int result = 0;
    {
        QgsApplication app(argc, argv, true, profile.path());
        QgsApplication::setPrefixPath(QStringLiteral("/usr"), true);
        QgsApplication::initQgis();
        CPLErrorHandler previous = nullptr;
        if (gdalMessages) {
            CPLSetConfigOption("CPL_DEBUG", "ON");
            previous = CPLSetErrorHandler(gdalMessages);
        }
        result = run(app);
        if (gdalMessages) {
            CPLSetErrorHandler(previous);
            CPLSetConfigOption("CPL_DEBUG", nullptr);
        }
        QgsApplication::exitQgis();
    }
    return result;
}

} // namespace benchdata
