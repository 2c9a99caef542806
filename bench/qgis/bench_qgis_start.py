"""QGIS's start with and without the symbolic-mapping plug-in, a large style
library in the plug-in's style folder of both profiles.

    /usr/bin/python3 bench_qgis_start.py --plugin-path DIR --library XML [--starts N] [--work DIR]

Each start runs QGIS under xvfb-run with a script that, once QGIS has shown
its window and loaded its plug-ins, writes how long the process has lived and
whether the panel is docked, and quits. Starts of the two profiles are taken
in turns after one untimed start of each (which also lets the plug-in put its
sample catalogue in place); the figures are medians, and the peak memory is
the largest resident size of the QGIS process (GNU time).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROFILE_TOOL = os.path.join(HERE, "..", "..", "plugin", "tools", "qgis_profile.py")

PROBE = r"""
import os
from qgis.PyQt.QtCore import QTimer
from qgis.PyQt.QtWidgets import QDockWidget
from qgis.utils import iface


def report():
    with open("/proc/self/stat") as stat:
        started = int(stat.read().rsplit(")", 1)[1].split()[19]) / os.sysconf("SC_CLK_TCK")
    with open("/proc/uptime") as uptime:
        now = float(uptime.read().split()[0])
    docked = iface.mainWindow().findChild(QDockWidget, "VTSymbolicMappingPanel") is not None
    with open(os.environ["VT_START_REPORT"], "w") as out:
        out.write("%.3f %d\n" % (now - started, docked))
    iface.actionExit().trigger()


QTimer.singleShot(0, report)
"""


def make_profile(work, name, plugin_path, library, enabled):
    subprocess.run([sys.executable, PROFILE_TOOL, os.path.join(work, "profiles"), name,
                    "--plugin-path", plugin_path], check=True, stdout=subprocess.DEVNULL)
    profile = os.path.join(work, "profiles", "profiles", name)
    if not enabled:
        ini = os.path.join(profile, "QGIS", "QGIS3.ini")
        with open(ini) as f:
            text = f.read()
        with open(ini, "w") as f:
            f.write(text.replace("libvtsymbolicmappingplugin=true", "libvtsymbolicmappingplugin=false"))
    styles = os.path.join(profile, "symbolicmapping", "styles")
    os.makedirs(styles, exist_ok=True)
    shutil.copy(library, styles)


def start(work, name):
    """Seconds until QGIS was ready, whether the panel was docked, peak KiB."""
    report = os.path.join(work, name + ".report")
    peak = os.path.join(work, name + ".peak")
    for path in (report, peak):
        if os.path.exists(path):
            os.remove(path)
    env = dict(os.environ, VT_START_REPORT=report)
    env.pop("QT_QPA_PLATFORM", None)
    subprocess.run(["timeout", "300", "xvfb-run", "-a", "-s", "-screen 0 1440x900x24",
                    "/usr/bin/time", "-o", peak, "-f", "%M",
                    "qgis", "--profiles-path", os.path.join(work, "profiles"), "--profile", name,
                    "--nologo", "--noversioncheck", "--code", os.path.join(work, "probe.py")],
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    try:
        with open(report) as f:
            seconds, docked = f.read().split()
        with open(peak) as f:
            kib = int(f.read().split()[-1])
    except (OSError, ValueError, IndexError):
        return None
    return float(seconds), docked == "1", kib


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--plugin-path", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--starts", type=int, default=5)
    parser.add_argument("--work")
    args = parser.parse_args()

    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="vtqgisstart."))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(work, "probe.py"), "w") as f:
        f.write(PROBE)
    kinds = (("without", False), ("with", True))
    for name, enabled in kinds:
        make_profile(work, name, args.plugin_path, args.library, enabled)
        start(work, name)

    results = {name: [] for name, _ in kinds}
    for _ in range(args.starts):
        for name, _ in kinds:
            result = start(work, name)
            if result is None:
                print("QGIS did not report its start (profile %s)" % name)
                return 1
            results[name].append(result)

    print("\nQGIS start, a %d KiB style library in the plug-in's folder, medians of %d starts taken in turns"
          % (os.path.getsize(args.library) // 1024, args.starts))
    print("plug-in   ready s  peak MiB  panel docked")
    for name, _ in kinds:
        seconds = statistics.median(r[0] for r in results[name])
        peak = statistics.median(r[2] for r in results[name]) / 1024
        docked = "yes" if all(r[1] for r in results[name]) else "no"
        print("%-8s  %7.2f  %8.0f  %12s" % (name, seconds, peak, docked))
    with_s = statistics.median(r[0] for r in results["with"])
    without_s = statistics.median(r[0] for r in results["without"])
    with_m = statistics.median(r[2] for r in results["with"]) / 1024
    without_m = statistics.median(r[2] for r in results["without"]) / 1024
    print("with/without: %.2fx start, %+.0f MiB peak" % (with_s / without_s, with_m - without_m))
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
