#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# The plugin with a VDR under a prefix of its own under /tmp, as a VDR built
# from source and installed with "make install PREFIX=..." is: a copy of the
# VDR that tests/vdr/build.sh finds ($VDR, PKG_CONFIG_PATH), its headers and
# catalogues, and a vdr.pc written as VDR's Makefile writes it for an
# installed VDR (the headers named by incdir only, no -I in the flags) go to
# a new directory under /tmp, found through PKG_CONFIG_PATH and VDR, while
# the system's VDR headers stay in /usr/include. Builds the plugin (root
# Makefile, make install) against the system's VDR, then in the same tree,
# with no "make clean", against the prefix's, and the test plugins there,
# and checks that the second build recompiled everything, takes its flags
# and directories from the prefix, is free of warnings (VDR's headers are
# not ours to warn about) and that its objects were compiled from the
# prefix's headers (their debug line tables); that a VDR header newer than
# the objects recompiles those that read it, and only those; that the
# build stops, before compiling, at headers of another API version than the
# vdr.pc's and where it finds none; then tests/vdr/driver.py's German run starts that VDR, which
# the run's private /tmp must not hide.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)

# shellcheck source=tests/vdr/build.sh
. "$HERE/build.sh"
vdr_work_dir deverezu-prefix
PREFIX=$(mktemp -d /tmp/deverezu-prefix.XXXXXX)
trap 'rm -rf "$WORK" "$PREFIX"' EXIT

# vdr_headers FLAGS...: the directory holding the vdr/ headers the compiler
# reads with FLAGS.
vdr_headers() {
  printf '#include <vdr/config.h>\n' | g++ "$@" -x c++ -E - |
    sed -n 's|^# [0-9]* "\(.*\)/vdr/config\.h".*|\1|p' | head -n 1
}

# write_vdr_pc FILE API INCDIR: a vdr.pc for the VDR under $PREFIX as VDR's
# Makefile writes it for an installed VDR, with API as its API version and
# INCDIR as its headers' directory: the flags of the vdr.pc pkg-config
# found first, without any -I.
ORIGINAL_PC=$(pkg-config --path vdr)
write_vdr_pc() {
  local cflags cxxflags
  cflags=$(pkg-config --variable=cflags "$ORIGINAL_PC" | sed -E 's/(^| )-I[^ ]*//g')
  cxxflags=$(pkg-config --variable=cxxflags "$ORIGINAL_PC" | sed -E 's/(^| )-I[^ ]*//g')
  mkdir -p "$(dirname "$1")"
  cat >"$1" <<EOF
bindir=$PREFIX/bin
mandir=$PREFIX/share/man
configdir=$PREFIX/var/lib/vdr
argsdir=$PREFIX/etc/vdr/conf.d
videodir=$PREFIX/var/lib/video
cachedir=$PREFIX/var/cache/vdr
resdir=$PREFIX/share/vdr
libdir=$PREFIX/lib/vdr
locdir=$PREFIX/share/locale
plgcfg=
apiversion=$2
vdrrootdir=$PREFIX/src/vdr
incdir=$3
cflags=$cflags
cxxflags=$cxxflags

Name: VDR
Description: Video Disk Recorder
URL: http://www.tvdr.de/
Version: $(pkg-config --modversion "$ORIGINAL_PC")
Cflags: \${cflags}
EOF
}

# header_dirs FILES...: the directories of VDR's headers (a vdr/ with a
# config.h) in the debug line tables of the objects FILES, one a line.
header_dirs() {
  local d
  readelf --debug-dump=rawline "$@" 2>/dev/null | grep -oE '[^[:space:]]*/vdr$' | sort -u |
    while read -r d; do [ ! -f "$d/config.h" ] || echo "$d"; done
}

# compiled: the objects make compiled, by $WORK/make.log, one a line, sorted.
compiled() {
  sed -n 's/.* -o \([^ ]*\.o\) .*/\1/p' "$WORK/make.log" | sort
}

# shellcheck disable=SC2086  # VDR's flags, one word each
headers=$(vdr_headers $VDR_CXXFLAGS)
[ -n "$headers" ] || { echo "FAIL the compiler finds no vdr/config.h with $VDR_CXXFLAGS"; exit 1; }
failed=0

