#!/usr/bin/env bash
# The README's commands, run with stand-ins for CMake, CTest, Python and the program that
# write down how they were called: the run command builds the program alone and starts it
# with its arguments; the test command turns warnings into errors also in a build folder the
# run command configured, and builds everything.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
log="$work/calls.log"
for tool in cmake ctest python3; do
  cat >"$work/bin/$tool" <<STUB
#!/bin/sh
echo "$tool \$*" >>"$log"
if [ "$tool" = cmake ] && [ "\$1" = -S ]; then touch "\$4/CMakeCache.txt"; fi
exit 0
STUB
  chmod +x "$work/bin/$tool"
done
build="$work/build"
mkdir -p "$build"
printf '#!/bin/sh\necho "zarvik $*" >>"%s"\n' "$log" >"$build/zarvik"
chmod +x "$build/zarvik"
fail() { echo "FAILED: $*"; echo "--- calls:"; cat "$log"; exit 1; }

export PATH="$work/bin:$PATH" ZARVIK_BUILD_DIR="$build" QT_QPA_PLATFORM=offscreen
bash "$source_dir/scripts/run.sh" /somewhere/my.cfg
grep -q '^cmake -S .* -B ' "$log" || fail "the run command configures a fresh build folder"
grep '^cmake --build' "$log" | grep -q -- '--target zarvik' || fail "the run command builds the program alone"
grep -q '^zarvik /somewhere/my.cfg$' "$log" || fail "the run command starts the program with its arguments"

: >"$log"
bash "$source_dir/scripts/test.sh"
grep '^cmake -S' "$log" | grep -q -- '-DZARVIK_WERROR=ON' ||
  fail "the test command sets warnings as errors in a build folder configured before"
grep '^cmake --build' "$log" | grep -q -- '--target' && fail "the test command builds every target"
grep -q '^ctest ' "$log" || fail "the test command runs the tests"
grep -q '^python3 .*/scripts/check_unity_names.py' "$log" || fail "the test command checks the names of the batches"
echo "build commands: all checks passed"
