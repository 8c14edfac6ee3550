#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# The plugin with a VDR under a prefix of its own under /tmp, as a VDR built
# from source is installed: a copy of the VDR that tests/vdr/build.sh finds
# ($VDR, PKG_CONFIG_PATH), its headers, its German catalogue and its vdr.pc
# rewritten for the prefix (its directories there, its flags naming the
# headers with -I) go to a new directory under /tmp, found through
# PKG_CONFIG_PATH and VDR. Builds the plugin (root Makefile, make install)
# and the test plugins there and checks that the build takes its flags and
# directories from the prefix and is free of warnings (VDR's headers are not
# ours to warn about); then tests/vdr/driver.py's German run starts that
# VDR, which the run's private /tmp must not hide.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)

# shellcheck source=tests/vdr/build.sh
. "$HERE/build.sh"
vdr_work_dir deverezu-prefix
PREFIX=$(mktemp -d /tmp/deverezu-prefix.XXXXXX)
trap 'rm -rf "$WORK" "$PREFIX"' EXIT

echo "--- VDR $API, its headers, German catalogue and vdr.pc under $PREFIX"
headers=/usr/include
for flag in $(pkg-config --variable=cxxflags vdr); do
  case $flag in -I?*) [ -f "${flag#-I}/vdr/plugin.h" ] && headers=${flag#-I} ;; esac
done
mkdir -p "$PREFIX/bin" "$PREFIX/include" "$PREFIX/lib/pkgconfig" "$PREFIX/share/locale/de_DE/LC_MESSAGES"
cp "$VDR_BIN" "$PREFIX/bin/vdr"
cp -r "$headers/vdr" "$PREFIX/include/"
cp "$VDR_LOCDIR/de_DE/LC_MESSAGES/vdr.mo" "$PREFIX/share/locale/de_DE/LC_MESSAGES/"
sed -E -e "s#^bindir=.*#bindir=$PREFIX/bin#" -e "s#^mandir=.*#mandir=$PREFIX/share/man#" \
       -e "s#^resdir=.*#resdir=$PREFIX/share/vdr#" -e "s#^libdir=.*#libdir=$PREFIX/lib/vdr#" \
       -e "s#^locdir=.*#locdir=$PREFIX/share/locale#" \
       -e "s#^(c|cxx)flags=(.*)#\\1flags=\\2 -I$PREFIX/include#" \
       "$(pkg-config --path vdr)" >"$PREFIX/lib/pkgconfig/vdr.pc"
export PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
export VDR=$PREFIX/bin/vdr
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
echo "--- test plugins and syslog shim (warnings are errors)"
vdr_build_test_plugins "$WORK/lib"
[ $failed -eq 0 ] || exit 1
echo "ok   plugin and test plugins built against VDR under $PREFIX, free of warnings"

echo "--- $VDR_BIN, German"
cp "$PLUGIN_LIB" "$WORK/lib/"
mkdir -p "$WORK/runs"
timeout 60 python3 "$HERE/driver.py" --vdr "$VDR_BIN" --lib "$WORK/lib" \
  --shim "$WORK/syslogshim.so" --work "$WORK/runs" \
  --locale "$PLUGIN_LOCALE" --vdr-locale "$VDR_LOCDIR" \
  --domain "$DOMAIN" --runs german
