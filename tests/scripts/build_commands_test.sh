#!/usr/bin/env bash
# The README's commands, run with stand-ins for CMake, CTest, Python, setpriv and the program
# that write down how they were called: the run command builds the program alone and starts it
# with its arguments; the test command turns warnings into errors also in a build folder the
# run command configured, builds everything, and as root runs the tests once more as a user.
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
if [ "$tool" = ctest ]; then echo "HOME=\$HOME TMPDIR=\$TMPDIR" >>"$log"; exit \${CTEST_EXIT:-0}; fi
exit 0
STUB
  chmod +x "$work/bin/$tool"
done
# setpriv writes down how it was called and runs the command without changing the user; the
# CTest it starts ends with SECOND_CTEST_EXIT.
cat >"$work/bin/setpriv" <<STUB
#!/bin/sh
echo "setpriv \$*" >>"$log"
while [ "\${1#--}" != "\$1" ]; do shift; done
CTEST_EXIT=\${SECOND_CTEST_EXIT:-0} exec "\$@"
STUB
chmod +x "$work/bin/setpriv"
# An id that tells an ordinary user's number, for the run that is not root's.
mkdir -p "$work/user"
printf '#!/bin/sh\n[ "$1" = -u ] && echo 1000 && exit 0\nexec /usr/bin/id "$@"\n' >"$work/user/id"
chmod +x "$work/user/id"
build="$work/build"
mkdir -p "$build"
touch "$build/CTestTestfile.cmake"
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

# Root runs the tests twice, the second time as the user nobody with a home and a temporary
# folder of its own and CTest's logs outside the build; the command fails when either run fails,
# and says which. An ordinary user runs them once.
# Runs the test command as root, its two CTest runs ending with $1 and $2; $status its end.
as_root_then_nobody() {
  : >"$log"
  status=0
  CTEST_EXIT=$1 SECOND_CTEST_EXIT=$2 bash "$source_dir/scripts/test.sh" >"$work/out" 2>&1 || status=$?
  [ "$(grep -c '^ctest ' "$log")" = 2 ] || fail "root runs the tests twice"
  grep -q '^setpriv --reuid=65534 --regid=65534 --clear-groups ' "$log" || fail "the second run is the user nobody's"
  grep '^ctest ' "$log" | head -1 | grep -q -- "--test-dir $build .*--timeout 300" || fail "the first run is the build's"
  grep '^ctest ' "$log" | tail -1 | grep -- '--timeout 300' | grep -q -v -- "--test-dir $build " ||
    fail "the second run keeps the time limit and writes its logs outside the build"
  local folders
  folders=$(tail -1 "$log")
  [[ "$folders" =~ ^HOME=(/[^ ]+)\ TMPDIR=(/[^ ]+)$ && "${BASH_REMATCH[1]}" != "$HOME" &&
     "${BASH_REMATCH[2]}" != "${TMPDIR:-}" ]] || fail "the second run has a home and a temporary folder of its own"
}
if [ "$(id -u)" -eq 0 ]; then
  as_root_then_nobody 0 0
  [ "$status" = 0 ] || fail "both runs passing pass"
  grep -q FAILED "$work/out" && fail "nothing is said to have failed when both pass"
  as_root_then_nobody 8 0
  [ "$status" != 0 ] || fail "the first run failing fails"
  grep -q '^FAILED: the tests as root$' "$work/out" || fail "the run as root is named as failed"
  as_root_then_nobody 0 8
  [ "$status" != 0 ] || fail "the second run failing fails"
  grep -q '^FAILED: the tests as the user nobody' "$work/out" || fail "the run as nobody is named as failed"
  grep -q '^FAILED: the tests as root$' "$work/out" && fail "the run as root is not named when it passed"
fi
: >"$log"
PATH="$work/user:$PATH" bash "$source_dir/scripts/test.sh"
[ "$(grep -c '^ctest ' "$log")" = 1 ] || fail "an ordinary user runs the tests once"
grep -q '^setpriv ' "$log" && fail "an ordinary user changes no user"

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
