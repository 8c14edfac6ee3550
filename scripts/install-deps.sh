#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Installs the Debian 12 packages of a set, when they are missing, and
# generates the locales the real-VDR runs use. Runs apt-get, and for the
# locale changes /etc/locale.gen and runs locale-gen, as root (or through
# sudo): an install step, not a test.
#
#   install-deps.sh [build|arm64|armhf|all]
#
# build: what building the plugin and the terminal host with CMake needs
#        (scripts/run-sample.sh; configure with -DDEVEREZU_TESTS=OFF).
# arm64: the cross build for arm64 and its run under emulation
#        (tests/arm64/run.sh): Debian's aarch64 cross compiler, qemu-user,
#        and the arm64 libraries through multiarch. This set changes dpkg's
#        configuration: it adds arm64 as a foreign architecture
#        (dpkg --add-architecture arm64), so apt fetches arm64 lists from
#        the same Debian sources as the host's from then on.
# armhf: the same for 32-bit ARM (tests/cross/run.sh armhf), with VDR's
#        armhf headers (vdr-dev:armhf, beside the host's) for the plugin's
#        Makefile build; adds armhf to dpkg's architectures.
# all:   the default; build, arm64 and armhf, plus what the tests, the real-VDR
#        host, the benchmark, the pictures and the Debian package need, and
#        the locales the real VDR runs under in the tests
#        (tests/vdr/run-locale).
set -euo pipefail

BUILD=(
  g++ make cmake pkg-config gettext
  libcurl4-openssl-dev libexpat1-dev libncurses-dev
)
# The unit tests; the fuzz targets and the sanitizers' runtime (clang); the
# real VDR and its headers; the callgrind counts; the Debian package, its
# check and the saving of an installed one; the pictures (PNG, a faked
# clock, the fonts); the tests' drivers and loopback servers; the locales;
# the Debian 13 system root (tests/trixie).
REST=(
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  vdr vdr-dev
  valgrind
  debhelper dpkg-dev lintian dpkg-repack
  libpng-dev libfaketime fonts-dejavu-core
  python3
  locales
  mmdebstrap eatmydata
)
# The locales to generate: those tests/vdr runs VDR under.
mapfile -t LOCALES < <(sed -n '/^[^#]/p' "$(dirname "$0")/../tests/vdr/run-locale")

# A cross stage's packages: the cross compiler and the emulator (host
# packages), and the target's libraries the CMake build links, its tests
# included, each with the architecture after it. libc6 brings the loader
# the emulated programs start with (/lib/ld-linux-aarch64.so.1, ...).
CROSS_LIBS=(
  libc6 libc6-dev libstdc++6
  libcurl4-openssl-dev libexpat1-dev libncurses-dev
  libgtest-dev libgmock-dev
)
ARM64=(g++-aarch64-linux-gnu qemu-user "${CROSS_LIBS[@]/%/:arm64}")
# armhf's also VDR's armhf headers and vdr.pc
# (/usr/lib/arm-linux-gnueabihf/pkgconfig/vdr.pc) for the Makefile build.
ARMHF=(g++-arm-linux-gnueabihf qemu-user "${CROSS_LIBS[@]/%/:armhf}" vdr-dev:armhf)

case ${1:-all} in
  build) PACKAGES=("${BUILD[@]}"); LOCALES=() ;;
  arm64) PACKAGES=("${BUILD[@]}" "${ARM64[@]}"); LOCALES=() ;;
  armhf) PACKAGES=("${BUILD[@]}" "${ARMHF[@]}"); LOCALES=() ;;
  all)   PACKAGES=("${BUILD[@]}" "${ARM64[@]}" "${ARMHF[@]}" "${REST[@]}") ;;
  *) echo "usage: $0 [build|arm64|armhf|all]" >&2; exit 2 ;;
esac

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# The foreign packages need their architecture known to dpkg; apt-get
# update below then fetches its lists, since those packages are all
# missing at that point.
for arch in arm64 armhf; do
  case " ${PACKAGES[*]} " in
    *:$arch*)
      if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        echo "Adding $arch to dpkg's architectures"
        $SUDO dpkg --add-architecture "$arch"
      fi ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# locale -a lists en_US.UTF-8 as en_US.utf8.
generated() { locale -a 2>/dev/null | sed 's/-//g' | grep -qixF "${1//-/}"; }
new=()
for l in ${LOCALES[@]+"${LOCALES[@]}"}; do
  generated "$l" || new+=("$l")
done
[ ${#new[@]} -eq 0 ] && exit 0
echo "Generating the locales: ${new[*]}"
for l in "${new[@]}"; do
  # Debian lists "en_US.UTF-8 UTF-8", commented out until it is chosen:
  # the name, then its character set (without the name's @modifier).
  charset=${l#*.}
  line="$l ${charset%%@*}"
  if [ -f /etc/locale.gen ] && grep -qE "^# *$line\$" /etc/locale.gen; then
    $SUDO sed -i -E "s/^# *($line)\$/\1/" /etc/locale.gen
  elif ! { [ -f /etc/locale.gen ] && grep -qxF "$line" /etc/locale.gen; }; then
    echo "$line" | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
done
$SUDO locale-gen