# First a build against the VDR pkg-config finds now (the system's); the
# same tree is then built against the prefix's VDR without "make clean".
echo "--- plugin: make, make install against $(pkg-config --path vdr)"
vdr_build_plugin "$ROOT"
sources=$(cd "$WORK/src" && ls ./*/*.cpp | sed 's|^\./||; s|\.cpp$|.o|' | sort)
used=$(header_dirs "$WORK"/src/*/*.o)
echo "     VDR's headers in the objects' line tables: $(echo "$used" | tr '\n' ' ')"
[ "$used" = "$headers/vdr" ] || { echo "FAIL the first build was not compiled from $headers/vdr alone"; exit 1; }

echo "--- VDR $API, its headers, catalogues and vdr.pc under $PREFIX"
mkdir -p "$PREFIX/bin" "$PREFIX/include"
cp "$VDR_BIN" "$PREFIX/bin/vdr"
cp -r "$headers/vdr" "$PREFIX/include/"
for mo in "$VDR_LOCDIR"/*/LC_MESSAGES/vdr.mo; do
  lang=${mo#"$VDR_LOCDIR"/}; lang=${lang%%/*}
  mkdir -p "$PREFIX/share/locale/$lang/LC_MESSAGES"
  cp "$mo" "$PREFIX/share/locale/$lang/LC_MESSAGES/"
done
write_vdr_pc "$PREFIX/lib/pkgconfig/vdr.pc" "$API" "$PREFIX/include"
[ -f /usr/include/vdr/config.h ] && echo "     the system's VDR headers stay in /usr/include/vdr"
export PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
export VDR=$PREFIX/bin/vdr
vdr_find
[ "$VDR_LIBDIR" = "$PREFIX/lib/vdr" ] || { echo "FAIL pkg-config found $(pkg-config --path vdr), not the copy"; exit 1; }

echo "--- plugin: make, make install again in the same tree, now against $PREFIX"
vdr_make_plugin
cp "$WORK/make.log" "$WORK/switch.log"
if [ "$(compiled)" != "$sources" ]; then
  echo "FAIL switching PKG_CONFIG_PATH to $PREFIX recompiled $(compiled | wc -l) of $(echo "$sources" | wc -l) objects"; failed=1
else
  echo "ok   switching PKG_CONFIG_PATH recompiled all $(echo "$sources" | wc -l) objects"
fi
if grep -E 'warning:|error:' "$WORK/make.log"; then
  echo "FAIL the plugin build against VDR under $PREFIX is not free of warnings"; failed=1
fi
if ! grep -qF -- "-isystem $PREFIX/include" "$WORK/make.log"; then
  echo "FAIL the plugin was compiled without -isystem $PREFIX/include"; failed=1
fi
echo "--- test plugins and syslog shim (warnings are errors)"
vdr_build_test_plugins "$WORK/lib"
objects=("$WORK"/src/*/*.o "$WORK"/lib/libvdr-nulldevice.so.* "$WORK"/lib/libvdr-osdrecorder.so.*)
used=$(header_dirs "${objects[@]}")
echo "     VDR's headers in the objects' line tables: $(echo "$used" | tr '\n' ' ')"
if [ "$used" != "$PREFIX/include/vdr" ]; then
  echo "FAIL the objects were not compiled from the headers under $PREFIX alone"; failed=1
fi
[ $failed -eq 0 ] || exit 1
echo "ok   plugin and test plugins built against VDR under $PREFIX from its headers, free of warnings"

# An upgrade in place: one of VDR's headers newer than the objects. The
# objects to recompile are those whose source reads it, as the compiler
# says (-H, on the commands the build ran), the others stay; a second make
# compiles nothing.
touched=$PREFIX/include/vdr/osdbase.h
echo "--- a VDR header newer than the objects: $touched"
readers=$(cd "$WORK/src" && grep -E '^[^ ]+ .* -c .* -o [^ ]+\.o [^ ]+\.cpp$' "$WORK/switch.log" |
  while read -r command; do
    object=$(echo "$command" | sed -n 's/.* -o \([^ ]*\.o\) .*/\1/p')
    if eval "$command -fsyntax-only -H" 2>&1 >/dev/null | grep -E "^\.+ $touched\$" >/dev/null; then
      echo "$object"
    fi
  done | sort)
