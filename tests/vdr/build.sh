# shellcheck shell=bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Sourced by the scripts that run the plugin in Debian's VDR 2.6 (tests/vdr,
# the benchmark's real-VDR stage, the pictures in docs/): a work directory,
# the plugin built as VDR users build it, and the test plugins of tests/vdr.
# Installs the project's packages where vdr or vdr-dev is missing; sets API
# and VDR_CXXFLAGS.
VDR_TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if ! command -v vdr >/dev/null || ! pkg-config --exists vdr; then
  bash "$VDR_TESTS/../../scripts/install-deps.sh"
fi
API=$(pkg-config --variable=apiversion vdr)
VDR_CXXFLAGS=$(pkg-config --variable=cxxflags vdr)

# vdr_work_dir NAME: sets WORK to a new directory named after NAME that is
# removed when the script exits. Not under /tmp: VDR may get a private /tmp
# mounted over it.
vdr_work_dir() {
  local base=/var/tmp
  [ -w "$base" ] || base=${TMPDIR:-/tmp}
  WORK=$(mktemp -d "$base/$1.XXXXXX")
  trap 'rm -rf "$WORK"' EXIT
}

# vdr_build_plugin SRC: copies the plugin's sources from the tree SRC to
# $WORK/src (without our own host layer, which the real build must not need,
# and without build products), runs make there and make install with
# DESTDIR=$WORK/dest; the output goes to $WORK/make.log and
# $WORK/install.log. Exits on failure; sets PLUGIN_LIB (the installed
# library) and PLUGIN_LOCALE (the installed locale directory).
vdr_build_plugin() {
  local src=$1 d
  mkdir -p "$WORK/src"
  for d in Makefile host plugin feed text feedlist menus po; do
    if [ -e "$src/$d" ]; then cp -r "$src/$d" "$WORK/src/"; fi
  done
  rm -rf "$WORK/src/host/own"
  find "$WORK/src" \( -name '*.o' -o -name '*.so*' -o -name '*.mo' -o -name '*.pot' -o -name .dependencies \) -delete
  if ! make -C "$WORK/src" -j"$(nproc 2>/dev/null || echo 2)" >"$WORK/make.log" 2>&1; then
    cat "$WORK/make.log"; echo "FAIL make (plugin from $src)"; exit 1
  fi
  if ! make -C "$WORK/src" install DESTDIR="$WORK/dest" >"$WORK/install.log" 2>&1; then
    cat "$WORK/install.log"; echo "FAIL make install (plugin from $src)"; exit 1
  fi
  PLUGIN_LIB="$WORK/dest$(pkg-config --variable=libdir vdr)/libvdr-deverezu.so.$API"
  [ -f "$PLUGIN_LIB" ] || { echo "FAIL make install did not install $PLUGIN_LIB"; exit 1; }
  # shellcheck disable=SC2034  # for the caller
  PLUGIN_LOCALE="$WORK/dest$(pkg-config --variable=locdir vdr)"
}

# vdr_build_test_plugins LIBDIR: builds into LIBDIR the device that decodes
# nothing and keeps the OSD's screen (nulldevice) and the status monitor that
# reports the OSD over SVDRP (osdrecorder), and the syslog shim as
# $WORK/syslogshim.so.
vdr_build_test_plugins() {
  local lib=$1
  mkdir -p "$lib"
  # shellcheck disable=SC2086
  g++ $VDR_CXXFLAGS -std=gnu++17 -Wall -Wextra -Woverloaded-virtual -Werror -shared \
      -o "$lib/libvdr-nulldevice.so.$API" "$VDR_TESTS/nulldevice.cpp" "$VDR_TESTS/pngfile.cpp" -lpng
  # shellcheck disable=SC2086
  g++ $VDR_CXXFLAGS -std=gnu++17 -Wall -Wextra -Woverloaded-virtual -Werror -shared \
      -o "$lib/libvdr-osdrecorder.so.$API" "$VDR_TESTS/osdrecorder.cpp" "$VDR_TESTS/threadsleep.cpp"
  gcc -O2 -Wall -Wextra -Werror -fPIC -shared -o "$WORK/syslogshim.so" "$VDR_TESTS/syslogshim.c"
}
