#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, the core under AddressSanitizer and
# UndefinedBehaviorSanitizer, into build-fuzz/ (or $ZARVIK_FUZZ_DIR), and runs each for the
# given number of seconds (default 180), or only the targets named after it:
#
#   bash scripts/fuzz.sh 600 settings language tar
#
# The archive readers' targets are in fuzz/readers/, each named after its reader's file in
# src/archives/readers/ (tar, cab, installshield_z, libarchive, lister_programs).
#
# Each target starts from its seeds in fuzz/corpus/<name>/ and keeps what it finds in
# build-fuzz/corpus/<name>/; a crashing input lands in build-fuzz/artifacts/<name>/ and the
# run goes on with the next target. The exit status is 1 when any target failed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-180}"
shift || true
# clang and its libFuzzer runtime, for this build only.
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build="${ZARVIK_FUZZ_DIR:-$here/build-fuzz}"
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ ZARVIK_BUILD_DIR="$build" bash "$here/scripts/build.sh" -DZARVIK_BUILD_GUI=OFF \
    -DZARVIK_BUILD_BENCH=OFF -DBUILD_TESTING=OFF -DZARVIK_BUILD_FUZZ=ON -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/fuzz/*_fuzz.cpp "$here"/fuzz/readers/*_fuzz.cpp; do targets+=("$(basename "$f" _fuzz.cpp)"); done
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for name in "${targets[@]}"; do
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  seeds=()
  [ -d "$here/fuzz/corpus/$name" ] && seeds=("$here/fuzz/corpus/$name")
  dict=()
  [ -f "$here/fuzz/$name.dict" ] && dict=("-dict=$here/fuzz/$name.dict")
  # A target's own flags (fuzz/<name>.options) come last: they override the ones above.
  own=()
  [ -f "$here/fuzz/$name.options" ] && read -r -a own <"$here/fuzz/$name.options"
  echo "== $name: $seconds s"
  if ! "$build/fuzz/${name}_fuzz" "${dict[@]}" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
      -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/" ${own[@]+"${own[@]}"} "$corpus" "${seeds[@]}" \
      >"$build/$name.log" 2>&1; then
    failed+=("$name")
    echo "   FAILED: see $build/$name.log and $artifacts/"
  fi
  grep -E "^stat::(number_of_executed_units|new_units_added)" "$build/$name.log" | sed 's/^/   /' || true
done
[ ${#failed[@]} -eq 0 ] || { echo "failed: ${failed[*]}"; exit 1; }
