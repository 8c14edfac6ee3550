# shellcheck shell=bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Sourced by the scripts that run the plugin in the real VDR (tests/vdr, the
# benchmark's real-VDR stage, the pictures in docs/): which VDR, a work
# directory, the plugin built as VDR users build it, and the test plugins of
# tests/vdr.
#
# The VDR is the binary $VDR, else the vdr on the PATH; the rest comes from
# the vdr.pc that pkg-config finds (set PKG_CONFIG_PATH for a VDR of one's
# own). Installs the project's packages where vdr, its vdr.pc or the locale
# VDR runs under is missing. Sets VDR_BIN, API, VDR_LIBDIR, VDR_LOCDIR,
# VDR_CXXFLAGS (VDR's flags, its include directories named as system ones),
# VDR_RUN_LOCALES (the runs' locales, the Latin-9 pass's among them) and
# DOMAIN (the plugin's translation domain).
VDR_TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$VDR_TESTS/sources.sh"
DOMAIN=$(make --no-print-directory -s -C "$VDR_TESTS/../.." print-domain)
mapfile -t VDR_RUN_LOCALES < <(sed -n '/^[^#]/p' "$VDR_TESTS/run-locale")

# vdr_has_locale NAME: whether the locale NAME (such as en_US.UTF-8) has been
# generated; locale -a writes en_US.utf8.
vdr_has_locale() {
  locale -a 2>/dev/null | sed 's/-//g' | grep -qixF "${1//-/}"
}

# vdr_missing_locale: the first of the locales the runs use that has not
# been generated; empty when all are there.
vdr_missing_locale() {
  local l
  for l in "${VDR_RUN_LOCALES[@]}"; do
    vdr_has_locale "$l" || { echo "$l"; return; }
  done
}

if { [ -z "${VDR:-}" ] && { ! command -v vdr >/dev/null || ! pkg-config --exists vdr; }; } ||
   [ -n "$(vdr_missing_locale)" ]; then
  bash "$VDR_TESTS/../../scripts/install-deps.sh"
fi
if [ -n "$(vdr_missing_locale)" ]; then
  echo "FAIL the locale $(vdr_missing_locale) is not there (locale -a); scripts/install-deps.sh makes it"
  exit 1
fi

# vdr_find: sets VDR_BIN, API, VDR_LIBDIR, VDR_LOCDIR and VDR_CXXFLAGS from
# $VDR (or the PATH) and the vdr.pc pkg-config finds. Exits when there is no
# such VDR or its API version, or that of the headers the compiler reads,
# is not the vdr.pc's.
vdr_find() {
  VDR_BIN=${VDR:-$(command -v vdr)}
  [ -x "$VDR_BIN" ] || { echo "FAIL no VDR binary at '$VDR_BIN'"; exit 1; }
  pkg-config --exists vdr || { echo "FAIL pkg-config finds no vdr.pc: set PKG_CONFIG_PATH=<VDR's prefix>/lib/pkgconfig"; exit 1; }
  API=$(pkg-config --variable=apiversion vdr)
  # "vdr (2.6.0/2.6.0) - The Video Disk Recorder": version/API version.
  # VDR loads every plugin of its directory for -V: give it an empty one.
  local binapi none
  none=$(mktemp -d)
  binapi=$("$VDR_BIN" -L "$none" -V 2>/dev/null | sed -n '1s/^vdr ([^/]*\/\([^)]*\)).*/\1/p')
  rmdir "$none"
  if [ "$binapi" != "$API" ]; then
    echo "FAIL $VDR_BIN has API version '$binapi', the vdr.pc pkg-config finds ($(pkg-config --path vdr)) says '$API':"
    echo "     set VDR=/path/to/vdr and PKG_CONFIG_PATH=<its prefix>/lib/pkgconfig to the same VDR"
    exit 1
  fi
  VDR_LIBDIR=$(pkg-config --variable=libdir vdr)
  VDR_LOCDIR=$(pkg-config --variable=locdir vdr)
  # The plugin's Makefile works VDR's include directories out and checks
  # that the headers found there are of the vdr.pc's API version.
  VDR_CXXFLAGS=$(make --no-print-directory -s -C "$VDR_TESTS/../.." print-vdr-cxxflags) ||
    { echo "FAIL VDR's flags and headers (make print-vdr-cxxflags)"; exit 1; }
}
vdr_find

