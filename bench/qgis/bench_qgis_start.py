"""QGIS's start with and without the symbolic-mapping plug-in, a large style
library in the plug-in's style folder of both profiles; with --pg-catalogue
also with a team's catalogue of templates and that library in PostgreSQL.

    /usr/bin/python3 bench_qgis_start.py --plugin-path DIR --library XML [--starts N] [--work DIR]
                                         [--symbols N] [--pg-catalogue [--templates N] [--template XML]]

Each start runs QGIS under xvfb-run with a script that, once QGIS has shown
its window and loaded its plug-ins, writes how long the process has lived
and the CPU time it took (the steadier figure on a busy machine), whether the
panel is docked and how many of the team's templates its template menu
lists, and quits. Starts of the profiles are taken in turns, each round
beginning with another profile, after one untimed start of each (which also
lets the plug-in put its sample catalogue in place); the figures are
medians, and the peak memory is the largest resident size of the QGIS
process (GNU time).

--pg-catalogue starts a throwaway cluster (tools/pgcluster.sh, stopped and
removed at the end whatever happens), makes the catalogue's tables in schema
symbolic_mapping, stores N templates (the sample catalogue's, renamed and
with codes of the library) and the library as a row of style_libraries, and
adds a third profile whose plug-in reads them through a saved QGIS PostgreSQL
connection; its style folder holds no copy of the library. The profile
without the plug-in gets the same connection and catalogue settings. A fourth
profile's connection leads to a server on loopback that accepts TCP and never
answers: its catalogue lists nothing, and its start must not wait for it.
"""

import argparse
import collections
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import socket
import tempfile
import threading

from PyQt5.QtCore import QSettings

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..")
PROFILE_TOOL = os.path.join(SOURCE, "plugin", "tools", "qgis_profile.py")
PGCLUSTER = os.path.join(SOURCE, "tools", "pgcluster.sh")
SAMPLE_TEMPLATE = os.path.join(SOURCE, "demo", "sample", "template", "symbolicmapping", "Topographic.xml")

CONNECTION = "Team catalogue"
SCHEMA = "symbolic_mapping"
# The team's templates are told from the sample catalogue's by this prefix.
TEAM_PREFIX = "Team "

# The catalogue's tables as docs/catalogue-schema.md gives them.
SCHEMA_SQL = """
CREATE SCHEMA symbolic_mapping;
CREATE TABLE symbolic_mapping.catalogue_schema (version integer NOT NULL);
INSERT INTO symbolic_mapping.catalogue_schema (version) VALUES (1);
CREATE TABLE symbolic_mapping.templates (name text PRIMARY KEY, template_name text NOT NULL,
    symbol_db text NOT NULL DEFAULT '', content text NOT NULL, content_md5 text NOT NULL,
    version bigint NOT NULL, saved_by text NOT NULL, saved_at timestamptz NOT NULL);
CREATE TABLE symbolic_mapping.style_libraries (name text PRIMARY KEY, content text NOT NULL,
    version bigint NOT NULL, saved_by text NOT NULL, saved_at timestamptz NOT NULL);
CREATE OR REPLACE FUNCTION symbolic_mapping.notify_change() RETURNS trigger LANGUAGE plpgsql AS
    $$BEGIN PERFORM pg_notify(TG_TABLE_SCHEMA, TG_TABLE_NAME); RETURN NULL; END$$;
CREATE TRIGGER templates_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON symbolic_mapping.templates
    FOR EACH STATEMENT EXECUTE FUNCTION symbolic_mapping.notify_change();
CREATE TRIGGER style_libraries_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE
    ON symbolic_mapping.style_libraries FOR EACH STATEMENT EXECUTE FUNCTION symbolic_mapping.notify_change();
"""

