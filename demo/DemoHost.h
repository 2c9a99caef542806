#pragma once

#include "GXToolSymbolicMapping.h"
#include "VTMapInfoProvider.h"
#include "VTObjects.h"

#include <QString>

class VTReferenceMapCanvas;

/// The host side of the demo: the map and its view, the style libraries, the
/// settings and icon theme, the symbolic-mapping tool, and the provider the
/// panel asks for them. Everything it loads lies beside the application.
class DemoHost : public VTMapInfoProvider
{
public:
    DemoHost();
    ~DemoHost() override;

    /// Points settings and theme at the application folder, loads the style
    /// libraries and the sample layers and registers the tool.
    void start();
    void setCanvas(VTReferenceMapCanvas* canvas) { m_canvas = canvas; }

    VTObjects::GXMap* getMap() override { return m_map.get(); }
    VTObjects::GXToolBuddy* getToolBuddy() override;

    VTObjects::GXMapView* view() const { return m_view.get(); }
    VTObjects::GXToolSymbolicMapping* tool() const { return m_tool.get(); }
    /// The first feature layer whose layer name equals name, or null.
    VTObjects::GXRefPtr<VTObjects::GXFeatureLayer> findLayer(const QString& name) const;
    /// What start() loaded, for the status bar and the tour report.
    QString summary() const { return m_summary; }

    static QString appFolder();
    /// The loaded style library of that name (ignoring case), or null.
    static VTObjects::GXRefPtr<VTObjects::GXStyleDB> styleLibrary(const QString& name);
    /// The style type that draws features of a layer type.
    static int styleTypeOf(int layerType);

private:
    void prepareSettings();
    int loadSampleLayers();

    VTObjects::GXRefPtr<VTObjects::GXMap> m_map;
    VTObjects::GXRefPtr<VTObjects::GXMapView> m_view;
    VTObjects::GXRefPtr<VTObjects::GXToolSymbolicMapping> m_tool;
    VTReferenceMapCanvas* m_canvas = nullptr;
    QString m_summary;
};
