#!/usr/bin/env bash
# Builds Zarvik with warnings as errors and runs every test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# No two files that share a batch of the build define the same file-local name.
python3 "$here/scripts/check_unity_names.py"
bash "$here/scripts/build.sh" -DZARVIK_WERROR=ON
# No include may go against the floors of the code (see DESIGN.md).
python3 "$here/scripts/check_includes.py"
# Each piece of state has one writer, its owner (see DESIGN.md).
python3 "$here/scripts/check_state_writes.py"
build="${ZARVIK_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ctest --test-dir "$build" --output-on-failure -j "$(bash "$here/scripts/jobs.sh")" --timeout 300
