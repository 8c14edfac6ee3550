#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Runs every test: installs what is missing, then builds and runs the suite
# twice, normally and with AddressSanitizer, UndefinedBehaviorSanitizer and
# leak checking, then the end-to-end test in the real VDR host, the fuzz
# targets and the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=$(nproc)

bash scripts/install-deps.sh

run_suite() {  # build-dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 300) | tee "$dir/ctest.out"
  # ctest's summary: "100% tests passed, 0 tests failed out of N"
  local n skipped
  n=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$dir/ctest.out" | tail -1)
  skipped=$(grep -c '(Skipped)' "$dir/ctest.out" || true)
  PASSED=$((PASSED + ${n:-0} - skipped))
  SKIPPED=$((SKIPPED + skipped))
}
PASSED=0
SKIPPED=0

echo "=== normal build"
run_suite build
echo "=== sanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  run_suite build-asan -DDEVEREZU_SANITIZE=ON

for extra in tests/vdr/run.sh tests/fuzz/run.sh; do
  if [ -f "$extra" ]; then
    echo "=== $extra"
    bash "$extra"
  fi
done
# The Debian package: built, installed and purged in this system (as root).
echo "=== tests/package/run.sh"
bash tests/package/run.sh
echo "=== all tests passed"
echo "ctest: $PASSED passed, 0 failed, $SKIPPED skipped"
