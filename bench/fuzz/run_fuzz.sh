#!/bin/sh
# Builds the template reader fuzz target with libFuzzer and runs it for a
# bounded time: run_fuzz.sh [seconds] [extra libFuzzer options...]
# Work files go to $FUZZ_WORK (default: build-fuzz beside the sources).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-600}
[ $# -gt 0 ] && shift
work=${FUZZ_WORK:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++-14}
mkdir -p "$work/corpus" "$work/crashes"

"$cxx" -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer \
    -I"$root/templates" $(pkg-config --cflags Qt5Gui) \
    "$here/fuzz_templatexml.cpp" "$root/templates/VTTemplateXml.cpp" "$root/templates/VTXmlQuickCheck.cpp" \
    "$root/templates/VTSymbolicFeature.cpp" \
    $(pkg-config --libs Qt5Gui) -o "$work/fuzz_templatexml"

# Qt's own allocations at start-up are not ours to chase.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
cd "$work"
exec ./fuzz_templatexml -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -dict="$here/template.dict" -artifact_prefix="$work/crashes/" -print_final_stats=1 "$@" \
    corpus "$here/seeds"
