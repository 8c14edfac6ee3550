#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# End-to-end test in the real VDR host (Debian's vdr 2.6): builds the plugin
# with the root Makefile from a copy of the sources, installs it with
# "make install DESTDIR=...", builds the test plugins (a device that decodes
# nothing, a status monitor that reports the OSD over SVDRP) and the syslog
# shim, and runs tests/vdr/driver.py against them. Everything lives in one
# temporary directory that is removed at the end.
#
#   run.sh [--lib FILE] [--list FILE]
#
# --lib runs that plugin library (an installed one, its catalogues in VDR's
# locale directory) instead of building one; --list adds the driver's run
# with that list linked in.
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

if ! command -v vdr >/dev/null || ! pkg-config --exists vdr; then
  bash "$ROOT/scripts/install-deps.sh"
fi

# Not under /tmp: the driver may mount a private /tmp over it for VDR.
BASE=/var/tmp
[ -w "$BASE" ] || BASE=${TMPDIR:-/tmp}
WORK=$(mktemp -d "$BASE/deverezu-vdr.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
JOBS=$(nproc 2>/dev/null || echo 2)
API=$(pkg-config --variable=apiversion vdr)
VDR_CXXFLAGS=$(pkg-config --variable=cxxflags vdr)

if [ -n "$LIB" ]; then
  INSTALLED=$LIB
  LOCALE=$(pkg-config --variable=locdir vdr)
else
  echo "--- plugin: make, make install (VDR $API)"
  mkdir -p "$WORK/src"
  cp -r "$ROOT/Makefile" "$ROOT/host" "$ROOT/plugin" "$ROOT/feed" "$ROOT/text" \
        "$ROOT/feedlist" "$ROOT/menus" "$ROOT/po" "$WORK/src/"
  rm -rf "$WORK/src/host/own"   # the real build must not need our own layer
  find "$WORK/src" \( -name '*.o' -o -name '*.so*' -o -name '*.mo' -o -name '*.pot' -o -name .dependencies \) -delete
  if ! make -C "$WORK/src" -j"$JOBS" >"$WORK/make.log" 2>&1; then
    cat "$WORK/make.log"; echo "FAIL make"; exit 1
  fi
  if grep -E 'warning:|error:' "$WORK/make.log"; then
    echo "FAIL the plugin build is not free of warnings"; exit 1
  fi
  make -C "$WORK/src" install DESTDIR="$WORK/dest" >"$WORK/install.log" 2>&1 || {
    cat "$WORK/install.log"; echo "FAIL make install"; exit 1; }
  INSTALLED="$WORK/dest$(pkg-config --variable=libdir vdr)/libvdr-deverezu.so.$API"
  [ -f "$INSTALLED" ] || { echo "FAIL make install did not install $INSTALLED"; exit 1; }
  LOCALE="$WORK/dest$(pkg-config --variable=locdir vdr)"
fi
CATALOGUE="$LOCALE/de_DE/LC_MESSAGES/vdr-kovablog.mo"
[ -f "$CATALOGUE" ] || { echo "FAIL the catalogue $CATALOGUE is not installed"; exit 1; }

echo "--- test plugins and syslog shim"
mkdir -p "$WORK/lib"
cp "$INSTALLED" "$WORK/lib/"
for p in nulldevice osdrecorder; do
  # shellcheck disable=SC2086
  g++ $VDR_CXXFLAGS -std=gnu++17 -Wall -Wextra -Werror -shared \
      -o "$WORK/lib/libvdr-$p.so.$API" "$HERE/$p.cpp"
done
gcc -O2 -Wall -Wextra -Werror -fPIC -shared -o "$WORK/syslogshim.so" "$HERE/syslogshim.c"

echo "--- VDR"
mkdir -p "$WORK/runs"
timeout 150 python3 "$HERE/driver.py" --vdr "$(command -v vdr)" --lib "$WORK/lib" \
  --shim "$WORK/syslogshim.so" --work "$WORK/runs" \
  --locale "$LOCALE" "${DRIVER_ARGS[@]}"
