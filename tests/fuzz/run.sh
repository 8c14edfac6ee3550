#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Runs one libFuzzer target as CMake built it (-DDEVEREZU_FUZZ=ON; ctest -L
# fuzz calls this for each): replays the kept regression inputs, then fuzzes
# for a bounded time, seeded from the shared RSS corpus. Any crash,
# sanitizer report, leak, time-out or broken invariant fails the run.
#
#   run.sh NAME PROGRAM   e.g. run.sh text build-fuzz/fuzz_text
#   FUZZ_SECONDS     time per target (default 60)
#   DEVEREZU_CORPUS  the corpus (default ../shared/corpus beside the repository)
set -euo pipefail
NAME=$1
PROGRAM=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "$(dirname "$PROGRAM")" && pwd)
SECONDS_PER_TARGET=${FUZZ_SECONDS:-60}
CORPUS=${DEVEREZU_CORPUS:-$ROOT/../shared/corpus}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export TMPDIR=${TMPDIR:-/tmp}

seeds=()
case $NAME in
  parser|text|equivalence) [ -d "$CORPUS" ] && seeds+=("$CORPUS") ;;
esac
[ -d "$ROOT/tests/fuzz/seeds/$NAME" ] && seeds+=("$ROOT/tests/fuzz/seeds/$NAME")
case $NAME in
  parser) max_len=262144 ;;
  text|equivalence) max_len=40000 ;;
  *) max_len=4096 ;;
esac

reg="$ROOT/tests/fuzz/regressions/$NAME"
if [ -d "$reg" ] && [ -n "$(ls -A "$reg")" ]; then
  echo "=== $NAME: replaying $(ls "$reg" | wc -l) regression inputs"
  if ! "$PROGRAM" -timeout=20 "$reg"/* >"$BUILD/$NAME-regressions.log" 2>&1; then
    tail -50 "$BUILD/$NAME-regressions.log"
    echo "FAIL: $NAME regression inputs"
    exit 1
  fi
fi
work="$BUILD/corpus-$NAME"
mkdir -p "$work" "$BUILD/artifacts"
[ -d "$CORPUS" ] || echo "note: corpus $CORPUS absent, fuzzing $NAME without its seeds"
echo "=== $NAME: fuzzing for ${SECONDS_PER_TARGET}s"
if ! "$PROGRAM" -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -rss_limit_mb=2560 \
    -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$BUILD/artifacts/$NAME-" "$work" "${seeds[@]}" >"$BUILD/$NAME.log" 2>&1; then
  tail -60 "$BUILD/$NAME.log"
  echo "FAIL: $NAME; the input is in $BUILD/artifacts/ (keep it under tests/fuzz/regressions/$NAME/)"
  exit 1
fi
echo "$NAME: $(grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$BUILD/$NAME.log" | tr '\n' ' ')"
