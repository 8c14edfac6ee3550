#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# End-to-end test in the real VDR host: builds the plugin
# with the root Makefile from a copy of the sources, installs it with
# "make install DESTDIR=...", builds the test plugins (a device that decodes
# nothing and keeps the OSD's screen, a status monitor that reports the OSD
# over SVDRP) and the syslog shim, and runs tests/vdr/driver.py against
# them, with the hostile documents of tests/support/hostile.cpp written out
# by tests/vdr/dumphostile.cpp. Everything lives in one temporary directory
# that is removed at the end.
#
#   [VDR=/path/to/vdr] run.sh [--lib FILE] [--list FILE]
#
# The VDR is $VDR or the vdr on the PATH, its directories and flags those of
# the vdr.pc pkg-config finds (PKG_CONFIG_PATH for a VDR of one's own); see
# build.sh. --lib runs that plugin library (an installed one, its catalogues
# in VDR's locale directory) instead of building one; --list adds the
# driver's run with that list linked in.
set -euo pipefail
LIB=""
DRIVER_ARGS=()
while [ $# -gt 0 ]; do
  case $1 in
    --lib) LIB=$2; shift 2 ;;
    --list) DRIVER_ARGS+=(--list "$2"); shift 2 ;;
    *) echo "usage: $0 [--lib FILE] [--list FILE]" >&2; exit 2 ;;
  esac
done
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)

# shellcheck source=tests/vdr/build.sh
. "$HERE/build.sh"
vdr_work_dir deverezu-vdr

if [ -n "$LIB" ]; then
  INSTALLED=$LIB
  LOCALE=$VDR_LOCDIR
else
  echo "--- plugin: make, make install (VDR $API)"
  vdr_build_plugin "$ROOT"
  if grep -E 'warning:|error:' "$WORK/make.log"; then
    echo "FAIL the plugin build is not free of warnings"; exit 1
  fi
  INSTALLED=$PLUGIN_LIB
  LOCALE=$PLUGIN_LOCALE
fi
CATALOGUE="$LOCALE/de_DE/LC_MESSAGES/$DOMAIN.mo"
[ -f "$CATALOGUE" ] || { echo "FAIL the catalogue $CATALOGUE is not installed"; exit 1; }

echo "--- test plugins and syslog shim"
vdr_build_test_plugins "$WORK/lib"
cp "$INSTALLED" "$WORK/lib/"

echo "--- hostile documents"
mkdir -p "$WORK/hostile"
g++ -O2 -std=gnu++17 -Wall -Wextra -Werror -I "$ROOT" -I "$ROOT/tests" -o "$WORK/dumphostile" \
  "$HERE/dumphostile.cpp" "$ROOT/tests/support/hostile.cpp"
"$WORK/dumphostile" "$WORK/hostile"

echo "--- VDR: $VDR_BIN"
mkdir -p "$WORK/runs"
timeout 240 python3 "$HERE/driver.py" --vdr "$VDR_BIN" --lib "$WORK/lib" \
  --shim "$WORK/syslogshim.so" --work "$WORK/runs" --hostile "$WORK/hostile" \
  --locale "$LOCALE" --vdr-locale "$VDR_LOCDIR" --domain "$DOMAIN" "${DRIVER_ARGS[@]}"
