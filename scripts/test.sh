#!/usr/bin/env bash
# Builds Zarvik with warnings as errors and runs every test. As root it runs them a second time
# as an ordinary user (nobody, uid 65534) on the same build: root passes every permission check,
# so what only root may do would pass unseen.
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
jobs=$(bash "$here/scripts/jobs.sh")
ctest_args=(--output-on-failure -j "$jobs" --timeout 300)
if [ "$(id -u)" -ne 0 ]; then
  exec ctest --test-dir "$build" "${ctest_args[@]}"
fi

failed=()
echo "== The tests as root"
ctest --test-dir "$build" "${ctest_args[@]}" || failed+=("as root")

echo "== The tests as the user nobody (uid 65534)"
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
# A home and a temporary folder of its own, and a folder for CTest's logs: the build is root's,
# and CTest writes them beside the tests it runs, so this run takes the build's tests from there.
scratch=$(mktemp -d)
# A clone or a temporary folder below a folder closed to others (root's home is 0700) is
# reached through it: the folders above that nobody may not search are opened to search alone
# (not to read) for this run, and given their modes back at its end.
reopened=()
give_back() {
  local entry
  for entry in "${reopened[@]}"; do chmod "${entry%%:*}" "${entry#*:}"; done
  rm -rf "$scratch"
}
trap give_back EXIT
open_way() {
  local dir="" part
  local -a parts
  IFS=/ read -r -a parts <<<"${1#/}"
  for part in "${parts[@]}"; do
    dir="$dir/$part"
    [ -d "$dir" ] || break
    if ! "${nobody[@]}" test -x "$dir"; then
      reopened+=("$(stat -c %a "$dir"):$dir")
      chmod o+x "$dir"
    fi
  done
}
open_way "$here"; open_way "$build"; open_way "$(dirname "$scratch")"
mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/ctest/Testing/Temporary"
printf 'subdirs([==[%s]==])\n' "$build" >"$scratch/ctest/CTestTestfile.cmake"
# The first run's times of each test, so that the longest start first here too.
cp "$build/Testing/Temporary/CTestCostData.txt" "$scratch/ctest/Testing/Temporary/" 2>/dev/null || true
chown -R 65534:65534 "$scratch"
if ! "${nobody[@]}" test -r "$build/CTestTestfile.cmake" -a -r "$here/tests/CMakeLists.txt" -a -w "$scratch/tmp"; then
  echo "The user nobody cannot read the sources ($here) or the build ($build), or write in a" \
    "temporary folder ($scratch): make them readable by all (chmod -R a+rX)." >&2
  failed+=("as the user nobody (uid 65534)")
elif ! "${nobody[@]}" env HOME="$scratch/home" TMPDIR="$scratch/tmp" \
  ctest --test-dir "$scratch/ctest" "${ctest_args[@]}"; then
  failed+=("as the user nobody (uid 65534)")
fi

if [ ${#failed[@]} -gt 0 ]; then
  for run in "${failed[@]}"; do echo "FAILED: the tests $run" >&2; done
  exit 1
fi
