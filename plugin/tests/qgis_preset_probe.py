# Run by QGIS (qgis --code): writes what a new profile shows of the plug-in
# to the file named by VT_PROBE_OUT, then quits: the panel's dock and where it
# is docked, the template entries and the checked one, the open template's
# classes, the files of the profile's template and style folders, and the
# plug-in's page in Settings > Options.
import os

from qgis.core import QgsApplication
from qgis.PyQt.QtCore import Qt, QTimer
from qgis.PyQt.QtWidgets import QApplication, QDockWidget, QListWidget, QToolButton, QTreeView, QWidget
from qgis.utils import iface

lines = []


def folder_files(name):
    folder = os.path.join(QgsApplication.qgisSettingsDirPath(), "symbolicmapping", name)
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def panel():
    window = iface.mainWindow()
    dock = window.findChild(QDockWidget, "VTSymbolicMappingPanel")
    if dock is None:
        lines.append("panel=none")
        return
    docked = dock.isVisible() and not dock.isFloating() and window.dockWidgetArea(dock) != Qt.NoDockWidgetArea
    lines.append("panel=docked" if docked else "panel=not docked")
    for button in dock.findChildren(QToolButton):
        if button.menu() is None:
            continue
        for entry in button.menu().actions():
            if entry.isCheckable():
                lines.append("entry=" + entry.text())
                if entry.isChecked():
                    lines.append("checked=" + entry.text())
    tree = dock.findChild(QTreeView, "treeView")
    model = tree.model()
    for row in range(model.rowCount()):
        lines.append("class=" + model.index(row, 0).data())
    lines.append("own templates=" + ",".join(folder_files("template")))
    lines.append("own styles=" + ",".join(folder_files("styles")))


def inspect_options():
    dialog = QApplication.activeModalWidget()
    page = dialog.findChild(QWidget, "VTSymbolicMappingOptionsPage") if dialog else None
    if page is None:
        lines.append("options page=none")
    else:
        catalogues = page.findChild(QListWidget, "listWidget_catalogues")
        lines.append("options page=" + ";".join(catalogues.item(i).text() for i in range(catalogues.count())))
    if dialog:
        dialog.reject()


def probe():
    panel()
    # Modal: the page is looked at from inside its event loop.
    QTimer.singleShot(1500, inspect_options)
    iface.showOptionsDialog(iface.mainWindow())
    with open(os.environ["VT_PROBE_OUT"], "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    QgsApplication.exit(0)


QTimer.singleShot(2000, probe)
