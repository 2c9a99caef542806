#!/usr/bin/env bash
# Installs the package with apt-get as an administrator would, has QGIS load
# the plug-in from its own folder in a new profile with the preset file only,
# removes the package again and checks that the machine is as it was: the same
# packages, none of the package's files. Runs as root, alone (CTest RUN_SERIAL).
# Usage: deb_install.sh PACKAGE_DIR WORK
set -euo pipefail
dir=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
deb=$(ls "$dir"/vtsymbolicmapping_*_amd64.deb)
fail() { echo "FAIL: $*"; exit 1; }
[[ $(id -u) == 0 ]] || fail "apt-get install needs root"
if dpkg-query -W -f='${Status}' vtsymbolicmapping 2>/dev/null | grep -q "installed"; then
    fail "vtsymbolicmapping is installed already; this test would not leave it as it found it"
fi
rm -rf "$work"
mkdir -p "$work"
packages() { dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort; }
packages >"$work/before.txt"
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$')

apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@"; }
installed=0
cleanup() {
    if ((installed)); then
        apt remove vtsymbolicmapping >/dev/null || true
    fi
}
trap cleanup EXIT

apt install --no-install-recommends "$(realpath "$deb")" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get install"; }
installed=1
for file in $files; do
    [[ -e $file ]] || fail "$file not installed"
done
bash "$here/qgis_preset.sh" "$work/qgis" || fail "QGIS with the installed plug-in and the preset"

apt remove vtsymbolicmapping >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "apt-get remove"; }
installed=0
left=()
for file in $files /usr/lib/x86_64-linux-gnu/vtsymbolicmapping /usr/share/vtsymbolicmapping /usr/share/doc/vtsymbolicmapping; do
    [[ -e $file ]] && left+=("$file")
done
((${#left[@]} == 0)) || fail "left behind: ${left[*]}"
packages >"$work/after.txt"
# What apt-get pulled in for the package goes with it.
pulled=$(comm -13 <(cut -d' ' -f1 "$work/before.txt") <(cut -d' ' -f1 "$work/after.txt"))
if [[ -n $pulled ]]; then
    apt purge $pulled >>"$work/remove.log" 2>&1 || fail "apt-get purge $pulled"
    packages >"$work/after.txt"
fi
diff -u "$work/before.txt" "$work/after.txt" || fail "the installed packages changed"
echo "PASS"
