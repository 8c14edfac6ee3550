#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Installs the Debian 12 packages the build, the tests and the terminal host
# need, when they are missing. Runs apt-get as root (or through sudo).
set -euo pipefail

PACKAGES=(
  g++ make cmake pkg-config gettext
  libcurl4-openssl-dev libexpat1-dev libncurses-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev libbenchmark-dev
  clang libclang-rt-14-dev valgrind
  vdr vdr-dev vdr-plugin-svdrposd
  debhelper dpkg-dev gettext lintian dpkg-repack
  curl python3
)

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
