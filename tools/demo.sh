#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo host. Without a display
# the demo runs offscreen, takes its scripted tour and writes screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTCSM_BUILD_DEMO=ON -DVTCSM_BUILD_TESTS=ON
cmake --build build -j"$(nproc)" --target vtdemo
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    export QT_QPA_PLATFORM=offscreen
fi
exec build/demo/vtdemo "$@"