PROBE = r"""
import os
import time
from qgis.PyQt.QtCore import QCoreApplication, QTimer
from qgis.PyQt.QtWidgets import QAbstractButton, QDockWidget, QScrollArea, QToolButton, QTreeView
from qgis.utils import iface

EXPECTED = int(os.environ.get("VT_START_TEAM_TEMPLATES", "0"))
PREFIX = os.environ.get("VT_START_TEAM_PREFIX", "")
# A catalogue that failed is reported as such rather than waited for forever.
PATIENCE_S = 30
# Looked up once: a search of QGIS's whole widget tree every 10 ms would
# cost more than what is waited for.
panel = {}


def team_templates(button):
    menu = button.menu() if button else None
    if not menu or not PREFIX:
        return 0
    return sum(1 for action in menu.actions()
               if action.isCheckable() and action.objectName().startswith(PREFIX))


def report():
    if not panel:
        panel["dock"] = iface.mainWindow().findChild(QDockWidget, "VTSymbolicMappingPanel")
        panel["button"] = panel["dock"].findChild(QToolButton, "toolButton") if panel["dock"] else None
        panel["since"] = time.monotonic()
    # Taken before the menu is counted: the menu was complete when the look
    # began, and counting thousands of entries in Python is the probe's own
    # cost, not the start's.
    with open("/proc/self/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    with open("/proc/uptime") as uptime:
        now = float(uptime.read().split()[0])
    dock = panel["dock"]
    listed = team_templates(panel["button"])
    if dock is not None and listed < EXPECTED and time.monotonic() - panel["since"] < PATIENCE_S:
        QTimer.singleShot(10, report)
        return
    ticks = os.sysconf("SC_CLK_TCK")
    # Fields 14, 15 and 22 of proc(5): user and system CPU time, start time.
    cpu = (int(fields[11]) + int(fields[12])) / ticks
    with open(os.environ["VT_START_REPORT"], "w") as out:
        out.write("%.3f %.3f %d %d\n" % (now - int(fields[19]) / ticks, cpu, dock is not None, listed))
    if os.environ.get("VT_START_PALETTE_REPORT") and dock is not None:
        panel["since"] = time.monotonic()
        first_palette(dock)
        return
    iface.actionExit().trigger()


# Picks the first class of the open template's first group, as a user's click
# would, and writes what its palette took and how many symbol buttons it
# holds: the first need of the template's style library. The open template
# of a catalogue listed after the start may still be on its way.
def first_palette(dock):
    tree = dock.findChild(QTreeView, "treeView")
    model = tree.model()
    if model.rowCount() == 0 and time.monotonic() - panel["since"] < PATIENCE_S:
        QTimer.singleShot(10, lambda: first_palette(dock))
        return
    group = model.index(0, 0)
    started = time.monotonic()
    tree.setCurrentIndex(model.index(0, 0, group) if model.rowCount(group) else group)
    QCoreApplication.processEvents()
    ms = (time.monotonic() - started) * 1000
    palette = dock.findChild(QScrollArea, "scrollArea").widget()
    buttons = sum(1 for child in palette.children() if isinstance(child, QAbstractButton)) if palette else 0
    with open(os.environ["VT_START_PALETTE_REPORT"], "w") as out:
        out.write("%.1f %d %s\n" % (ms, buttons, model.data(group)))
    iface.actionExit().trigger()


QTimer.singleShot(0, report)
"""


Start = collections.namedtuple("Start", "seconds cpu docked listed kib fetched")


class Kind:
    """One profile the starts are taken with."""

    def __init__(self, name, label, plugin, folder_library, team, silent=False):
        self.name = name
        self.label = label
        self.plugin = plugin
        self.folder_library = folder_library
        self.team = team
        # The team's connection leads to the silent server instead.
        self.silent = silent