[ -n "$readers" ] || { echo "FAIL no source reads $touched"; exit 1; }
touch "$touched"
vdr_make_plugin
if [ "$(compiled)" != "$readers" ]; then
  echo "FAIL make recompiled: $(compiled | tr '\n' ' '); the readers of $touched are: $(echo "$readers" | tr '\n' ' ')"; failed=1
elif [ ! "$PLUGIN_LIB" -nt "$touched" ]; then
  echo "FAIL make install did not install a library newer than $touched"; failed=1
else
  echo "ok   make recompiled the $(echo "$readers" | wc -l) objects that read it: $(echo "$readers" | tr '\n' ' ')"
fi
vdr_make_plugin
if [ -n "$(compiled)" ]; then
  echo "FAIL a second make recompiled: $(compiled | tr '\n' ' ')"; failed=1
else
  echo "ok   a second make compiles nothing"
fi
[ $failed -eq 0 ] || exit 1

echo "--- the build stops at headers of another API version, or none"
other=$PREFIX/other-api/include
mkdir -p "$other"
cp -r "$PREFIX/include/vdr" "$other/"
sed -i -E 's/^(#define APIVERSION +)"[^"]*"/\1"0.0.1"/' "$other/vdr/config.h"
system=$(vdr_headers)
sysapi=$(sed -n 's/^#define APIVERSION *"\(.*\)".*/\1/p' "$system/vdr/config.h" 2>/dev/null || true)
pcdir=$WORK/guard-pc
mismatch="*** VDR's headers are not its vdr.pc's:"
# Each case: its name, the vdr.pc's API version and incdir, the compiler
# (-nostdinc: a machine without VDR's headers in /usr/include) and the line
# the build must stop with.
CASES=(
  "vdr.pc of another API, no incdir: the system's headers|0.0.1|||$mismatch $system/vdr/config.h has APIVERSION \"$sysapi\", $pcdir/vdr.pc has apiversion=0.0.1.  Stop."
  "incdir names headers of another API|$API|$other||$mismatch $other/vdr/config.h has APIVERSION \"0.0.1\", $pcdir/vdr.pc has apiversion=$API.  Stop."
  "incdir names no headers, none in the system's path|$API|$PREFIX/nowhere|g++ -nostdinc|*** VDR's headers not found: no vdr/config.h in $PREFIX/nowhere (from the incdir and -I flags of $pcdir/vdr.pc).  Stop."
)
for case in "${CASES[@]}"; do
  IFS='|' read -r name pcapi incdir cxx want <<<"$case"
  [ -n "$incdir" ] || [ -n "$system" ] || { echo "skip $name: no VDR headers in the system's include path"; continue; }
  write_vdr_pc "$pcdir/vdr.pc" "$pcapi" "$incdir"
  rm -rf "$WORK/guard-src" && cp -r "$WORK/src" "$WORK/guard-src"
  make -C "$WORK/guard-src" -s clean
  for goal in all print-vdr-cxxflags; do
    if PKG_CONFIG_PATH=$pcdir make -C "$WORK/guard-src" ${cxx:+CXX="$cxx"} "$goal" >"$WORK/guard.log" 2>&1; then
      echo "FAIL $name: make $goal did not stop"; failed=1
    elif ! grep -qF -- "$want" "$WORK/guard.log"; then
      cat "$WORK/guard.log"; echo "FAIL $name: make $goal stopped without the line: $want"; failed=1
    elif compiled=$(find "$WORK/guard-src" -name '*.o' | head -n 3) && [ -n "$compiled" ]; then
      echo "FAIL $name: make $goal compiled before it stopped: $compiled"; failed=1
    else
      echo "ok   $name: make $goal stops: $(grep -F -- "$want" "$WORK/guard.log")"
    fi
  done
done
[ $failed -eq 0 ] || exit 1

echo "--- $VDR_BIN, German"
cp "$PLUGIN_LIB" "$WORK/lib/"
mkdir -p "$WORK/runs"
timeout 60 python3 "$HERE/driver.py" --vdr "$VDR_BIN" --lib "$WORK/lib" \
  --shim "$WORK/syslogshim.so" --work "$WORK/runs" \
  --locale "$PLUGIN_LOCALE" --vdr-locale "$VDR_LOCDIR" \
  --domain "$DOMAIN" --runs languages --languages de_DE
