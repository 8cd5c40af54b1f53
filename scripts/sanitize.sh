#!/usr/bin/env bash
# Builds Zarvik with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $ZARVIK_ASAN_DIR) and runs every test there; any report fails the run. Slower than the
# plain build, so CI leaves it out: run it after changes to readers and containers.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZARVIK_ASAN_DIR:-$here/build-asan}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
ZARVIK_BUILD_DIR="$build" bash "$here/scripts/build.sh" -DZARVIK_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Qt and fontconfig keep caches for the life of the process; their leaks are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/scripts/lsan.supp}"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900 "$@"
