#!/usr/bin/env bash
# QGIS started in another language shows the panel and the plug-in's menu
# entries in it: every text of the dock and of the entries differs from the
# English one. Usage: qgis_language.sh PLUGIN_DIR WORK LANG
set -euo pipefail
plugins=$1 work=$2 lang=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
/usr/bin/python3 "$here/../tools/qgis_profile.py" "$work/profiles" probe --plugin-path "$plugins" >/dev/null
unset QT_QPA_PLATFORM
export VT_PROBE_OUT="$work/texts.txt"
timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" \
    qgis --profiles-path "$work/profiles" --profile probe --nologo --noversioncheck --lang "$lang" \
    --code "$here/qgis_language_probe.py" >"$work/qgis.log" 2>&1
cat "$VT_PROBE_OUT"
grep -qx "language=$lang" "$VT_PROBE_OUT"
grep -q "^title=" "$VT_PROBE_OUT" || { echo "no panel in QGIS"; exit 1; }
grep -q "^menu=" "$VT_PROBE_OUT" || { echo "no menu entry in QGIS"; exit 1; }
for english in "title=Symbolic mapping" "button=Template" "placeholder=Please enter keywords" \
               "menu=Symbolic Mapping Panel" "settings=Settings…" "pluginmenu=&Symbolic mapping"; do
    if grep -qx "$english" "$VT_PROBE_OUT"; then
        echo "left in English: $english"
        exit 1
    fi
done
