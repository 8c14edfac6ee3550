#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# A foreign architecture under emulation: cross-builds the CMake build (the
# plugin, termhost and the unit tests) for arm64 or armhf with Debian's
# cross compiler and that architecture's libraries of multiarch, then runs
# the unit suite and the terminal host's end-to-end tests under qemu-user.
# Every foreign program is started through the emulator
# (cmake/<triplet>.cmake), never through the kernel's binfmt registration.
# Neither has SSE2: here the fast text path runs on the NEON block
# classifiers (arm64) or the portable ones (armhf), which the equivalence
# tests hold against their scalar twins and the reference path. For
# armhf, a 32-bit system, it also builds the plugin with the Makefile
# against Debian's vdr-dev:armhf, as a VDR user on such a box does.
#
#   tests/cross/run.sh [arm64|armhf]   build in build-ARCH/ (CROSS_BUILD= another)
#
# Without root (or sudo) and without the packages it says SKIP and exits 0,
# except under CI (CI=true), where it fails.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
ARCH=${1:-arm64}
case $ARCH in
  arm64) TRIPLET=aarch64-linux-gnu; QEMU=qemu-aarch64; LOADER=/lib/ld-linux-aarch64.so.1; MACHINE=AArch64 ;;
  armhf) TRIPLET=arm-linux-gnueabihf; QEMU=qemu-arm; LOADER=/lib/ld-linux-armhf.so.3; MACHINE=ARM ;;
  *) echo "usage: $0 [arm64|armhf]" >&2; exit 2 ;;
esac
BUILD=${CROSS_BUILD:-$ROOT/build-$ARCH}
JOBS=${JOBS:-$(nproc)}
echo "=== $ARCH cross build, tests under qemu-user"

skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL $1; under CI this stage must run"
    exit 1
  fi
  echo "SKIP $1"
  exit 0
}

LIBS=/usr/lib/$TRIPLET
have_all() {
  command -v "$TRIPLET-g++" >/dev/null && command -v "$QEMU" >/dev/null &&
    [ -e "$LOADER" ] && [ -e "$LIBS/libgmock.a" ] &&
    [ -e "$LIBS/pkgconfig/libcurl.pc" ] && [ -e "$LIBS/pkgconfig/expat.pc" ] &&
    [ -e "$LIBS/libncursesw.so" ] && { [ "$ARCH" != armhf ] || [ -e "$LIBS/pkgconfig/vdr.pc" ]; }
}
if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
  bash "$ROOT/scripts/install-deps.sh" "$ARCH"
elif ! have_all; then
  skip "the $ARCH cross compiler, qemu-user or $ARCH libraries are missing, and installing them (scripts/install-deps.sh $ARCH) needs root"
fi

# machine FILE: the ELF machine FILE is built for.
machine() { LC_ALL=C readelf -h "$1" | sed -n 's/^ *Machine: *//p'; }

if [ "$ARCH" = armhf ]; then
  # The plugin as a VDR user builds it, with the Makefile against VDR's
  # armhf vdr.pc and headers; a copy of the sources, free of warnings.
  echo "--- plugin: make against vdr-dev:armhf"
  src=$(mktemp -d /tmp/deverezu-armhf.XXXXXX)
  trap 'rm -rf "$src"' EXIT
  . "$ROOT/tests/vdr/sources.sh"
  copy_plugin_sources "$ROOT" "$src"
  if ! PKG_CONFIG_LIBDIR=$LIBS/pkgconfig:/usr/share/pkgconfig PKG_CONFIG_PATH= \
       make -C "$src" -j"$JOBS" CXX="$TRIPLET-g++" >"$src/make.log" 2>&1; then
    cat "$src/make.log"; echo "FAIL make against vdr-dev:armhf"; exit 1
  fi
  if grep -E 'warning:|error:' "$src/make.log"; then
    echo "FAIL the armhf plugin build is not free of warnings"; exit 1
  fi
  lib=$(ls "$src"/libvdr-deverezu.so.*.*)
  [ "$(machine "$lib")" = "$MACHINE" ] || { echo "FAIL $lib is built for '$(machine "$lib")', not $MACHINE"; exit 1; }
  echo "ok   $(basename "$lib"): $MACHINE, free of warnings"
fi

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$TRIPLET.cmake" \
  -DDEVEREZU_TESTS=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"

# What was built is the foreign architecture's code, not the host's.
for f in "$BUILD/termhost" "$BUILD/libvdr-deverezu.so."* "$BUILD/deverezu_tests" "$BUILD/deverezu_menus_tests"; do
  if [ "$(machine "$f")" != "$MACHINE" ]; then
    echo "FAIL $f is built for '$(machine "$f")', not $MACHINE"
    exit 1
  fi
done

# bench_smoke runs on the benchmark's small inputs here (bench/CMakeLists.txt).
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300
