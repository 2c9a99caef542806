#!/bin/sh
# Builds a fuzz target with libFuzzer and runs it for a bounded time:
# run_fuzz.sh [seconds] [extra libFuzzer options...]
# FUZZ_TARGET picks the target: templatexml (the template readers, the
# default) or stylelibrary (the check a style library passes before QGIS
# parses it). Work files go to $FUZZ_WORK (default: build-fuzz beside the
# sources).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-600}
[ $# -gt 0 ] && shift
target=${FUZZ_TARGET:-templatexml}
work=${FUZZ_WORK:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++-14}
templates="$root/templates"
case "$target" in
templatexml)
    corpus=corpus seeds="$here/seeds" dict="$here/template.dict" qt="Qt5Gui"
    sources="$templates/VTTemplateXml.cpp $templates/VTXmlQuickCheck.cpp $templates/VTSymbolicFeature.cpp
        $templates/VTRegularFile.cpp" ;;
stylelibrary)
    corpus=corpus-stylelibrary seeds="$here/seeds-style" dict="$here/style.dict" qt="Qt5Gui Qt5Xml"
    sources="$templates/VTStyleLibraryXml.cpp $templates/VTTemplateXml.cpp $templates/VTXmlQuickCheck.cpp
        $templates/VTSymbolicFeature.cpp $templates/VTRegularFile.cpp" ;;
*)
    echo "unknown FUZZ_TARGET $target" >&2
    exit 2 ;;
esac
mkdir -p "$work/$corpus" "$work/crashes"

# shellcheck disable=SC2086
"$cxx" -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer \
    -I"$templates" $(pkg-config --cflags $qt) \
    "$here/fuzz_$target.cpp" $sources \
    $(pkg-config --libs $qt) -o "$work/fuzz_$target"

# Qt's own allocations at start-up are not ours to chase.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
cd "$work"
exec "./fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -dict="$dict" -artifact_prefix="$work/crashes/" -print_final_stats=1 "$@" \
    "$corpus" "$seeds"
