#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Makes the pictures in docs/ from the real VDR ($VDR or the vdr on the
# PATH, with the directories of the vdr.pc pkg-config finds; see
# tests/vdr/build.sh): builds the plugin (root Makefile, in a copy of the
# sources) and the test plugins of tests/vdr, runs VDR headless on the
# bundled sample feed (samples/dozovid-bote.xml, read as a file:// URL) and
# saves what its OSD shows at 1280x720:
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

# shellcheck source=tests/vdr/build.sh
. tests/vdr/build.sh
vdr_work_dir deverezu-shots

echo "--- plugin and test plugins"
mkdir -p "$WORK/runs"
vdr_build_plugin "$ROOT"
vdr_build_test_plugins "$WORK/lib"
cp "$PLUGIN_LIB" "$WORK/lib/"

FAKETIME_LIB=$(dpkg -L libfaketime | grep '/libfaketime\.so\.1$')
echo "--- VDR (clock from $CLOCK UTC)"
TZ=UTC FAKETIME="@$CLOCK" FAKETIME_DONT_FAKE_MONOTONIC=1 \
  timeout 300 python3 tests/vdr/screenshots.py --vdr "$VDR_BIN" --lib "$WORK/lib" \
    --shim "$WORK/syslogshim.so:$FAKETIME_LIB" --work "$WORK/runs" --out "$ROOT/docs" \
    --locale "$PLUGIN_LOCALE" --vdr-locale "$VDR_LOCDIR" \
    --domain "$DOMAIN"
