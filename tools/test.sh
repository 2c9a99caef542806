#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: once in
# a normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
# QGIS's own libraries are not built for the sanitizers, so the QGIS host, the
# plug-in and their tests run in the normal build only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTCSM_BUILD_DEMO=ON -DVTCSM_BUILD_TESTS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVTCSM_SANITIZE=ON -DVTCSM_BUILD_BENCH=OFF -DVTCSM_BUILD_QGIS=OFF -DVTCSM_BUILD_DEMO=ON -DVTCSM_BUILD_TESTS=ON
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
