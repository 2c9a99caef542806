"""Checks what the QGIS tour captured into the sample GeoPackage.

    /usr/bin/python3 check_geopackage.py GEOPACKAGE

Reads the file with GDAL's ogrinfo, not with QGIS, so the check does not go
through the code that wrote it. The expected places are the map coordinates
tools/qgis_tour.py clicks at; a click lands within a pixel of them.
"""

import re
import subprocess
import sys

TOLERANCE = 3.0
SAMPLE_COUNTS = {"HydroLine": 3, "BuildingArea": 6, "VegetationArea": 2}
UNTOUCHED = ["HydroLine", "HydroArea", "HydroPoint", "TransportPoint", "BuildingPoint", "VegetationArea",
             "VegetationLine", "VegetationPoint"]

failures = []


def features(gpkg, layer):
    """The layer's features in fid order: (attributes, geometry type, coordinates)."""
    text = subprocess.run(["ogrinfo", "-ro", "-q", gpkg, layer], check=True, capture_output=True,
                          text=True).stdout
    found = []
    for block in re.split(r"^OGRFeature\(\w+\):\d+$", text, flags=re.M)[1:]:
        attributes = dict(re.findall(r"^  (\w+) \(\w+\) = (.*)$", block, flags=re.M))
        geometry = re.search(r"^  (POINT|LINESTRING|POLYGON|MULTI\w+) (?:Z )?\((.*)\)$", block, flags=re.M)
        kind, body = (geometry.group(1), geometry.group(2)) if geometry else (None, "")
        points = [tuple(float(v) for v in pair.split()[:2]) for pair in re.findall(r"[-\d.]+ [-\d.]+", body)]
        found.append((attributes, kind, points))
    return found


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + ("" if ok else ": " + str(detail)))
    if not ok:
        failures.append(what)
    return ok


def near(points, expected):
    return len(points) == len(expected) and all(
        abs(x - ex) <= TOLERANCE and abs(y - ey) <= TOLERANCE for (x, y), (ex, ey) in zip(points, expected))


def check_feature(what, feature, values, kind, expected_points):
    attributes, actual_kind, points = feature
    for field, value in values.items():
        check("%s %s = %s" % (what, field, value), attributes.get(field) == value, attributes.get(field))
    check(what + " is a " + kind, actual_kind == kind, actual_kind)
    check(what + " lies where the tour clicked", near(points, expected_points), points)


def main():
    gpkg = sys.argv[1]
    points = features(gpkg, "ControlPoint")
    if check("ControlPoint holds the two captured points", len(points) == 2, len(points)):
        check_feature("triangulation point", points[0],
                      {"CODE": "1101", "MARK": "pillar", "ELEV": "0"}, "POINT", [(300, 300)])
        check_feature("benchmark after reload", points[1],
                      {"CODE": "1102", "MARK": "bolt"}, "POINT", [(340, 300)])

    roads = features(gpkg, "TransportLine")
    if check("TransportLine holds the captured road", len(roads) == 1, len(roads)):
        check_feature("main road", roads[0], {"CODE": "4102", "LANES": "2", "SURFACE": "asphalt"}, "LINESTRING",
                      [(100, 380), (250, 330), (420, 350)])

    buildings = features(gpkg, "BuildingArea")
    if check("BuildingArea holds its samples and the captured house", len(buildings) == 7, len(buildings)):
        check_feature("residential building", buildings[-1],
                      {"CODE": "3101", "FLOORS": "2", "USE": "residential"}, "POLYGON",
                      [(650, 290), (720, 290), (720, 350), (650, 350), (650, 290)])

    for layer in UNTOUCHED:
        count = len(features(gpkg, layer))
        check(layer + " unchanged", count == SAMPLE_COUNTS.get(layer, 0), count)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
