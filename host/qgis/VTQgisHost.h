#pragma once

#include "VTApplication.h"
#include "VTHostExport.h"

#include <QString>

#include <memory>

class QgisInterface;
class QgsAdvancedDigitizingDockWidget;
class QgsMapCanvas;
class QgsMapTool;
class QgsMessageBar;
class QgsProject;
class VTMapCanvas;
class VTMapInfoProvider;
class VTQgisStyleFolder;

namespace VTObjects {
class GXMap;
class GXTool;
} // namespace VTObjects

/// The host library over QGIS, set up for one project and one map canvas: the
/// map the panel sees is the project's layer tree, its canvas stands for the
/// QGIS canvas, and the symbolic-mapping tool captures into QGIS layers. Make
/// one after QgsApplication is initialised and delete it before the canvas;
/// deleting it takes back everything it registered (tool, style libraries,
/// map tool). Only one may live at a time.
class VTHOST_EXPORT VTQgisHost
{
public:
    /// `iface` is the QGIS application's interface when running as a plug-in
    /// (the current layer is then QGIS's active layer); null when a program
    /// drives a canvas of its own (the current layer is the canvas's).
    VTQgisHost(QgsProject* project, QgsMapCanvas* canvas, QgsAdvancedDigitizingDockWidget* cadDockWidget,
               QgisInterface* iface = nullptr);
    ~VTQgisHost();
    VTQgisHost(const VTQgisHost&) = delete;
    VTQgisHost& operator=(const VTQgisHost&) = delete;

    /// What the panel is constructed with.
    VTMapInfoProvider* mapInfoProvider() const;
    /// The canvas the panel sees (a hidden stand-in for the QGIS canvas).
    VTMapCanvas* mapCanvas() const;
    VTObjects::GXMap* map() const;
    /// The registered "VTObjects::GXToolSymbolicMapping" tool.
    VTObjects::GXTool* tool() const;
    /// Where warnings the user must act on go (a scratch layer made for a
    /// class): QGIS's message bar when running as a plug-in; none otherwise
    /// until one is set.
    void setMessageBar(QgsMessageBar* messageBar);
    /// The QGIS map tool the symbolic-mapping tool puts on the canvas, or null
    /// while it has not been activated.
    QgsMapTool* captureMapTool() const;

    /// Every QGIS style XML file ("*.xml") of the folder becomes a style
    /// library named after its file (Topographic.xml: "Topographic"), in file
    /// name order; earlier libraries of this host are dropped first. Returns
    /// how many there are. Only their names are taken now: a library's file
    /// is checked and read when the library is first asked for. A file that
    /// is not a regular file, fails the bounded check or that QGIS cannot
    /// read then gives no symbols: it is logged with its reason, leaves the
    /// loaded libraries and is recorded in GXStyleSystem's skipped files.
    /// From then on the folder is followed (see styleLibraries()).
    int loadStyleLibraries(const QString& folder);
    /// The style libraries of the folder loadStyleLibraries took, followed
    /// while the host lives: its librariesChanged signal tells a panel that
    /// its palette may be out of date.
    VTQgisStyleFolder* styleLibraries() const;

    /// Gives the bytes of a QGIS style XML document, or sets the error
    /// (never empty then) when they cannot be had.
    using StyleLibraryLoader = VTApplication::StyleLibraryLoader;
    /// Adds a style library named name whose document is kept elsewhere
    /// (in a database, say). The loader is called when the library is
    /// first asked for anything; its bytes then pass the same check as a
    /// file's and are read the same lazy way. A loader's error or a refused
    /// document is logged with its reason and recorded in GXStyleSystem's
    /// skipped files under source (what the log names the library's origin
    /// by; the name when empty). The library stays when the style folder
    /// changes; loadStyleLibraries drops it.
    void addStyleLibrary(const QString& name, StyleLibraryLoader loader, const QString& source = QString());

    /// The user's folders in the active QGIS profile:
    /// <profile>/symbolicmapping/template and <profile>/symbolicmapping/styles.
    static QString templateFolder();
    static QString styleFolder();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
