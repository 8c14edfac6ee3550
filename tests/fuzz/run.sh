#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Builds the libFuzzer targets with clang (AddressSanitizer, UBSan, leak
# checking), replays the kept regression inputs, then fuzzes each target for
# a bounded time, seeded from the shared RSS corpus. Any crash, sanitizer
# report, leak or time-out fails the run.
#
#   FUZZ_SECONDS   time per target (default 60)
#   FUZZ_TARGETS   targets to run (default: all tests/fuzz/fuzz_*.cpp)
#   FUZZ_BUILD     build directory (default build-fuzz)
#   DEVEREZU_CORPUS  the corpus (default ../shared/corpus beside the repository)
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
SECONDS_PER_TARGET=${FUZZ_SECONDS:-60}
BUILD=${FUZZ_BUILD:-$ROOT/build-fuzz}
CORPUS=${DEVEREZU_CORPUS:-$ROOT/../shared/corpus}
JOBS=$(nproc)
CXX=${FUZZ_CXX:-clang++}

SAN="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
CXXFLAGS="-std=c++17 -g -O1 -Wall -Wextra -Werror $SAN -I$ROOT -I$ROOT/host/own $(pkg-config --cflags libcurl expat)"
LIBS="$(pkg-config --libs libcurl expat) -lpthread"

mkdir -p "$BUILD/obj"
# The code under fuzzing: host layer, text cleaning, feed reading, feed list.
SOURCES=$(ls host/own/*.cpp text/*.cpp feed/*.cpp feedlist/*.cpp 2>/dev/null)
echo "=== building fuzz targets in $BUILD"
printf '%s\n' $SOURCES | xargs -P "$JOBS" -I{} sh -c \
  'o="$0/obj/$(echo {} | tr / _).o"; [ "$o" -nt "{}" ] && [ -z "$(find "$1" -name "*.h" -newer "$o" | head -1)" ] || exec '"$CXX $CXXFLAGS"' -fsanitize=fuzzer-no-link -c "{}" -o "$o"' \
  "$BUILD" "$ROOT"
OBJS=$(for s in $SOURCES; do echo "$BUILD/obj/$(echo "$s" | tr / _).o"; done)

TARGETS=${FUZZ_TARGETS:-$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')}
for t in $TARGETS; do
  $CXX $CXXFLAGS -fsanitize=fuzzer "tests/fuzz/fuzz_$t.cpp" $OBJS $LIBS -o "$BUILD/fuzz_$t"
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export TMPDIR=${TMPDIR:-/tmp}

seeds_for() {  # target: seed directories
  case $1 in
    parser|text) [ -d "$CORPUS" ] && echo "$CORPUS" ;;
  esac
  [ -d "$ROOT/tests/fuzz/seeds/$1" ] && echo "$ROOT/tests/fuzz/seeds/$1"
  return 0
}

max_len_for() {
  case $1 in
    parser) echo 262144 ;;
    text) echo 40000 ;;
    *) echo 4096 ;;
  esac
}

fail=0
for t in $TARGETS; do
  reg="$ROOT/tests/fuzz/regressions/$t"
  if [ -d "$reg" ] && [ -n "$(ls -A "$reg")" ]; then
    echo "=== $t: replaying $(ls "$reg" | wc -l) regression inputs"
    if ! "$BUILD/fuzz_$t" -timeout=20 "$reg"/* >"$BUILD/$t-regressions.log" 2>&1; then
      tail -50 "$BUILD/$t-regressions.log"
      echo "FAIL: $t regression inputs"
      fail=1
      continue
    fi
  fi
  work="$BUILD/corpus-$t"
  mkdir -p "$work" "$BUILD/artifacts"
  [ -d "$CORPUS" ] || echo "note: corpus $CORPUS absent, fuzzing $t without its seeds"
  echo "=== $t: fuzzing for ${SECONDS_PER_TARGET}s"
  # shellcheck disable=SC2046
  if ! "$BUILD/fuzz_$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -rss_limit_mb=2560 \
      -max_len="$(max_len_for "$t")" -print_final_stats=1 \
      -artifact_prefix="$BUILD/artifacts/$t-" "$work" $(seeds_for "$t") >"$BUILD/$t.log" 2>&1; then
    tail -60 "$BUILD/$t.log"
    echo "FAIL: $t; the input is in $BUILD/artifacts/ (keep it under tests/fuzz/regressions/$t/)"
    fail=1
  else
    echo "$t: $(grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$BUILD/$t.log" | tr '\n' ' ')"

  fi
done
exit $fail
