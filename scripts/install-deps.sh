#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Installs the Debian 12 packages of a set, when they are missing. Runs
# apt-get as root (or through sudo).
#
#   install-deps.sh [build|all]
#
# build: what building the plugin and the terminal host with CMake needs
#        (scripts/run-sample.sh; configure with -DDEVEREZU_TESTS=OFF).
# all:   the default; build, plus what the tests, the real-VDR host, the
#        benchmark, the pictures and the Debian package need.
set -euo pipefail

BUILD=(
  g++ make cmake pkg-config gettext
  libcurl4-openssl-dev libexpat1-dev libncurses-dev
)
# The unit tests; the fuzz targets and the sanitizers' runtime (clang); the
# real VDR and its headers; the callgrind counts; the Debian package, its
# check and the saving of an installed one; the pictures (PNG, a faked
# clock, the fonts); the tests' drivers and loopback servers; the Debian 13
# system root (tests/trixie).
REST=(
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  vdr vdr-dev
  valgrind
  debhelper dpkg-dev lintian dpkg-repack
  libpng-dev libfaketime fonts-dejavu-core
  python3
  mmdebstrap eatmydata
)

case ${1:-all} in
  build) PACKAGES=("${BUILD[@]}") ;;
  all)   PACKAGES=("${BUILD[@]}" "${REST[@]}") ;;
  *) echo "usage: $0 [build|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
