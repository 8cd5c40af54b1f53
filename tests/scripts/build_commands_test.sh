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
# What the caller's shell asks of its own builds (a load limit for worktrees that share a
# machine, some targets) is no part of what the commands do by themselves.
unset ZARVIK_BUILD_LOAD_LIMIT ZARVIK_TARGETS ZARVIK_CGROUP_ROOT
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

# Jobs: as many as the cores the process may run on, never held back by the machine's load
# unless asked; a control group's CPU quota allows fewer.
if [ "$(nproc)" -ge 2 ]; then
  : >"$log"
  taskset -c 0,1 bash "$source_dir/scripts/test.sh"
  grep '^cmake --build' "$log" | grep -q -- '-j 2\( \|$\)' || fail "two cores of affinity build with two jobs"
  grep '^cmake --build' "$log" | grep -q -- ' -l ' && fail "the build is not held to the machine's load average"
  grep '^ctest ' "$log" | grep -q -- '-j 2 ' || fail "two cores of affinity run two tests at once"
fi
: >"$log"
ZARVIK_BUILD_LOAD_LIMIT=7 bash "$source_dir/scripts/run.sh"
grep '^cmake --build' "$log" | grep -q -- '-- -l 7$' || fail "a load limit asked for reaches the build tool"
mkdir -p "$work/cgroup"
echo "100000 100000" >"$work/cgroup/cpu.max"
: >"$log"
ZARVIK_CGROUP_ROOT="$work/cgroup" bash "$source_dir/scripts/run.sh"
grep '^cmake --build' "$log" | grep -q -- '-j 1 ' || fail "a quota of one core builds with one job"
echo "max 100000" >"$work/cgroup/cpu.max"
[ "$(ZARVIK_CGROUP_ROOT="$work/cgroup" bash "$source_dir/scripts/jobs.sh")" = "$(nproc)" ] ||
  fail "no quota leaves every core of the affinity"
echo "build commands: all checks passed"
