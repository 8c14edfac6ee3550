#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Instruction counts per input under callgrind: three calls of ours
# (DownloadAndParse) and of the baseline.
# Builds the bench first, as bench/run.sh does.
#
#   bash bench/callgrind.sh [INPUT...]     default: all seven inputs
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target deverezu_bench >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

count() {  # program, collect pattern, profile option, input
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect="$2" \
    "$1" "$3" "$4" >/dev/null 2>"$out/log" || { cat "$out/log"; exit 1; }
  awk '/^summary:/ { print $2; exit }' "$out/cg"
}

printf '%-11s %14s %14s %6s\n' input ours baseline ours/b
[ $# -gt 0 ] || set -- typical max tiny-items deep entities real gbk
for i in "$@"; do
  ours=$(count "$build/deverezu_bench" 'cParser::DownloadAndParse*' --profile "$i")
  base=$(count "$build/deverezu_bench" 'bench::Baseline*' --profile-base "$i")
  awk -v i="$i" -v o="$ours" -v b="$base" \
    'BEGIN { printf "%-11s %14d %14d %6.2f\n", i, o, b, o / b }'
done
