#!/usr/bin/env bash
# Builds Zarvik and starts it. Without a display it runs under Xvfb.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The program alone: the tests and benchmarks are built by scripts/test.sh.
ZARVIK_TARGETS=zarvik bash "$here/scripts/build.sh"
build="${ZARVIK_BUILD_DIR:-$here/build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  exec xvfb-run -a "$build/zarvik" "$@"
fi
exec "$build/zarvik" "$@"
