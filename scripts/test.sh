#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Runs every test: installs what is missing, then builds and runs the suite
# (unit, corpus and terminal-host tests) normally and with AddressSanitizer,
# UndefinedBehaviorSanitizer and leak checking; the same suite cross-built
# for arm64 and for armhf (with the plugin's Makefile build against VDR's
# armhf headers) and run under emulation; the end-to-end test in the real VDR
# host, and against a copy of that VDR under a prefix of its own; the fuzz
# targets; the Debian package; and the plugin and its package in a Debian 13
# system root. Each stage prints its time. Any failure stops it with a
# non-zero status. A stage that cannot run here says SKIP and passes; the
# last line names every stage that did.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=$(nproc)
STARTED=$SECONDS
SKIPPED=()
OUTPUT=$(mktemp -d /tmp/deverezu-test.XXXXXX)
trap 'rm -rf "$OUTPUT"' EXIT

# stage NAME COMMAND...: runs the command as one stage and prints its time.
# A stage whose standard output has a line starting with SKIP is counted as
# skipped.
stage() {
  local name=$1 start=$SECONDS; shift
  echo "=== $name"
  "$@" | tee "$OUTPUT/stage"
  if grep -q '^SKIP' "$OUTPUT/stage"; then
    SKIPPED+=("$name")
    echo "=== $name: skipped, $((SECONDS - start)) s"
  else
    echo "=== $name: $((SECONDS - start)) s"
  fi
}

run_suite() {  # build-dir, extra cmake args...
  local dir=$1; shift
  # Tests on: build/ may hold scripts/run-sample.sh's configuration without.
  cmake -S "$ROOT" -B "$dir" -DDEVEREZU_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" --timeout 300
}

sanitizer_suite() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    run_suite build-asan -DDEVEREZU_SANITIZE=ON
}

fuzz_targets() {
  cmake -S "$ROOT" -B build-fuzz -DDEVEREZU_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
  cmake --build build-fuzz -j "$JOBS" --target fuzz_targets
  ctest --test-dir build-fuzz -L fuzz --output-on-failure -j "$JOBS"
}

stage "installing what is missing" bash scripts/install-deps.sh
stage "normal build" run_suite build
stage "sanitizer build" sanitizer_suite
stage "arm64 cross build under emulation" bash tests/cross/run.sh arm64
stage "armhf cross build under emulation" bash tests/cross/run.sh armhf
stage "real VDR host" bash tests/vdr/run.sh
stage "real VDR host under a prefix of its own" bash tests/vdr/prefix.sh
stage "fuzz targets" fuzz_targets
# The Debian package: built, installed and purged in this system (as root).
stage "Debian package" bash tests/package/run.sh
stage "Debian 13 system root" bash tests/trixie/run.sh
if [ ${#SKIPPED[@]} -eq 0 ]; then
  echo "=== all tests passed in $((SECONDS - STARTED)) s"
else
  list=$(printf '%s, ' "${SKIPPED[@]}")
  echo "=== every stage that ran passed in $((SECONDS - STARTED)) s; skipped: ${list%, }"
fi
