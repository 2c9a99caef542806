#!/usr/bin/env bash
# Installs what is missing, builds the QGIS plug-in and makes its Debian
# package, build/package/vtsymbolicmapping_<version>_amd64.deb, checked by
# lintian. Install it with `apt-get install ./build/package/vtsymbolicmapping_*_amd64.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTCSM_BUILD_QGIS=ON
cmake --build build -j"$(nproc)" --target vtsymbolicmappingplugin vtsymbolicmapping_changelog
rm -f build/package/vtsymbolicmapping_*.deb
(cd build && cpack -G DEB)
deb=$(ls build/package/vtsymbolicmapping_*_amd64.deb)
lintian --fail-on error "$deb"
echo "$PWD/$deb"
