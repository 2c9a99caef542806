#!/usr/bin/env bash
# A new operator's profile with nothing but an administrator's global
# settings file: QGIS docks the panel with the team's templates, opens the
# default template and copies no sample. Usage:
#   qgis_preset.sh WORK [PLUGIN_DIR]
# Without PLUGIN_DIR QGIS finds the plug-in in its own folder (the package
# installed); with it, the preset adds that folder to QGIS's plug-in paths.
set -euo pipefail
work=$1 plugins=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
sample=$here/../../demo/sample/template/symbolicmapping/Topographic.xml
rm -rf "$work"
mkdir -p "$work/team" "$work/profiles"

# The team's own "Topographic" (the sample's name), the default, after
# "Roads" in name order.
cp "$sample" "$work/team/topographic.xml"
cat >"$work/team/roads.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<template name="Roads" symbolDb="Topographic">
    <feature code="3000" name="Roads" type="0" datasetName="" renderField="">
        <fields/>
        <feature code="3101" name="Main road" type="3" datasetName="Road" renderField="CODE">
            <fields>
                <field fieldName="CODE" fieldAliasName="Code" value="3101" fieldType="4"/>
            </fields>
        </feature>
    </feature>
</template>
XML

{
    echo "[Plugins]"
    echo "libvtsymbolicmappingplugin=true"
    if [[ -n "$plugins" ]]; then
        echo "[plugins]"
        echo "searchPathsForPlugins=$plugins"
    fi
    echo "[symbolicmapping]"
    echo "catalogues\\size=1"
    echo "catalogues\\1\\kind=folder"
    echo "catalogues\\1\\location=$work/team"
    echo "defaultTemplate=Topographic"
    echo "copySamples=false"
} >"$work/qgis_global_settings.ini"

unset QT_QPA_PLATFORM
export VT_PROBE_OUT="$work/probe.txt"
timeout 150 xvfb-run -a -s "-screen 0 1280x800x24" \
    qgis --globalsettingsfile "$work/qgis_global_settings.ini" --profiles-path "$work/profiles" --profile operator \
    --nologo --noversioncheck --code "$here/qgis_preset_probe.py" >"$work/qgis.log" 2>&1 || true
[[ -f "$VT_PROBE_OUT" ]] || { echo "QGIS wrote no probe; its log:"; cat "$work/qgis.log"; exit 1; }
cat "$VT_PROBE_OUT"
fail() { echo "FAIL: $*"; exit 1; }
grep -qx "panel=docked" "$VT_PROBE_OUT" || fail "the panel is not docked"
grep -qx "entry=Roads" "$VT_PROBE_OUT" || fail "the team's Roads is not listed"
grep -qx "entry=Topographic" "$VT_PROBE_OUT" || fail "the team's Topographic is not listed under its name"
[[ $(grep -c "^entry=" "$VT_PROBE_OUT") == 2 ]] || fail "other templates than the team's are listed"
grep -qx "checked=Topographic" "$VT_PROBE_OUT" || fail "the default template is not the open one"
grep -qx "class=1000\[Control points\]" "$VT_PROBE_OUT" || fail "the tree does not show the default template"
grep -qx "own templates=" "$VT_PROBE_OUT" || fail "a sample template was copied"
grep -qx "own styles=" "$VT_PROBE_OUT" || fail "a sample style was copied"
grep -qx "options page=$work/team" "$VT_PROBE_OUT" || fail "no Options page showing the preset"
echo "PASS"
