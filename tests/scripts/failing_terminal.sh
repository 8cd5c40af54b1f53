#!/usr/bin/env bash
# Runs a test program with a terminal first on the search path that cannot open, as
# x-terminal-emulator does without a display, and the tests told to run their batches in it:
# every batch must still run (without a window) and end.
#
#   failing_terminal.sh TEST_PROGRAM [ARGUMENTS...]
set -euo pipefail
bin="$(mktemp -d)"
trap 'rm -rf "$bin"' EXIT
cat >"$bin/x-terminal-emulator" <<'SCRIPT'
#!/bin/sh
echo "x-terminal-emulator: Can't open display" >&2
exit 1
SCRIPT
chmod +x "$bin/x-terminal-emulator"
PATH="$bin:$PATH" ZARVIK_TEST_TERMINAL=x-terminal-emulator "$@"
