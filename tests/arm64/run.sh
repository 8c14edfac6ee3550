#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# arm64 under emulation: cross-builds the CMake build (the plugin, termhost
# and the unit tests) for arm64 with Debian's aarch64 cross compiler and the
# arm64 libraries of multiarch, then runs the unit suite and the terminal
# host's end-to-end tests under qemu-user. Every arm64 program is started
# through the emulator (cmake/aarch64-linux-gnu.cmake), never through the
# kernel's binfmt registration. arm64 has no SSE2: here the fast text path
# runs on the scalar block classifiers, against the reference path in the
# equivalence tests.
#
#   tests/arm64/run.sh            build in build-arm64/ (ARM64_BUILD= another)
#
# Without root (or sudo) and without the packages it says SKIP and exits 0,
# except under CI (CI=true), where it fails.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${ARM64_BUILD:-$ROOT/build-arm64}
JOBS=${JOBS:-$(nproc)}
echo "=== arm64 cross build, tests under qemu-user"

skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL $1; under CI this stage must run"
    exit 1
  fi
  echo "SKIP $1"
  exit 0
}

have_all() {
  command -v aarch64-linux-gnu-g++ >/dev/null && command -v qemu-aarch64 >/dev/null &&
    [ -e /lib/ld-linux-aarch64.so.1 ] && [ -e /usr/lib/aarch64-linux-gnu/libgmock.a ] &&
    [ -e /usr/lib/aarch64-linux-gnu/pkgconfig/libcurl.pc ] &&
    [ -e /usr/lib/aarch64-linux-gnu/pkgconfig/expat.pc ] &&
    [ -e /usr/lib/aarch64-linux-gnu/libncursesw.so ]
}
if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
  bash "$ROOT/scripts/install-deps.sh" arm64
elif ! have_all; then
  skip "the arm64 cross compiler, qemu-user or arm64 libraries are missing, and installing them (scripts/install-deps.sh arm64) needs root"
fi

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/aarch64-linux-gnu.cmake" \
  -DDEVEREZU_TESTS=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"

# What was built is arm64 code, not the host's.
for f in "$BUILD/termhost" "$BUILD/libvdr-deverezu.so."* "$BUILD/deverezu_tests" "$BUILD/deverezu_menus_tests"; do
  machine=$(LC_ALL=C readelf -h "$f" | sed -n 's/^ *Machine: *//p')
  if [ "$machine" != AArch64 ]; then
    echo "FAIL $f is built for '$machine', not AArch64"
    exit 1
  fi
done

# bench_smoke runs on the benchmark's small inputs here (bench/CMakeLists.txt).
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300
