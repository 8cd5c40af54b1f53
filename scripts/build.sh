#!/usr/bin/env bash
# Configures and builds Zarvik into build/ (or $ZARVIK_BUILD_DIR): every target, or only
# those named in $ZARVIK_TARGETS (blank-separated). CMake options given as arguments
# (-DNAME=VALUE) are set in the cache even when the build was configured before.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
build="${ZARVIK_BUILD_DIR:-$here/build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Cache hits across clones in other folders (CI builds a fresh clone).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
elif [ $# -gt 0 ]; then
  cmake -S "$here" -B "$build" "$@" >/dev/null
fi
targets=()
for t in ${ZARVIK_TARGETS:-}; do targets+=(--target "$t"); done
# As many jobs as the cores this process may run on, whatever the rest of the machine does.
# ZARVIK_BUILD_LOAD_LIMIT (a load average) holds new jobs back while the machine's load is
# above it: for several builds on one machine (worktrees) that should share its cores.
jobs=$(bash "$here/scripts/jobs.sh")
limit=()
if [ -n "${ZARVIK_BUILD_LOAD_LIMIT:-}" ]; then limit=(-- -l "$ZARVIK_BUILD_LOAD_LIMIT"); fi
cmake --build "$build" -j "$jobs" "${targets[@]}" "${limit[@]}"
