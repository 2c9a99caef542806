#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when
# any of them is missing. Run as root on Debian 12.
set -euo pipefail
# qttools5-dev(-tools): lupdate, lrelease and Qt5LinguistTools for the translations;
# fonts-wqy-microhei draws the Chinese ones; qttranslations5-l10n translates Qt's
# own dialogs in the demo.
packages=(cmake make g++ clang pkg-config qtbase5-dev qtbase5-dev-tools libqt5svg5-dev libshp-dev
          libbenchmark-dev fonts-dejavu-core xauth qttools5-dev qttools5-dev-tools fonts-wqy-microhei
          qttranslations5-l10n
          qgis libqgis-dev python3-qgis libgdal-dev
          qt5keychain-dev  # QGIS's qgsauthmanager.h includes it, yet libqgis-dev does not pull it in
          xvfb gdal-bin  # QGIS's tour runs under xvfb-run; ogrinfo reads back its GeoPackage
          postgresql-15 postgresql-15-postgis-3  # tools/pgcluster.sh: the tests' own throwaway clusters
          libqt5sql5-psql  # catalogues kept in PostgreSQL
          dpkg-dev lintian)  # tools/package.sh: cpack's dpkg-shlibdeps, and the package's check
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
