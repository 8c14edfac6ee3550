#!/bin/sh
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Builds the benchmark in Release in build-bench/ and runs it; extra arguments
# go to the benchmark (--budget SECONDS, --only NAME, --log-level N).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target deverezu_bench >/dev/null
exec "$build/deverezu_bench" "$@"
