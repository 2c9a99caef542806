#!/usr/bin/env bash
# The plug-in inside QGIS, end to end: a fresh profile and a fresh copy of the
# sample project, QGIS under xvfb-run taking tools/qgis_tour.py, then the
# GeoPackage read back with GDAL and the panel library QGIS loaded compared
# with the demo's.
#
#   qgis_e2e.sh PLUGIN_DIR SHARE_DIR WORK_DIR TOUR PANEL_LIBRARY [DEMO]
set -euo pipefail
plugins=$1 share=$2 work=$3 tour=$4 panel_library=$5 demo=${6:-}
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work/data"
cp "$share/data/topographic.gpkg" "$share/data/topographic.qgz" "$work/data/"
# No sample copies here: the plug-in's first run has to put them in place.
/usr/bin/python3 "$here/../tools/qgis_profile.py" "$work/profiles" tour --plugin-path "$plugins" \
    --no-attribute-form >/dev/null

# QGIS draws on the X server xvfb-run starts, never offscreen.
unset QT_QPA_PLATFORM
export VTCSM_TOUR_DIR=$work/tour
status=0
timeout 240 xvfb-run -a -s "-screen 0 1440x900x24" \
    qgis --profiles-path "$work/profiles" --profile tour --nologo --noversioncheck \
    --project "$work/data/topographic.qgz" --code "$tour" >"$work/qgis.log" 2>&1 || status=$?

failed=0
cat "$work/tour/tour.txt" 2>/dev/null || echo "FAIL the tour wrote no report"
if [[ $status -ne 0 ]]; then
    echo "FAIL QGIS exited with status $status; its output:"
    tail -n 40 "$work/qgis.log"
    failed=1
fi
grep -qx "RESULT PASS" "$work/tour/tour.txt" 2>/dev/null || failed=1

/usr/bin/python3 "$here/check_geopackage.py" "$work/data/topographic.gpkg" || failed=1

# The plug-in runs the panel library the build made, the same file the demo runs.
loaded=$(cat "$work/tour/panel-library.txt" 2>/dev/null || true)
expected=$(realpath "$panel_library")
if [[ "$loaded" == "$expected" ]]; then
    echo "ok   QGIS loaded the panel library $expected"
else
    echo "FAIL QGIS loaded the panel library [$loaded], not $expected"
    failed=1
fi
if [[ -n "$demo" ]]; then
    demo_library=$(ldd "$demo" | awk '/libvtcontrolsymbolicmapping/ { print $3 }')
    if [[ -n "$demo_library" && "$(realpath "$demo_library")" == "$loaded" ]]; then
        echo "ok   the demo loads the same panel library"
    else
        echo "FAIL the demo loads [$demo_library], QGIS loaded [$loaded]"
        failed=1
    fi
fi
exit $failed
