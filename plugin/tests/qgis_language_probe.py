# Run by QGIS (qgis --code): writes the panel's visible texts, the plug-in's
# menu entries and QGIS's interface language to the file named by
# VT_PROBE_OUT, then quits.
import os

from qgis.core import QgsApplication
from qgis.PyQt.QtCore import QTimer
from qgis.PyQt.QtWidgets import QAction, QDockWidget, QLineEdit, QPushButton, QToolButton
from qgis.utils import iface


def probe():
    dock = iface.mainWindow().findChild(QDockWidget, "VTSymbolicMappingPanel")
    lines = ["language=" + QgsApplication.instance().translation()]
    if dock is not None:
        lines.append("title=" + dock.windowTitle())
        for button in dock.findChildren(QToolButton) + dock.findChildren(QPushButton):
            if button.text():
                lines.append("button=" + button.text())
        for edit in dock.findChildren(QLineEdit):
            if edit.placeholderText():
                lines.append("placeholder=" + edit.placeholderText())
    window = iface.mainWindow()
    for name, key in (("mActionVTSymbolicMappingPanel", "menu"), ("mActionVTSymbolicMappingSettings", "settings")):
        action = window.findChild(QAction, name)
        if action is not None:
            lines.append(key + "=" + action.text())
            for item in iface.pluginMenu().actions():
                if item.menu() is not None and action in item.menu().actions():
                    lines.append("pluginmenu=" + item.menu().title())
    with open(os.environ["VT_PROBE_OUT"], "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    QgsApplication.exit(0)


QTimer.singleShot(2000, probe)
