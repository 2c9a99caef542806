#pragma once

#include "VTObjects.h"

#include <QWidget>

/// The host's map canvas as the panel sees it: a widget that shows a map view
/// and passes pointer input to its current tool. Each host library derives its
/// own canvas (the reference host draws the map itself, the QGIS host stands
/// for QGIS's canvas); the panel only needs what is declared here.
class VTHOST_EXPORT VTMapCanvas : public QWidget, public VTObjects::GXToolBuddy
{
public:
    /// Canvas modes; symbolic mapping runs only in map mode.
    enum Mode { ModeLayout = 0, ModeMap = 1 };

    explicit VTMapCanvas(QWidget* parent = nullptr);
    ~VTMapCanvas() override;

    int getMode() const;
    void setMode(int mode);

    /// The current tool, or null.
    VTObjects::GXTool* getMapTool() const;

    VTObjects::GXMapView* GetMapView() override;
    /// Deactivates the old tool and activates the new one.
    void SetCurrentTool(VTObjects::GXTool* tool) override;
    /// Counts the request and repaints the widget.
    void Refresh() override;

    void setMapView(VTObjects::GXMapView* view);
    /// How often Refresh was asked for since the canvas was made.
    int redrawRequestCount() const;

private:
    int m_mode = ModeMap;
    VTObjects::GXRefPtr<VTObjects::GXMapView> m_view;
    VTObjects::GXRefPtr<VTObjects::GXTool> m_tool;
    int m_redrawRequests = 0;
};
