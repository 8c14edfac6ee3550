#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Builds the plugin (root Makefile, make install) and the test plugins of
# tests/vdr against a VDR under a prefix of its own, as a VDR built from
# source is: VDR's headers and its vdr.pc, rewritten for the prefix (its
# directories there, its flags naming the headers with -I), are copied to a
# temporary directory and found through PKG_CONFIG_PATH. Checks that the
# build takes its directories and headers from there and is free of
# warnings: VDR's headers are not ours to warn about. The copy is of the VDR
# tests/vdr/build.sh finds ($VDR, PKG_CONFIG_PATH).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)

# shellcheck source=tests/vdr/build.sh
. "$HERE/build.sh"
vdr_work_dir deverezu-prefix
PREFIX=$WORK/prefix

echo "--- VDR $API's headers and vdr.pc under $PREFIX"
headers=/usr/include
for flag in $(pkg-config --variable=cxxflags vdr); do
  case $flag in -I?*) [ -f "${flag#-I}/vdr/plugin.h" ] && headers=${flag#-I} ;; esac
done
mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig"
cp -r "$headers/vdr" "$PREFIX/include/"
sed -E -e "s#^bindir=.*#bindir=$PREFIX/bin#" -e "s#^mandir=.*#mandir=$PREFIX/share/man#" \
       -e "s#^resdir=.*#resdir=$PREFIX/share/vdr#" -e "s#^libdir=.*#libdir=$PREFIX/lib/vdr#" \
       -e "s#^locdir=.*#locdir=$PREFIX/share/locale#" \
       -e "s#^(c|cxx)flags=(.*)#\\1flags=\\2 -I$PREFIX/include#" \
       "$(pkg-config --path vdr)" >"$PREFIX/lib/pkgconfig/vdr.pc"
export PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
vdr_find
[ "$VDR_LIBDIR" = "$PREFIX/lib/vdr" ] || { echo "FAIL pkg-config found $(pkg-config --path vdr), not the copy"; exit 1; }

echo "--- plugin: make, make install"
vdr_build_plugin "$ROOT"
failed=0
if grep -E 'warning:|error:' "$WORK/make.log"; then
  echo "FAIL the plugin build against VDR under $PREFIX is not free of warnings"; failed=1
fi
if ! grep -qF -- "-isystem $PREFIX/include" "$WORK/make.log"; then
  echo "FAIL the plugin was compiled without -isystem $PREFIX/include"; failed=1
fi
CATALOGUE=$PLUGIN_LOCALE/de_DE/LC_MESSAGES/vdr-kovablog.mo
[ -f "$CATALOGUE" ] || { echo "FAIL make install did not install $CATALOGUE"; failed=1; }

echo "--- test plugins and syslog shim (warnings are errors)"
vdr_build_test_plugins "$WORK/lib"
[ $failed -eq 0 ] || exit 1
echo "ok   plugin and test plugins built against VDR under a private prefix, free of warnings"
