#!/usr/bin/env bash
# Builds the Debian package from the build tree and inspects it: its files,
# its control fields and lintian's verdict. Usage:
#   deb_contents.sh BUILD_DIR OUT_DIR QGIS_VERSION
# Leaves the package in OUT_DIR for deb_install.sh.
set -euo pipefail
build=$1 out=$2 qgis_version=$3
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
debs=("$out"/vtsymbolicmapping_*_amd64.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "FAIL: no single vtsymbolicmapping_<version>_amd64.deb in $out"; ls "$out"; exit 1; }
deb=${debs[0]}
echo "package: $deb"
fail() { echo "FAIL: $*"; exit 1; }

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$out/files.txt"
for file in /usr/lib/qgis/plugins/libvtsymbolicmappingplugin.so \
            /usr/lib/x86_64-linux-gnu/vtsymbolicmapping/libvtcontrolsymbolicmapping.so.1 \
            /usr/lib/x86_64-linux-gnu/vtsymbolicmapping/libvthostqgis.so \
            /usr/share/vtsymbolicmapping/template/Topographic.xml \
            /usr/share/vtsymbolicmapping/styles/Topographic.xml \
            /usr/share/vtsymbolicmapping/data/topographic.gpkg \
            /usr/share/vtsymbolicmapping/data/topographic.qgz \
            /usr/share/doc/vtsymbolicmapping/copyright \
            /usr/share/doc/vtsymbolicmapping/changelog.gz; do
    grep -qx "$file" "$out/files.txt" || fail "$file is not in the package"
done
# A runtime package: no headers, no CMake files, no development links.
if grep -E '^/usr/(include|local)/|/cmake/|/libvtcontrolsymbolicmapping\.so$' "$out/files.txt"; then
    fail "development files in the package"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == vtsymbolicmapping ]] || fail "Package: $(field Package)"
[[ $(field Architecture) == amd64 ]] || fail "Architecture: $(field Architecture)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ $(field Description | wc -l) -gt 3 ]] || fail "no extended Description"
# No maintainer scripts: the private libraries need no ldconfig.
! dpkg-deb -I "$deb" | grep -qE '(postinst|postrm|preinst|prerm)' || fail "maintainer scripts in the package"
depends=$(field Depends)
echo "Depends: $depends"
IFS=. read -r major minor patch <<<"$qgis_version"
for needed in "qgis (>= $qgis_version)" "qgis (<< $major.$minor.$((patch + 1)))" "libqgis-core$qgis_version" \
              "libqgis-gui$qgis_version" "libqt5widgets5" "libc6"; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed"
done

# The plug-in finds its private libraries relative to itself, wherever the
# package puts the tree.
dpkg-deb -x "$deb" "$out/root"
runpath=$(readelf -d "$out/root/usr/lib/qgis/plugins/libvtsymbolicmappingplugin.so" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
[[ $runpath == '$ORIGIN/../../x86_64-linux-gnu/vtsymbolicmapping' ]] || fail "the plug-in's RUNPATH is $runpath"
missing=$(cd "$out/root/usr/lib/qgis/plugins" && ldd ./libvtsymbolicmappingplugin.so | grep "not found" || true)
[[ -z $missing ]] || fail "libraries not found from the package's tree: $missing"

lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$out/lintian.txt"
echo "PASS"
