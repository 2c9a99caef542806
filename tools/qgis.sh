#!/usr/bin/env bash
# Installs what is missing, builds the QGIS plug-in and opens QGIS with it and
# the sample project. QGIS runs in a profile of its own under build/ that
# enables the plug-in, finds it in the build tree (QGIS looks for C++ plug-ins
# in its own folder and in the folders of the setting
# plugins/searchPathsForPlugins) and holds the sample catalogue and style.
# Without a display QGIS runs under xvfb-run with a fresh profile, takes
# tools/qgis_tour.py and writes screenshots; the exit status tells whether the
# tour passed. Arguments go to QGIS.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTCSM_BUILD_QGIS=ON
cmake --build build -j"$(nproc)" --target vtsymbolicmappingplugin

plugins=$PWD/build/plugin/lib/qgis/plugins
share=$PWD/build/plugin/share/vtsymbolicmapping

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    work=$PWD/build/qgis-tour
    screenshots=$PWD/build/qgis-screenshots
    rm -rf "$work" "$screenshots"
    mkdir -p "$work/data"
    cp "$share/data/topographic.gpkg" "$share/data/topographic.qgz" "$work/data/"
    /usr/bin/python3 plugin/tools/qgis_profile.py "$work/profiles" tour --plugin-path "$plugins" \
        --samples "$share" --no-attribute-form >/dev/null
    # QGIS draws on the X server xvfb-run starts, never offscreen.
    unset QT_QPA_PLATFORM
    VTCSM_TOUR_DIR=$screenshots xvfb-run -a -s "-screen 0 1440x900x24" \
        qgis --profiles-path "$work/profiles" --profile tour --nologo --noversioncheck \
        --project "$work/data/topographic.qgz" --code tools/qgis_tour.py "$@" >"$work/qgis.log" 2>&1 || true
    cat "$screenshots/tour.txt"
    echo "screenshots and report written to $screenshots"
    grep -qx "RESULT PASS" "$screenshots/tour.txt"
    exit
fi

# Captures stay between runs: the project and its GeoPackage are copied once.
data=$PWD/build/qgis-data
if [[ ! -f "$data/topographic.qgz" ]]; then
    mkdir -p "$data"
    cp "$share/data/topographic.gpkg" "$share/data/topographic.qgz" "$data/"
fi
/usr/bin/python3 plugin/tools/qgis_profile.py build/qgis-profiles symbolicmapping --plugin-path "$plugins" \
    --samples "$share"
exec qgis --profiles-path "$PWD/build/qgis-profiles" --profile symbolicmapping --project "$data/topographic.qgz" "$@"
