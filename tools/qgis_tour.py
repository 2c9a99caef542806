# A scripted tour of the symbolic-mapping plug-in inside QGIS, run by QGIS at
# start with `qgis --code tools/qgis_tour.py` (tools/qgis.sh and the e2e test
# do so under xvfb-run). It captures a point, a line and an area through the
# panel with synthetic mouse events, saves the edits, unloads and reloads the
# plug-in, captures once more and quits QGIS. Everything it finds goes to
# tour.txt in $VTCSM_TOUR_DIR (default: ./qgis-screenshots), the last line
# "RESULT PASS" or "RESULT FAIL"; screenshots and the paths of the loaded
# plug-in and panel libraries go beside it.

import ctypes
import os
import sys
import traceback

from qgis.core import QgsApplication, QgsPointXY, QgsProject, QgsRectangle, QgsSettings
from qgis.PyQt import sip
from qgis.PyQt.QtCore import QEvent, QMetaObject, QPointF, QSettings, Qt, QTimer
from qgis.PyQt.QtGui import QMouseEvent
from qgis.PyQt.QtTest import QTest
from qgis.PyQt.QtWidgets import QApplication, QDockWidget, QListWidget, QMessageBox, QToolButton, QTreeView
from qgis.utils import iface

PANEL = "VTSymbolicMappingPanel"
ACTION = "mActionVTSymbolicMappingPanel"
SETTINGS_ACTION = "mActionVTSymbolicMappingSettings"
PLUGIN_FILE = "libvtsymbolicmappingplugin.so"
PANEL_LIBRARY = "libvtcontrolsymbolicmapping.so"
EXTENT = QgsRectangle(-20, -20, 1020, 720)

# Map coordinates of the clicks; tests/check_geopackage.py expects them.
POINT = (300, 300)
LINE = [(100, 380), (250, 330), (420, 350)]
AREA = [(650, 290), (720, 290), (720, 350), (650, 350)]
POINT_AFTER_RELOAD = (340, 300)

OUT = os.path.abspath(os.environ.get("VTCSM_TOUR_DIR", "qgis-screenshots"))


