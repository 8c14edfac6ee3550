#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Makes the pictures in docs/ from the real VDR: builds the plugin (root
# Makefile, in a copy of the sources) and the test plugins of tests/vdr, runs
# VDR headless on the bundled sample feed (samples/dozovid-bote.xml, read as
# a file:// URL) and saves what its OSD shows at 1280x720:
#   docs/main-menu.png       VDR's main menu with the entry
#   docs/item-list.png       the item list
#   docs/item-page.png       an item page
#   docs/notice.png          the legal notice
#   docs/download-error.png  the message when the feed can't be fetched
# and on a German OSD:
#   docs/item-list-de.png    the item list
#   docs/item-page-de.png    an item page
#
# Same inputs, same pictures: VDR draws with its skin "classic", theme
# "default" (VDR's default skin, LCARS, also shows the system load); the
# clock VDR shows is faked to start at $CLOCK in the time zone UTC; the video
# disk whose use the main menu shows is an empty tmpfs of fixed size in a
# private mount namespace (without one, the real disk's figures show); the
# fonts are DejaVu. tests/vdr/screenshots.py has the steps.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
CLOCK="2025-03-17 18:30:00"

bash scripts/install-deps.sh

BASE=/var/tmp   # not under /tmp: VDR gets a private /tmp mounted over it
[ -w "$BASE" ] || BASE=${TMPDIR:-/tmp}
WORK=$(mktemp -d "$BASE/deverezu-shots.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
API=$(pkg-config --variable=apiversion vdr)
VDR_CXXFLAGS=$(pkg-config --variable=cxxflags vdr)

echo "--- plugin and test plugins"
mkdir -p "$WORK/src" "$WORK/lib" "$WORK/runs"
cp -r Makefile host plugin feed text feedlist menus po "$WORK/src/"
rm -rf "$WORK/src/host/own"
find "$WORK/src" \( -name '*.o' -o -name '*.so*' -o -name '*.mo' -o -name '*.pot' -o -name .dependencies \) -delete
make -C "$WORK/src" -j"$(nproc)" >"$WORK/make.log" 2>&1 || { cat "$WORK/make.log"; exit 1; }
make -C "$WORK/src" install DESTDIR="$WORK/dest" >>"$WORK/make.log" 2>&1 || { cat "$WORK/make.log"; exit 1; }
cp "$WORK/dest$(pkg-config --variable=libdir vdr)/libvdr-deverezu.so.$API" "$WORK/lib/"
# shellcheck disable=SC2086
g++ $VDR_CXXFLAGS -std=gnu++17 -Wall -Wextra -Werror -shared -o "$WORK/lib/libvdr-nulldevice.so.$API" \
    tests/vdr/nulldevice.cpp tests/vdr/pngfile.cpp -lpng
# shellcheck disable=SC2086
g++ $VDR_CXXFLAGS -std=gnu++17 -Wall -Wextra -Werror -shared -o "$WORK/lib/libvdr-osdrecorder.so.$API" \
    tests/vdr/osdrecorder.cpp
gcc -O2 -Wall -Wextra -Werror -fPIC -shared -o "$WORK/syslogshim.so" tests/vdr/syslogshim.c

FAKETIME_LIB=$(dpkg -L libfaketime | grep '/libfaketime\.so\.1$')
echo "--- VDR (clock from $CLOCK UTC)"
TZ=UTC FAKETIME="@$CLOCK" FAKETIME_DONT_FAKE_MONOTONIC=1 \
  timeout 300 python3 tests/vdr/screenshots.py --vdr "$(command -v vdr)" --lib "$WORK/lib" \
    --shim "$WORK/syslogshim.so:$FAKETIME_LIB" --work "$WORK/runs" --out "$ROOT/docs" \
    --locale "$WORK/dest$(pkg-config --variable=locdir vdr)"
