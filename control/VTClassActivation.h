#pragma once

#include "VTResult.h"

#include "GXMap.h"

#include <QPixmap>
#include <QString>

#include <functional>
#include <vector>

class VTMapCanvas;
class VTMapInfoProvider;
class VTSymbolicFeature;

/// Prepares the host's map and capture tool for one class of a template: the
/// layer that takes the class's features (a scratch layer when the map has
/// none), the current layer, a renderer that matches the class's render
/// field to the template's symbols, the tool's attribute values, and the
/// tool and its cursor on the canvas. It shows nothing itself: what the user
/// saw of the class comes from whoever shows it.
class VTClassActivation
{
public:
    /// The host's canvas and map as an activation works on them.
    struct Map
    {
        VTMapCanvas* canvas = nullptr;
        VTObjects::GXMap* map = nullptr;
        VTObjects::GXRefPtr<VTObjects::GXCoordinateSystem> spatialReference;
        std::vector<VTObjects::GXRefPtr<VTObjects::GXLayer>> layers;
    };

    /// What the view that shows the class lends the activation, each asked
    /// for only when needed: the class's symbol as the user saw it (null
    /// when none is shown), and the cursor's picture at a ratio of device
    /// pixels to logical ones (none: the canvas keeps its cursor).
    struct Looks
    {
        std::function<VTObjects::GXRefPtr<VTObjects::GXStyle>()> ownSymbol;
        std::function<QPixmap(qreal ratio)> cursor;
    };

    /// How an activation came out. Refused, with the reason in the log's
    /// words, when it ended early; tellUser when the layer is at fault, so
    /// that the user must hear of it beyond the log, else the host is, and
    /// the log says enough.
    struct Outcome : VTResult
    {
        Outcome() = default;
        Outcome(const VTResult& result, bool tellUser) : VTResult(result), tellUser(tellUser) {}
        bool tellUser = false;
    };

    /// symbolLibraryName: the open template's symbol library, empty when it
    /// names none or no template is open.
    VTClassActivation(VTMapInfoProvider& provider, const QString& symbolLibraryName, Looks looks);

    /// Reads the host's canvas, its map and the map's coordinate system and
    /// layers, in the order the host sees on every activation, also of a
    /// class that turns out to have no dataset. Refused, with the reason,
    /// when the host has no canvas in map mode that shows a map.
    static VTResult readMap(VTMapInfoProvider& provider, Map& into);

    /// Activates the class on the map that readMap read.
    Outcome activate(const VTSymbolicFeature& record, const Map& map) const;

    /// Switches the symbolic-mapping tool off, when it is the canvas's tool.
    static void releaseTool(VTMapCanvas& canvas);

private:
    VTResult fitLayer(const VTObjects::GXFeatureLayer* layer, const VTSymbolicFeature& record,
                      QString& renderField) const;
    VTResult addScratchLayer(const VTSymbolicFeature& record, const Map& map,
                             VTObjects::GXRefPtr<VTObjects::GXFeatureLayer>& layer) const;
    VTResult prepareRenderer(VTObjects::GXFeatureLayer* layer, const VTSymbolicFeature& record,
                             const QString& renderField, VTObjects::GXRefPtr<VTObjects::GXMatchToSymbolsRender>& render,
                             bool& changed) const;
    VTResult rebuildCategories(VTObjects::GXMatchToSymbolsRender* render, VTObjects::GXFeatureLayer* layer,
                               const VTSymbolicFeature& record, const QString& renderField) const;
    bool addOwnCategory(VTObjects::GXMatchToSymbolsRender* render, const VTSymbolicFeature& record) const;

    VTMapInfoProvider& m_provider;
    QString m_symbolLibraryName;
    Looks m_looks;
};
