#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Instruction counts per input under callgrind: three calls of ours
# (DownloadAndParse) and of the baseline.
# Builds the bench first, as bench/run.sh does.
#
#   bash bench/callgrind.sh [--kernel NAME] [INPUT...]     default: all eight inputs
#
# --kernel as the program's (bench/README.md): the portable kernel's counts
# come from its twin program, which callgrind then runs itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target deverezu_bench >/dev/null
program=("$build/deverezu_bench")
if [ "${1:-}" = --kernel ] && [ $# -ge 2 ]; then
  if [ "$2" = portable ]; then program=("$build/deverezu_bench_portable"); else program+=(--kernel "$2"); fi
  shift 2
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

count() {  # collect pattern, profile option, input
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect="$1" \
    "${program[@]}" "$2" "$3" >/dev/null 2>"$out/log" || { grep -v "^==" "$out/log" >&2; exit 1; }
  awk '/^summary:/ { print $2; exit }' "$out/cg"
}

printf '%-11s %14s %14s %6s\n' input ours baseline ours/b
[ $# -gt 0 ] || set -- typical max tiny-items deep entities real gbk latin1
for i in "$@"; do
  ours=$(count 'cParser::DownloadAndParse*' --profile "$i")
  base=$(count 'bench::Baseline*' --profile-base "$i")
  awk -v i="$i" -v o="$ours" -v b="$base" \
    'BEGIN { printf "%-11s %14d %14d %6.2f\n", i, o, b, o / b }'
done