class SilentServer:
    """A server on loopback that accepts every connection and never says a
    word; the connections stay open until the benchmark ends."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(64)
        self.port = self.socket.getsockname()[1]
        self.accepted = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            self.accepted.append(connection)


class Cluster:
    """A throwaway PostgreSQL cluster, stopped and removed on leaving."""

    def __init__(self, work):
        self.dir = os.path.join(work, "pg")
        self.port = None

    def __enter__(self):
        started = subprocess.run(["bash", PGCLUSTER, "start", self.dir], stdout=subprocess.PIPE, check=False)
        if started.returncode != 0:
            self.stop()
            raise SystemExit("cannot start a PostgreSQL cluster (tools/pgcluster.sh)")
        self.port = int(started.stdout.decode().split()[-1])
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def stop(self):
        subprocess.run(["bash", PGCLUSTER, "stop", self.dir], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def psql(self, *arguments):
        """What psql printed (unaligned, tuples only), stopping at the first error."""
        return subprocess.run(["psql", "-h", "127.0.0.1", "-p", str(self.port), "-U", "postgres", "-qtAX",
                               "-v", "ON_ERROR_STOP=1"] + list(arguments),
                              check=True, stdout=subprocess.PIPE).stdout.decode().strip()

    def log_statements(self):
        # One statement a call: ALTER SYSTEM refuses a transaction.
        self.psql("-c", "ALTER SYSTEM SET log_statement = 'all'")
        self.psql("-c", "SELECT pg_reload_conf()")

    def documents_fetched(self):
        """Documents the server has handed out so far, by table, as its
        statement log tells: an independent count of what a start read."""
        with open(os.path.join(self.dir, "cluster")) as f:
            log = os.path.join(f.read().strip(), "log")
        fetched = {"templates": 0, "style_libraries": 0}
        # A query of one row's content, by name; Qt's driver prepares in
        # SQL, so every execution is logged with the prepared text as its
        # detail (and the PREPARE once more, which is not counted).
        document = re.compile(r"(DETAIL:  prepare: PREPARE \S+ AS |statement: )SELECT .*\bcontent\b.* FROM \S+\."
                              r"(templates|style_libraries) WHERE name\b")
        with open(log, errors="replace") as f:
            for line in f:
                match = document.search(line)
                if match:
                    fetched[match.group(2)] += 1
        return fetched

    def count(self, table):
        return int(self.psql("-c", "SELECT count(*) FROM %s.%s" % (SCHEMA, table)))


def literal(text):
    return "'" + text.replace("'", "''") + "'"


def team_template(sample, number, symbols):
    """The sample template as its writer wrote it, under another name, its
    library the benchmark's and each class's code (and CODE value) one of the
    library's symbols."""
    codes = {}
    for code in re.findall(r' code="([^"]*)"', sample):
        codes.setdefault(code, "V%d" % ((number * 41 + len(codes)) % symbols))
    name = "%s%03d" % (TEAM_PREFIX, number)
    text = re.sub(r'<template name="[^"]*" symbolDb="[^"]*">',
                  '<template name="%s" symbolDb="Symbols">' % name, sample, count=1)
    text = re.sub(r' (code|value)="([^"]*)"',
                  lambda m: ' %s="%s"' % (m.group(1), codes.get(m.group(2), m.group(2))), text)
    return name, text


def fill_catalogue(cluster, work, library, templates, sample_path, symbols):
    with open(sample_path, encoding="utf-8") as f:
        sample = f.read()
    with open(library, encoding="utf-8") as f:
        style = f.read()
    rows = []
    for number in range(1, templates + 1):
        name, text = team_template(sample, number, symbols)
        rows.append("(%s, %s, 'Symbols', %s)" % (literal(name), literal(name), literal(text)))
    sql = SCHEMA_SQL + (
        "INSERT INTO symbolic_mapping.templates (name, template_name, symbol_db, content, content_md5, version,"
        " saved_by, saved_at)\n SELECT name, template_name, symbol_db, content, md5(content), 1, current_user, now()"
        " FROM (VALUES\n%s) AS t (name, template_name, symbol_db, content);\n"
        "INSERT INTO symbolic_mapping.style_libraries (name, content, version, saved_by, saved_at)"
        " VALUES ('Symbols', %s, 1, current_user, now());\n") % (",\n".join(rows), literal(style))
    path = os.path.join(work, "catalogue.sql")
    with open(path, "w", encoding="utf-8") as f:
        f.write(sql)
    cluster.psql("-1", "-f", path)
    return cluster.count("templates"), cluster.count("style_libraries")


def write_team_settings(profile, port):
    """QGIS's saved connection (as its New Connection dialog keeps it, user
    name saved, no password: trust) and the plug-in's catalogue list."""
    settings = QSettings(os.path.join(profile, "QGIS", "QGIS3.ini"), QSettings.IniFormat)
    key = "PostgreSQL/connections/" + CONNECTION + "/"
    for name, value in (("service", ""), ("host", "127.0.0.1"), ("port", str(port)), ("database", "postgres"),
                        ("username", "postgres"), ("password", ""), ("authcfg", ""),
                        ("saveUsername", "true"), ("savePassword", "false")):
        settings.setValue(key + name, value)
    settings.beginWriteArray("symbolicmapping/catalogues", 1)
    settings.setArrayIndex(0)
    settings.setValue("kind", "postgresql")
    settings.setValue("location", CONNECTION)
    settings.setValue("schema", SCHEMA)
    settings.setValue("newTemplates", False)
    settings.endArray()
    settings.sync()
    if settings.status() != QSettings.NoError:
        raise SystemExit("cannot write " + settings.fileName())


