#!/usr/bin/env bash
# Makes docs/main-window.png, the README's picture of the main window: the program itself,
# started under Xvfb with the example settings file beside this script, in a copy of the demo
# folder (drive D:, where the example's left side starts), with the home drive H: on the
# copy's Documents (the right side). Run it again after a change to what the main window shows.
#   bash docs/screenshot/make-screenshot.sh [OUTPUT.png]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$(realpath -m "${1:-$root/docs/main-window.png}")"
build="${ZARVIK_BUILD_DIR:-$root/build}"
ZARVIK_TARGETS=zarvik bash "$root/scripts/build.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
cp -r "$here/demo" "$work/D"
cp "$here/Zarvik.cfg" "$here/archivers.txt" "$work/"
# Fixed times, so that the picture only changes when the program does.
find "$work/D" -exec touch -h -d '2024-05-17 09:30' {} +
(cd "$work/D" && zip -qrX backup.zip Documents && tar -cf music.tar Music)
touch -d '2024-05-17 09:30' "$work/D/backup.zip" "$work/D/music.tar"

# The settings file sizes the main window to 960 x 640 pixels (twips / 15); the program
# centres it on a larger black screen, and trimming the black leaves the window.
export ZARVIK_DRIVES="C=/;D=$work/D;H=$work/D/Documents" ZARVIK_REGISTRY="$work/registry.txt" TMPDIR="$work/tmp"
cd "$work/D"
xvfb-run -a -s "-screen 0 1100x760x24" bash -c '
  "$1" "$2" >"$4/program.log" 2>&1 & pid=$!
  sleep 6
  import -window root -trim +repage "$3"
  kill "$pid"; wait "$pid" 2>/dev/null || true
' shot "$build/zarvik" "$work/Zarvik.cfg" "$out" "$work"
echo "wrote $out"