# vdr_work_dir NAME: sets WORK to a new directory named after NAME that is
# removed when the script exits.
vdr_work_dir() {
  local base=/var/tmp
  [ -w "$base" ] || base=${TMPDIR:-/tmp}
  WORK=$(mktemp -d "$base/$1.XXXXXX")
  trap 'rm -rf "$WORK"' EXIT
}

# vdr_build_plugin SRC: copies the plugin's sources from the tree SRC to
# $WORK/src (without our own host layer, which the real build must not need,
# and without build products) and builds there (vdr_make_plugin).
vdr_build_plugin() {
  copy_plugin_sources "$1" "$WORK/src"
  vdr_make_plugin
}

# vdr_make_plugin: runs make in $WORK/src, as it is, against the VDR
# vdr_find found, and make install with DESTDIR=$WORK/dest; the output goes
# to $WORK/make.log and $WORK/install.log. Exits on failure; sets PLUGIN_LIB
# (the installed library) and PLUGIN_LOCALE (the installed locale
# directory).
vdr_make_plugin() {
  if ! make -C "$WORK/src" -j"$(nproc 2>/dev/null || echo 2)" >"$WORK/make.log" 2>&1; then
    cat "$WORK/make.log"; echo "FAIL make (plugin in $WORK/src)"; exit 1
  fi
  if ! make -C "$WORK/src" install DESTDIR="$WORK/dest" >"$WORK/install.log" 2>&1; then
    cat "$WORK/install.log"; echo "FAIL make install (plugin in $WORK/src)"; exit 1
  fi
  PLUGIN_LIB="$WORK/dest$VDR_LIBDIR/libvdr-deverezu.so.$API"
  [ -f "$PLUGIN_LIB" ] || { echo "FAIL make install did not install $PLUGIN_LIB"; exit 1; }
  # shellcheck disable=SC2034  # for the caller
  PLUGIN_LOCALE="$WORK/dest$VDR_LOCDIR"
}

# vdr_build_test_plugins LIBDIR: builds into LIBDIR the device that decodes
# nothing and keeps the OSD's screen (nulldevice) and the status monitor that
# reports the OSD over SVDRP (osdrecorder), and the syslog shim as
# $WORK/syslogshim.so; the compilers' output goes to $WORK/test-plugins.log.
# Any warning is an error. Exits on failure.
vdr_build_test_plugins() {
  local lib=$1
  mkdir -p "$lib"
  # shellcheck disable=SC2086
  if ! { g++ $VDR_CXXFLAGS -std=gnu++17 -Wall -Wextra -Woverloaded-virtual -Werror -shared \
             -o "$lib/libvdr-nulldevice.so.$API" "$VDR_TESTS/nulldevice.cpp" "$VDR_TESTS/pngfile.cpp" -lpng &&
         g++ $VDR_CXXFLAGS -std=gnu++17 -Wall -Wextra -Woverloaded-virtual -Werror -shared \
             -o "$lib/libvdr-osdrecorder.so.$API" "$VDR_TESTS/osdrecorder.cpp" "$VDR_TESTS/threadsleep.cpp" &&
         gcc -O2 -Wall -Wextra -Werror -fPIC -shared -o "$WORK/syslogshim.so" "$VDR_TESTS/syslogshim.c"
       } >"$WORK/test-plugins.log" 2>&1; then
    cat "$WORK/test-plugins.log"; echo "FAIL the test plugins or the syslog shim"; exit 1
  fi
}