def make_profile(work, kind, plugin_path, library, port, silent_port=None):
    subprocess.run([sys.executable, PROFILE_TOOL, os.path.join(work, "profiles"), kind.name,
                    "--plugin-path", plugin_path], check=True, stdout=subprocess.DEVNULL)
    profile = os.path.join(work, "profiles", "profiles", kind.name)
    if not kind.plugin:
        ini = os.path.join(profile, "QGIS", "QGIS3.ini")
        with open(ini) as f:
            text = f.read()
        with open(ini, "w") as f:
            f.write(text.replace("libvtsymbolicmappingplugin=true", "libvtsymbolicmappingplugin=false"))
    if kind.folder_library:
        styles = os.path.join(profile, "symbolicmapping", "styles")
        os.makedirs(styles, exist_ok=True)
        shutil.copy(library, styles)
    if port is not None and kind.team:
        write_team_settings(profile, silent_port if kind.silent else port)


def run_alone(command, env):
    """Runs command in a process group of its own, which is ended with this
    script: an interrupted run leaves no QGIS nor X server behind."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        process.wait()
    except BaseException:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
        raise


def start(work, kind, expected, cluster=None, extra_env=None):
    """Seconds until QGIS was ready, its CPU seconds until then, whether the
    panel was docked, the team's templates in its menu, peak KiB, and the
    template and style library documents the catalogue's server handed out
    meanwhile (None without a cluster)."""
    before = cluster.documents_fetched() if cluster else None
    report = os.path.join(work, kind.name + ".report")
    peak = os.path.join(work, kind.name + ".peak")
    for path in (report, peak):
        if os.path.exists(path):
            os.remove(path)
    env = dict(os.environ, VT_START_REPORT=report, VT_START_TEAM_PREFIX=TEAM_PREFIX,
               VT_START_TEAM_TEMPLATES=str(expected if kind.plugin and kind.team and not kind.silent else 0),
               **(extra_env or {}))
    env.pop("QT_QPA_PLATFORM", None)
    run_alone(["timeout", "300", "xvfb-run", "-a", "-s", "-screen 0 1440x900x24",
               "/usr/bin/time", "-o", peak, "-f", "%M",
               "qgis", "--profiles-path", os.path.join(work, "profiles"), "--profile", kind.name,
               "--nologo", "--noversioncheck", "--code", os.path.join(work, "probe.py")], env)
    try:
        with open(report) as f:
            seconds, cpu, docked, listed = f.read().split()
        with open(peak) as f:
            kib = int(f.read().split()[-1])
    except (OSError, ValueError, IndexError):
        return None
    fetched = None
    if cluster:
        after = cluster.documents_fetched()
        fetched = (after["templates"] - before["templates"], after["style_libraries"] - before["style_libraries"])
    return Start(float(seconds), float(cpu), docked == "1", int(listed), kib, fetched)


def measure(work, kinds, starts, expected, cluster):
    results = {kind.name: [] for kind in kinds}
    for round_ in range(starts):
        # Each round begins with another profile, so that none always follows
        # the same one (whose pages the system may still hold).
        shift = round_ % len(kinds)
        for kind in kinds[shift:] + kinds[:shift]:
            result = start(work, kind, expected, cluster)
            if result is None:
                print("QGIS did not report its start (profile %s)" % kind.name)
                return None
            results[kind.name].append(result)
    return results


def palette_start(work, kind, expected, cluster):
    """One more start that opens the first palette after its report: its
    milliseconds, symbol buttons, group and the start's fetched documents,
    or None."""
    report = os.path.join(work, kind.name + ".palette")
    if os.path.exists(report):
        os.remove(report)
    result = start(work, kind, expected, cluster, {"VT_START_PALETTE_REPORT": report})
    try:
        with open(report) as f:
            ms, buttons, group = f.read().strip().split(" ", 2)
    except (OSError, ValueError):
        return None
    return float(ms), int(buttons), group, result.fetched if result else None


def print_palette(kind, palette):
    print("\nfirst palette after a start of profile \"%s\" (the first class of the open template's first group)"
          % kind.label)
    if palette is None:
        print("QGIS did not report the palette")
        return
    ms, buttons, group, fetched = palette
    print("palette ms  symbol buttons  group                   documents fetched by that start: templates  "
          "style libraries")
    print("%10.1f  %14d  %-22s  %42s  %15s" % (ms, buttons, group, fetched[0] if fetched else "-",
                                              fetched[1] if fetched else "-"))


def median(rows, field):
    return statistics.median(getattr(row, field) for row in rows)


def print_results(kinds, results, title):
    print("\n" + title)
    print("profile                               ready s  (min-max)    CPU s  peak MiB  panel docked  "
          "team templates listed  documents fetched: templates  style libraries")
    for kind in kinds:
        rows = results[kind.name]
        docked = "yes" if all(r.docked for r in rows) else ("no" if not any(r.docked for r in rows) else "sometimes")
        listed = "-" if not kind.team or not kind.plugin or kind.silent else "%d-%d" % (min(r.listed for r in rows),
                                                                        max(r.listed for r in rows))
        fetched = ("%29d  %15d" % (sum(r.fetched[0] for r in rows), sum(r.fetched[1] for r in rows))
                   if rows[0].fetched else "%29s  %15s" % ("-", "-"))
        print("%-36s  %7.2f  (%.2f-%.2f)  %6.2f  %8.0f  %12s  %21s  %s"
              % (kind.label, median(rows, "seconds"), min(r.seconds for r in rows), max(r.seconds for r in rows),
                 median(rows, "cpu"), median(rows, "kib") / 1024, docked, listed, fetched))
    base = results[kinds[0].name]
    for kind in kinds[1:]:
        rows = results[kind.name]
        print("%s / %s: %.2fx start, %.2fx CPU, %+.0f MiB peak"
              % (kind.name, kinds[0].name, median(rows, "seconds") / median(base, "seconds"),
                 median(rows, "cpu") / median(base, "cpu"), (median(rows, "kib") - median(base, "kib")) / 1024))


def kinds_of(pg_catalogue):
    if not pg_catalogue:
        return (Kind("without", "without", False, True, False), Kind("with", "with", True, True, False))
    return (Kind("without", "without plug-in", False, True, True),
            Kind("with", "with plug-in, library in folder", True, True, False),
            Kind("withpg", "with plug-in, PostgreSQL catalogue", True, False, True),
            Kind("silent", "with plug-in, server never answers", True, False, True, silent=True))


def run(args, work, cluster):
    port = cluster.port if cluster else None
    kinds = kinds_of(cluster is not None)
    silent = SilentServer() if cluster else None
    with open(os.path.join(work, "probe.py"), "w") as f:
        f.write(PROBE)
    for kind in kinds:
        make_profile(work, kind, args.plugin_path, args.library, port, silent.port if silent else None)
        start(work, kind, args.templates)
    if cluster:
        cluster.log_statements()
    results = measure(work, kinds, args.starts, args.templates, cluster)
    if results is None:
        return 1
    size = os.path.getsize(args.library) // 1024
    if port is None:
        title = "QGIS start, a %d KiB style library in the plug-in's folder" % size
    else:
        title = ("QGIS start, a %d KiB style library in the plug-in's folder or, with %d templates, in a "
                 "PostgreSQL catalogue (whose profile's style folder holds only the sample); documents fetched are "
                 "the sums over the starts, from the server's log" % (size, args.templates))
    print_results(kinds, results, title + ", medians of %d starts taken in turns" % args.starts)
    # The library lives in the database only there: its first palette shows
    # that the library's symbols do come from it.
    for kind in kinds:
        if kind.plugin and kind.team and not kind.silent:
            print_palette(kind, palette_start(work, kind, args.templates, cluster))
    return 0


def stop_on_signal(signum, _frame):
    raise SystemExit(128 + signum)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--plugin-path", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--starts", type=int, default=5)
    parser.add_argument("--work")
    parser.add_argument("--pg-catalogue", action="store_true",
                        help="also start with a team's catalogue and the library in PostgreSQL")
    parser.add_argument("--templates", type=int, default=200, help="templates of the PostgreSQL catalogue")
    parser.add_argument("--template", default=SAMPLE_TEMPLATE, help="the template the catalogue's are made of")
    parser.add_argument("--symbols", type=int, default=5000, help="markers V0, V1, ... in the library")
    args = parser.parse_args()

    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="vtqgisstart."))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # The cluster is stopped by the with statement's exit, also when a
    # timeout or Ctrl+C ends the run.
    signal.signal(signal.SIGTERM, stop_on_signal)
    signal.signal(signal.SIGHUP, stop_on_signal)
    try:
        if not args.pg_catalogue:
            return run(args, work, None)
        with Cluster(work) as cluster:
            templates, libraries = fill_catalogue(cluster, work, args.library, args.templates, args.template,
                                                  args.symbols)
            print("PostgreSQL catalogue: %d templates, %d style library" % (templates, libraries), flush=True)
            return run(args, work, cluster)
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
