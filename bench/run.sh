#!/bin/sh
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Builds the benchmark in Release in build-bench/ and runs it; extra arguments
# go to the benchmark (--budget SECONDS, --only NAME, --log-level N). A run
# without arguments ends with the real-VDR stage (bench/vdr/keytolist.sh)
# at VDR's log levels 2 and 3, and at level 2 with the feeds served by the
# in-process benchmark's server; "--only vdr" runs that stage alone.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target deverezu_bench >/dev/null
vdr_stage() {
  for level in 2 3; do bash "$root/bench/vdr/keytolist.sh" --log-level "$level"; done
  bash "$root/bench/vdr/keytolist.sh" --log-level 2 --server native
}
case " $* " in *" --only vdr "*) vdr_stage; exit ;; esac
"$build/deverezu_bench" "$@"
if [ $# -eq 0 ]; then vdr_stage; fi