class Tour:
    def __init__(self):
        os.makedirs(OUT, exist_ok=True)
        self.log = open(os.path.join(OUT, "tour.txt"), "w")
        self.failures = 0
        self.shots = 0
        self.closing = False
        self.expected_box = ""
        self.steps = self.run()
        self.watchdog = QTimer()
        self.watchdog.timeout.connect(self.answer_modal_boxes)
        self.watchdog.start(300)

    # -- reporting ---------------------------------------------------------

    def note(self, text):
        if not self.log.closed:
            self.log.write(text + "\n")
            self.log.flush()

    def check(self, what, ok, detail=""):
        self.note(("ok   " if ok else "FAIL ") + what + (": " + str(detail) if detail and not ok else ""))
        if not ok:
            self.failures += 1
        return ok

    def screenshot(self, name):
        iface.mapCanvas().waitWhileRendering()
        QApplication.processEvents()
        self.shots += 1
        path = os.path.join(OUT, "%02d-%s.png" % (self.shots, name))
        self.check("screenshot " + os.path.basename(path), iface.mainWindow().grab().save(path))

    # A box nobody expects would stall the tour; answer it and say so.
    def answer_modal_boxes(self):
        popup = QApplication.activePopupWidget()
        if popup is not None:
            self.check("no popup", False, popup.metaObject().className())
            popup.close()
        box = QApplication.activeModalWidget()
        if box is None or (self.expected_box and box.objectName() == self.expected_box):
            return
        text = box.text() if isinstance(box, QMessageBox) else box.metaObject().className()
        if self.closing:
            print("qgis_tour: answered at exit: %s: %s" % (box.windowTitle(), text), file=sys.stderr)
        else:
            self.check("no modal box", False, "%s: %s" % (box.windowTitle(), text))
        if isinstance(box, QMessageBox):
            answer = box.button(QMessageBox.Yes) or box.button(QMessageBox.Ok) or box.defaultButton()
            if answer is not None:
                answer.click()
                return
        box.reject()

    # -- driving -----------------------------------------------------------

    def start(self):
        QTimer.singleShot(0, self.advance)

    def advance(self):
        try:
            delay = next(self.steps)
        except StopIteration:
            return
        except Exception:
            self.check("tour step", False, traceback.format_exc())
            self.finish()
            return
        QTimer.singleShot(int(delay * 1000), self.advance)

    def wait_for(self, condition, seconds):
        waited = 0.0
        while not condition() and waited < seconds:
            QTest.qWait(100)
            waited += 0.1
        return condition()

    def panel(self):
        docks = [d for d in iface.mainWindow().findChildren(QDockWidget, PANEL)]
        return docks[0] if len(docks) == 1 else None

    def menu_actions(self, name=ACTION):
        found = []
        for action in iface.pluginMenu().actions():
            menu = action.menu()
            for inner in (menu.actions() if menu else [action]):
                if inner.objectName() == name:
                    found.append(inner)
        return found

    def template_entries(self):
        menu = self.panel().findChild(QToolButton, "toolButton").menu()
        return [a.text() for a in menu.actions() if a.isCheckable()]

    def double_click_class(self, text):
        view = self.panel().findChild(QTreeView, "treeView")
        model = view.model()
        hits = model.match(model.index(0, 0), Qt.DisplayRole, text, 1, Qt.MatchExactly | Qt.MatchRecursive)
        if not self.check("class " + text + " listed", len(hits) == 1):
            return False
        view.scrollTo(hits[0])
        # A person's double-click: the view acts on the second press only when
        # the first one picked the same item.
        at = view.visualRect(hits[0]).center()
        QTest.mouseClick(view.viewport(), Qt.LeftButton, Qt.NoModifier, at)
        QTest.mouseDClick(view.viewport(), Qt.LeftButton, Qt.NoModifier, at)
        QTest.qWait(300)
        return True

    def click_map(self, point, button=Qt.LeftButton):
        canvas = iface.mapCanvas()
        pixel = canvas.getCoordinateTransform().transform(QgsPointXY(*point))
        at = QPointF(pixel.x(), pixel.y())
        viewport = canvas.viewport()
        for kind, buttons in ((QEvent.MouseMove, Qt.NoButton), (QEvent.MouseButtonPress, button),
                              (QEvent.MouseButtonRelease, Qt.NoButton)):
            event_button = Qt.NoButton if kind == QEvent.MouseMove else button
            QApplication.sendEvent(viewport, QMouseEvent(kind, at, event_button, buttons, Qt.NoModifier))
        QTest.qWait(150)

    # Features as the layer shows them, its edit buffer included; a layer
    # nobody has drawn yet may not know its featureCount().
    def count(self, name):
        return sum(1 for _ in self.layer(name).getFeatures())

    def layer(self, name):
        layers = QgsProject.instance().mapLayersByName(name)
        return layers[0] if layers else None

    def capture(self, text, dataset, points, finish):
        before = self.count(dataset)
        if not self.double_click_class(text):
            return
        active = iface.activeLayer()
        self.check(text + " makes " + dataset + " current", active is not None and active.name() == dataset,
                   active.name() if active else None)
        tool = iface.mapCanvas().mapTool()
        if self.check(text + " puts a digitizing tool on the canvas",
                      tool is not None and tool.inherits("QgsMapToolDigitizeFeature")):
            # Only addresses are kept: the host makes a new tool when the
            # geometry type changes, and a wrapper may outlive its tool.
            address = sip.unwrapinstance(tool)
            self.capture_tool = address
            tool.destroyed.connect(lambda _=None, address=address: self.destroyed_tools.add(address))
        for point in points:
            self.click_map(point)
        if finish:
            self.click_map(points[-1], Qt.RightButton)
        after = self.count(dataset)
        self.check(text + " captures one feature", after == before + 1, "%d -> %d" % (before, after))

    # -- the plug-in registry ------------------------------------------------

    # QGIS's Plugin Manager unloads and loads a C++ plug-in through the
    # application's QgsPluginRegistry, which Python does not wrap; the tour
    # calls the same exported functions of libqgis_app.
    def registry_call(self, symbol, path, restype=None):
        app = ctypes.CDLL(self.loaded_path("libqgis_app.so"))
        make_string = app._ZN7QString15fromUtf8_helperEPKci
        make_string.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        make_string.restype = ctypes.c_void_p
        qstring = ctypes.create_string_buffer(16)
        encoded = path.encode("utf-8")
        make_string(qstring, encoded, len(encoded))
        instance = app._ZN17QgsPluginRegistry8instanceEv
        instance.restype = ctypes.c_void_p
        function = getattr(app, symbol)
        function.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        function.restype = restype
        return function(instance(), qstring)

    # The registry keys a C++ plug-in by its library's base name.
    def plugin_loaded(self):
        key = os.path.basename(self.plugin_path).split(".")[0]
        return bool(self.registry_call("_ZNK17QgsPluginRegistry8isLoadedERK7QString", key, ctypes.c_bool))

    def loaded_path(self, name):
        with open("/proc/self/maps") as maps:
            for line in maps:
                fields = line.split()
                if len(fields) >= 6 and os.path.basename(fields[5]).startswith(name):
                    return os.path.realpath(fields[5])
        return None

    # -- the tour ------------------------------------------------------------

    def run(self):
        self.capture_tool = None
        self.destroyed_tools = set()
        window = iface.mainWindow()
        window.setGeometry(QApplication.desktop().availableGeometry())
        settings = QgsSettings()
        self.check("profile suppresses the attribute form",
                   settings.value("qgis/digitizing/disable_enter_attribute_values_dialog", False, bool))
        yield 0.5
        self.check("project layers loaded", self.wait_for(lambda: self.layer("ControlPoint") is not None, 60))
        self.check("panel docked once", self.wait_for(lambda: self.panel() is not None, 60))
        yield from self.look_around()
        yield from self.capture_features()
        yield from self.team_catalogue()
        yield from self.unload_and_reload()
        self.finish()

    def look_around(self):
        profile = QgsApplication.qgisSettingsDirPath()
        for folder in ("symbolicmapping/template/Topographic.xml", "symbolicmapping/styles/Topographic.xml"):
            self.check("first run put " + folder + " in the profile", os.path.isfile(os.path.join(profile, folder)))
        plugin = self.loaded_path(PLUGIN_FILE)
        panel = self.loaded_path(PANEL_LIBRARY)
        self.check("plug-in library loaded", plugin is not None)
        self.check("panel library loaded", panel is not None)
        for name, path in (("plugin-library.txt", plugin), ("panel-library.txt", panel)):
            with open(os.path.join(OUT, name), "w") as f:
                f.write((path or "") + "\n")
        self.plugin_path = plugin
        self.check("panel dock is on the right",
                   iface.mainWindow().dockWidgetArea(self.panel()) == Qt.RightDockWidgetArea)
        panels = [a.text() for a in iface.mainWindow().createPopupMenu().actions()]
        # QGIS names each dock there after its title, followed by " Panel".
        title = self.panel().windowTitle()
        self.check("View > Panels lists the panel", any(t.startswith(title) for t in panels), panels)
        actions = self.menu_actions()
        if self.check("one Plugins menu entry", len(actions) == 1, len(actions)):
            yield from self.toggle_panel(actions[0])
        canvas = iface.mapCanvas()
        canvas.setExtent(EXTENT)
        canvas.refresh()
        yield 1.0
        self.screenshot("start")

    def toggle_panel(self, action):
        panel = self.panel()
        self.check("menu entry checked while the panel shows", action.isChecked() and panel.isVisible())
        action.trigger()
        yield 0.3
        self.check("menu entry hides the panel", not panel.isVisible() and not action.isChecked())
        panel.toggleViewAction().trigger()
        yield 0.3
        self.check("showing the panel checks the menu entry", panel.isVisible() and action.isChecked())

    def capture_features(self):
        self.capture("1101[Triangulation point]", "ControlPoint", [POINT], False)
        yield 0.5
        self.screenshot("point")
        self.capture("4102[Main road]", "TransportLine", LINE, True)
        yield 0.5
        self.capture("3101[Residential building]", "BuildingArea", AREA, True)
        yield 0.5
        self.screenshot("captured")
        self.save_edits()
        foreign = [l.name() for l in QgsProject.instance().mapLayers().values() if l.providerType() != "ogr"]
        self.check("every class found its GeoPackage layer", not foreign, foreign)
        yield 0.5
        self.screenshot("saved")

    def save_edits(self):
        for layer in QgsProject.instance().mapLayers().values():
            if layer.isEditable():
                self.check("edits of " + layer.name() + " saved", layer.commitChanges(), layer.commitErrors())

    # A team's shared folder named in QGIS's settings joins the template menu
    # when the panel reloads its catalogues, as the Settings dialog's OK has
    # it do; the dialog shows it.
    def team_catalogue(self):
        own = os.path.join(QgsApplication.qgisSettingsDirPath(), "symbolicmapping", "template")
        team = os.path.join(OUT, "team-folder")
        os.makedirs(team, exist_ok=True)
        with open(os.path.join(own, "Topographic.xml"), encoding="utf-8") as source:
            text = source.read()
        with open(os.path.join(team, "Topographic.xml"), "w", encoding="utf-8") as copy:
            copy.write(text)
        before = self.template_entries()
        self.write_catalogues([team])
        QMetaObject.invokeMethod(self.panel(), "reloadCatalogues")
        after = self.template_entries()
        self.check("a team folder's template joins the menu", len(after) == len(before) + 1, after)
        # Briefly in the entry, the whole path in its tool tip.
        menu = self.panel().findChild(QToolButton, "toolButton").menu()
        origins = [(a.text(), a.toolTip()) for a in menu.actions() if a.isCheckable() and "team-folder" in a.text()]
        self.check("colliding names show where each comes from",
                   len(origins) == 1 and origins[0][0].endswith("\u2014 team-folder") and origins[0][1] == team
                   and menu.toolTipsVisible(), (after, origins))
        entries = self.menu_actions(SETTINGS_ACTION)
        if self.check("Plugins menu has Settings…", len(entries) == 1, len(entries)):
            seen = {}
            self.expected_box = "VTCatalogueSettingsBase"
            QTimer.singleShot(800, lambda: self.look_at_settings(seen))
            entries[0].trigger()
            self.expected_box = ""
            self.check("Settings… opens a dialog listing the team folder", seen.get("lists"), seen)
        self.write_catalogues([])
        QMetaObject.invokeMethod(self.panel(), "reloadCatalogues")
        self.check("a catalogue taken out of the settings leaves the menu", self.template_entries() == before,
                   self.template_entries())
        yield 0.2

    def write_catalogues(self, folders):
        settings = QSettings()
        settings.remove("symbolicmapping/catalogues")
        if folders:
            settings.beginWriteArray("symbolicmapping/catalogues")
            for index, folder in enumerate(folders):
                settings.setArrayIndex(index)
                settings.setValue("kind", "folder")
                settings.setValue("location", folder)
            settings.endArray()
        settings.sync()

    def look_at_settings(self, seen):
        box = QApplication.activeModalWidget()
        if box is None:
            return
        seen["title"] = box.windowTitle()
        seen["lists"] = any(os.path.join(OUT, "team-folder") in view.item(row).text()
                            for view in box.findChildren(QListWidget) for row in range(view.count()))
        self.shots += 1
        box.grab().save(os.path.join(OUT, "%02d-settings.png" % self.shots))
        box.reject()

    def unload_and_reload(self):
        self.check("registry knows the plug-in", self.plugin_loaded())
        panel = self.panel()
        gone = {"panel": False}
        panel.destroyed.connect(lambda: gone.__setitem__("panel", True))
        self.registry_call("_ZN17QgsPluginRegistry15unloadCppPluginERK7QString", self.plugin_path)
        yield 0.5
        self.check("unload: registry forgets the plug-in", not self.plugin_loaded())
        self.check("unload: panel deleted", gone["panel"] and self.panel() is None)
        self.check("unload: menu entry removed", not self.menu_actions())
        self.check("unload: capture tool deleted", self.capture_tool in self.destroyed_tools)
        current = iface.mapCanvas().mapTool()
        self.check("unload: canvas has no capture tool",
                   current is None or sip.unwrapinstance(current) != self.capture_tool)
        self.check("unload: plug-in disabled in the profile",
                   not QgsSettings().value("Plugins/libvtsymbolicmappingplugin", True, bool))
        self.screenshot("unloaded")
        self.registry_call("_ZN17QgsPluginRegistry13loadCppPluginERK7QString", self.plugin_path)
        yield 0.5
        self.check("reload: registry knows the plug-in", self.plugin_loaded())
        self.check("reload: panel docked once", self.panel() is not None)
        self.check("reload: one menu entry", len(self.menu_actions()) == 1)
        self.capture("1102[Benchmark]", "ControlPoint", [POINT_AFTER_RELOAD], False)
        self.save_edits()
        yield 0.5
        self.screenshot("reloaded")

    def finish(self):
        self.note("RESULT " + ("PASS" if self.failures == 0 else "FAIL"))
        self.log.close()
        self.closing = True
        # Edits are saved; the project's own changes (renderers) are not the
        # tour's to keep, and a save prompt would stall the exit.
        QgsProject.instance().setDirty(False)
        QTimer.singleShot(0, iface.actionExit().trigger)


tour = Tour()
tour.start()
