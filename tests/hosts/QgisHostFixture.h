#pragma once

#include "HostFixture.h"

#include <QTemporaryDir>

class QgsLayerTreeMapCanvasBridge;
class QgsMapCanvas;
class QgsVectorLayer;
class VTQgisHost;

namespace hosttest {

/// QGIS headless: QgsApplication with a private profile, the project
/// instance, a map canvas bridged to its layer tree and the QGIS host over it.
class QgisHostFixture : public HostFixture
{
public:
    QgisHostFixture();
    ~QgisHostFixture() override;

    QString name() const override { return QStringLiteral("qgis"); }
    VTMapInfoProvider* provider() override;
    VTMapCanvas* canvas() override;
    QString templateFolder() override;
    bool findsDatasetsIgnoringCase() const override { return true; }

    void addLibrary(const QString& name, const QList<SymbolDef>& symbols) override;
    void addDatasetLayer(const QString& dataset, const QString& layerName, int layerType,
                         const QStringList& codes) override;
    void setCategorizedRenderer(const QString& layerName, const QString& field, const QString& value) override;

    QStringList layerNames() override;
    QString currentLayerName() override;
    RendererView renderer(const QString& layerName) override;
    QStringList fieldNames(const QString& layerName) override;
    QMap<QString, QString> toolValues() override;
    bool toolActive() override;

    QgsMapCanvas* qgisCanvas() const { return m_canvas.get(); }
    VTQgisHost* host() const { return m_host.get(); }
    /// Takes the host down as a plug-in's unload does; the canvas stays.
    void destroyHost();
    QgsVectorLayer* layerNamed(const QString& name) const;
    /// A GeoPackage in the fixture's folder holding one layer `dataset` of the
    /// type with fields CODE and NAME and the codes, one feature each.
    QString writeGeoPackage(const QString& fileName, const QString& dataset, int layerType, const QStringList& codes);
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QgsMapCanvas> m_canvas;
    std::unique_ptr<QgsLayerTreeMapCanvasBridge> m_bridge;
    std::unique_ptr<VTQgisHost> m_host;
    QList<std::pair<QString, QList<SymbolDef>>> m_libraries;
};

/// Records what the library logs in its "vtcsm" category while it lives.
class LibraryLog
{
public:
    LibraryLog();
    ~LibraryLog();
    LibraryLog(const LibraryLog&) = delete;
    LibraryLog& operator=(const LibraryLog&) = delete;
    QStringList lines() const;
    /// The recorded lines that contain every one of the parts.
    QStringList linesWith(const QStringList& parts) const;
};

/// Starts QgsApplication with a private profile folder, runs the test object
/// and stops QGIS again.
int runQgisTest(int argc, char** argv, QObject* test);

} // namespace hosttest
