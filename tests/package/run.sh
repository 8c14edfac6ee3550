#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# The Debian package as a user gets it: builds it, source and binary, with
# dpkg-buildpackage from the tree's "make dist" archive, checks both with
# lintian and the binary's dependency on VDR, then installs,
# reinstalls, removes and purges it in this very system with apt-get, also
# with a user's hand-made files in its way, and runs the installed library in
# the real-VDR end-to-end test against the installed list. Needs root.
#
# Only the package vdr-plugin-deverezu and the files at its names are
# touched; what was there before (the package itself, a user's files) is
# put back at the end, and that is checked too.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
PKG=vdr-plugin-deverezu

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP the package test installs into the system and needs root"
  exit 0
fi
if ! command -v dpkg-buildpackage >/dev/null || ! command -v lintian >/dev/null ||
   ! command -v dpkg-repack >/dev/null || ! pkg-config --exists vdr; then
  bash "$ROOT/scripts/install-deps.sh"
fi

# One package test at a time on this machine.
exec 9>"/var/lock/$PKG-test.lock"
flock -w 900 9 || { echo "FAIL another package test holds /var/lock/$PKG-test.lock"; exit 1; }

API=$(pkg-config --variable=apiversion vdr)
DOMAIN=$(make --no-print-directory -s -C "$ROOT" print-domain)
LIBFILE=$(pkg-config --variable=libdir vdr)/libvdr-deverezu.so.$API
CONF_AVAIL=/etc/vdr/conf.avail/deverezu.conf
CONF_LINK=/etc/vdr/conf.d/50-deverezu.conf
LIST=/etc/vdr/plugins/deverezu.conf
LIST_LINK=/var/lib/vdr/plugins/deverezu.conf
DOC=/usr/share/doc/$PKG

BASE=/var/tmp
WORK=$(mktemp -d "$BASE/deverezu-package.XXXXXX")
APT=(apt-get -y -q -o DPkg::Lock::Timeout=600)
export DEBIAN_FRONTEND=noninteractive

FAILED=0
check() {  # name, command...: ok when the command succeeds
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; FAILED=$((FAILED + 1)); fi
}
fail() { echo "FAIL $*"; FAILED=$((FAILED + 1)); exit 1; }
not() { ! "$@"; }

# dpkg's status of the package; "not-installed" also when dpkg knows it no more.
status() {
  local s
  s=$(dpkg-query -W -f='${Status}' "$PKG" 2>/dev/null) || s=not-installed
  [ "$s" = "unknown ok not-installed" ] && s=not-installed
  echo "$s"
}
# What exists at the package's names and beside them (backups, a user's
# files, the scripts' marks), relative to /.
present() {
  local p
  for p in "$LIBFILE" "$CONF_AVAIL"* "$CONF_LINK"* "$LIST"* "$LIST_LINK"* "$DOC" \
           /usr/share/locale/*/LC_MESSAGES/"$DOMAIN".mo; do
    if [ -e "$p" ] || [ -L "$p" ]; then echo "${p#/}"; fi
  done
}
# What is at those names: type, link target, mode, owner, contents.
inventory() {
  local p
  present | while read -r p; do
    find "/$p" -printf '%p %y %l %m %u:%g\n' | sort
    find "/$p" -type f -exec md5sum {} + | sort
  done
}
apt_do() {  # log name, apt-get arguments...
  local log="$WORK/$1.log"; shift
  if ! "${APT[@]}" "$@" </dev/null >"$log" 2>&1; then
    cat "$log"; return 1
  fi
}
clear_ours() {
  if [ "$(status)" != not-installed ]; then
    dpkg --purge "$PKG" >/dev/null
  fi
  present | while read -r p; do rm -rf "/${p:?}"; done
}

# dpkg's record of the package: status, version, conffiles with the hashes
# of their packaged contents (what an upgrade compares an edit against).
record() {
  [ "$(status)" = not-installed ] || dpkg-query -W -f='${Status} ${Version}\n${Conffiles}\n' "$PKG"
}
md5() { md5sum <"$1" | cut -d' ' -f1; }

# --- what the machine has before
BEFORE=$(status)
case $BEFORE in
  "install ok installed") (cd "$WORK" && dpkg-repack "$PKG" >/dev/null) || fail "dpkg-repack $PKG" ;;
  "deinstall ok config-files"|not-installed) ;;
  *) fail "$PKG is in the state '$BEFORE'; repair it before running this test" ;;
esac
inventory >"$WORK/before.txt"
record >"$WORK/record-before.txt"
present >"$WORK/present.txt"
tar -C / -cpf "$WORK/before.tar" -T "$WORK/present.txt"

# The package to install again, from SOURCE (a .deb): its conffiles get the
# contents dpkg had recorded, taken from SOURCE or the built package, so
# edits restored on top count as edits again. Where neither has them, the
# edit will count as the package's content, which is noted.
restore_deb() {
  local tree="$WORK/restore" path hash
  rm -rf "$tree"
  dpkg-deb -R "$1" "$tree" || return 1
  sed -i "s/^Version: .*/Version: $(sed -n '1s/.* //p' "$WORK/record-before.txt")/" "$tree/DEBIAN/control"
  while read -r path hash _; do
    [ -f "$tree$path" ] && [ "$(md5 "$tree$path")" = "$hash" ] && continue
    if [ -n "$DEB" ] && dpkg-deb --fsys-tarfile "$DEB" | tar -xOf - ".$path" >"$WORK/packaged" 2>/dev/null &&
       [ "$(md5 "$WORK/packaged")" = "$hash" ]; then
      cp "$WORK/packaged" "$tree$path"
    else
      echo "note: no packaged content of $path at hand; dpkg now takes its edit for the package's"
      APPROXIMATE=1
    fi
  done < <(sed -n 's/^ \(\/[^ ]*\) \([0-9a-f]*\).*/\1 \2/p' "$WORK/record-before.txt")
  dpkg-deb -b "$tree" "$WORK/restore.deb" >/dev/null
}

restore() {
  set +e
  APPROXIMATE=0
  clear_ours
  case $BEFORE in
    "install ok installed")
      restore_deb "$WORK"/"$PKG"_*.deb && dpkg -i "$WORK/restore.deb" >/dev/null ;;
    "deinstall ok config-files")
      restore_deb "$DEB" && dpkg -i "$WORK/restore.deb" >/dev/null && dpkg --remove "$PKG" >/dev/null ;;
  esac
  present | while read -r p; do rm -rf "/${p:?}"; done
  tar -C / -xpf "$WORK/before.tar"
  inventory >"$WORK/after.txt"
  record >"$WORK/record-after.txt"
  if [ "$APPROXIMATE" = 1 ]; then
    sed -i 's/ [0-9a-f]\{32\}/ HASH/' "$WORK/record-before.txt" "$WORK/record-after.txt"
  fi
  if cmp -s "$WORK/record-before.txt" "$WORK/record-after.txt" && cmp -s "$WORK/before.txt" "$WORK/after.txt"; then
    echo "ok   the machine has what it had before ($BEFORE)"
  else
    echo "FAIL not restored: package '$(status)', was '$BEFORE'"
    diff "$WORK/record-before.txt" "$WORK/record-after.txt"
    diff "$WORK/before.txt" "$WORK/after.txt"
    FAILED=$((FAILED + 1))
  fi
  rm -rf "$WORK"
  echo "$FAILED failed"
  [ "$FAILED" -eq 0 ]
}
trap 'rc=$?; restore || rc=1; exit $rc' EXIT
DEB=""

# --- build from the source archive
echo "--- make dist, dpkg-buildpackage -us -uc (source and binary)"
mkdir -p "$WORK/tree" "$WORK/dist" "$WORK/tmp"
if git -C "$ROOT" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard) |
    (cd "$ROOT" && xargs -0 cp -p --parents -t "$WORK/tree" 2>/dev/null || true)
else
  cp -a "$ROOT/." "$WORK/tree/"
fi
make -C "$WORK/tree" dist TMPDIR="$WORK/tmp" >"$WORK/dist.log" 2>&1 || { cat "$WORK/dist.log"; fail "make dist"; }
tar -xzf "$WORK/tree"/vdr-deverezu-*.tgz -C "$WORK/dist"
SRC=$(echo "$WORK"/dist/deverezu-*)
for f in COPYING HISTORY samples/deverezu.conf debian/rules po docs/reading.md; do
  check "make dist carries $f" test -e "$SRC/$f"
done
cp -a "$SRC" "$WORK/clean-src"
(cd "$SRC" && dpkg-buildpackage -us -uc) >"$WORK/build.log" 2>&1 || { tail -40 "$WORK/build.log"; fail "dpkg-buildpackage"; }
VERSION=$(dpkg-parsechangelog -l "$SRC/debian/changelog" -S Version)
DEB=$(echo "$WORK/dist/${PKG}_${VERSION}_"*.deb)
[ -f "$DEB" ] || fail "no package built"
check "the build's test loads the library into VDR" grep -q "^deverezu ($VERSION) - " "$WORK/build.log"
check "the package's compile and link are free of warnings" not grep -E 'warning:|error:' "$WORK/build.log"
# VDR loads the library only by the API version in its name, which Debian's
# ABI name alone does not pin down (Debian 12 and 13 share one): the
# package's bounds on vdr admit the VDR it was built against and refuse the
# other releases' VDR.
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
has_all() { local text=$1 p; shift; for p; do grep -qF -- "$p" <<<"$text" || return 1; done; }
check "Depends has Debian's VDR ABI and vdr (>= $API), the API of the library's name" \
  has_all "$DEPENDS" "$(cat /usr/share/vdr-dev/abi-version)" "vdr (>= $API)"
admits() {  # VDR version: true when every bound on vdr in Depends holds for it
  local op ver
  while read -r op ver; do
    dpkg --compare-versions "$1" "$op" "$ver" || return 1
  done < <(grep -o 'vdr ([<>=]* [^)]*)' <<<"$DEPENDS" | sed 's/^vdr (\(.*\) \(.*\))$/\1 \2/')
}
VDR_BUILT=$(pkg-config --modversion vdr)
# The VDR of Debian 12 (bookworm), of Debian 13 (trixie) and of a point release of 13.
for v in 2.6.0-1.1 2.6.9-3 2.6.9-3+deb13u1; do
  if [ "${v%%-*}" = "$VDR_BUILT" ]; then
    check "Depends admits vdr $v, the VDR built against" admits "$v"
  else
    check "Depends refuses vdr $v (built against $VDR_BUILT)" not admits "$v"
  fi
done
# A package build leaves debhelper's files in debian/: make dist in the built
# tree packs the same files as from the clean one.
dist_files() { tar -tzf "$1"/vdr-deverezu-*.tgz | sed 's|^[^/]*/||' | sort; }
make -C "$SRC" dist TMPDIR="$WORK/tmp" >"$WORK/dist-again.log" 2>&1 || { cat "$WORK/dist-again.log"; fail "make dist after the build"; }
check "make dist after dpkg-buildpackage packs the same files" \
  test "$(dist_files "$SRC")" = "$(dist_files "$WORK/tree")"
rm -f "$SRC"/vdr-deverezu-*.tgz
# The build's test, in a tree where nothing was built: it fails, unless nocheck skips it.
build_test() { (cd "$WORK/clean-src" && env "$@" debian/rules override_dh_auto_test >/dev/null 2>&1); }
check "DEB_BUILD_OPTIONS=nocheck skips the build's test" build_test DEB_BUILD_OPTIONS=nocheck
check "without nocheck the build's test runs (and fails with nothing built)" not build_test DEB_BUILD_OPTIONS=

echo "--- lintian -I --pedantic"
lintian -I --pedantic "$WORK/dist/${PKG}_${VERSION}_"*.changes 2>&1 | grep -v '^running with root privileges' | tee "$WORK/lintian.log" || true
check "lintian: no error or warning" test -z "$(grep -E '^[EW]: ' "$WORK/lintian.log")"

# A file of the built package, read from the .deb.
from_deb() { dpkg-deb --fsys-tarfile "$DEB" | tar -xOf - ".$1"; }
enabled_count() { vdr --showargs | grep -cx -- '--plugin=deverezu' || true; }
vdr_config_dir() { vdr --showargs | sed -n 's/^--config=//p' | tail -1; }
same_as_deb() { cmp -s "$1" <(from_deb "$1"); }
is_link_to() { [ -L "$1" ] && [ "$(readlink -f "$1")" = "$(readlink -f "$2")" ]; }
gone() { local p; for p in "$@"; do if [ -e "$p" ] || [ -L "$p" ]; then return 1; fi; done; }
has_text() { [ -f "$1" ] && [ ! -L "$1" ] && [ "$(cat "$1")" = "$2" ]; }
# The relative links of the shipped README (docs/x.md, docs/x.png, anchors
# dropped) all name files shipped beside it.
readme_links_shipped() {
  local link missing=0
  while read -r link; do
    [ -e "$DOC/${link%%#*}" ] || { echo "     missing: $link"; missing=1; }
  done < <(grep -o '](\([^)#:][^):]*\))' "$DOC/README.md" | sed 's/^](//; s/)$//')
  return "$missing"
}
is_conffile() { dpkg-query -W -f='${Conffiles}\n' "$PKG" | grep -q "^ $1 "; }

clear_ours

echo "--- install on a machine without the package"
apt_do install install "$DEB" || fail "apt-get install $DEB"
check "installed" test "$(status)" = "install ok installed"
check "the library in VDR's plugin directory" same_as_deb "$LIBFILE"
check "conf.avail file and its link in conf.d" is_link_to "$CONF_LINK" "$CONF_AVAIL"
check "the sample list is the conffile $LIST" cmp -s "$LIST" "$ROOT/samples/deverezu.conf"
check "... registered as a conffile" is_conffile "$LIST"
check "VDR's plugin configuration directory links to it" test "$(readlink "$LIST_LINK")" = "$LIST"
check "VDR's configuration directory is the one linked" test "$(vdr_config_dir)/plugins/deverezu.conf" = "$LIST_LINK"
check "README shipped" test -f "$DOC/README.md"
check "every page and picture README links is shipped beside it" readme_links_shipped
check "HISTORY shipped as the upstream changelog" cmp -s <(zcat "$DOC/changelog.gz") "$ROOT/HISTORY"
for po in "$ROOT"/po/*.po; do
  lang=$(basename "$po" .po)
  check "catalogue $lang installed" test -f "/usr/share/locale/$lang/LC_MESSAGES/$DOMAIN.mo"
done
check "vdr --showargs lists --plugin=deverezu once" test "$(enabled_count)" = 1

echo "--- the installed library in the real-VDR end-to-end test, with the installed list"
check "end-to-end test" bash "$ROOT/tests/vdr/run.sh" --lib "$LIBFILE" --list "$LIST_LINK"

echo "--- reinstall over an edited conffile with the plugin disabled"
echo "# mine" >>"$LIST"
cp -p "$LIST" "$WORK/edited-list"
rm "$CONF_LINK"
apt_do reinstall install --reinstall "$DEB" || fail "apt-get install --reinstall"
check "the edited conffile is kept, nothing asked" cmp -s "$LIST" "$WORK/edited-list"
check "a disabled plugin stays disabled" test "$(enabled_count)" = 0
ln -s ../conf.avail/deverezu.conf "$CONF_LINK"

echo "--- remove, install again, purge"
apt_do remove remove "$PKG" || fail "apt-get remove"
check "remove: the library and the conf.d link are gone" gone "$LIBFILE" "$CONF_LINK"
check "remove: VDR no longer loads the plugin" test "$(enabled_count)" = 0
check "remove: the conffiles stay" test -f "$CONF_AVAIL" -a -f "$LIST"
apt_do install-again install "$DEB" || fail "apt-get install after remove"
check "install after remove: enabled once again" test "$(enabled_count)" = 1
check "install after remove: the edited conffile is kept" cmp -s "$LIST" "$WORK/edited-list"
apt_do purge purge "$PKG" || fail "apt-get purge"
check "purge: not installed" test "$(status)" = not-installed
check "purge: library, conf.avail file, conf.d link, conffile, list link all gone" \
  gone "$LIBFILE" "$CONF_AVAIL" "$CONF_LINK" "$LIST" "$LIST_LINK"
check "purge: VDR no longer loads the plugin" test "$(enabled_count)" = 0
clear_ours

echo "--- a list the user wrote before the package came"
MINE="Mine: http://mine.example/feed.rss"
echo "$MINE" >"$LIST_LINK"
apt_do install-user-list install "$DEB" || fail "apt-get install with a user's list"
check "VDR still reads the user's list" has_text "$(vdr_config_dir)/plugins/deverezu.conf" "$MINE"
check "the sample conffile is installed beside it" same_as_deb "$LIST"
apt_do purge-user-list purge "$PKG" || fail "apt-get purge with a user's list"
check "purge keeps the user's list" has_text "$LIST_LINK" "$MINE"
check "purge removes the conffile" gone "$LIST"
clear_ours

echo "--- hand-made files that enable the plugin"
# name | conf.d file: a text, or @ for a link to the conf.avail file |
# hand-made conf.avail file (none when empty) | which hand-made file is to be
# kept as NAME.handmade since it holds more than "[deverezu]" (none: removed)
CASES=(
  "the old README's conf.d file|[deverezu]||"
  "a conf.d file with more in it|# mine
[deverezu]
--unused||$CONF_LINK"
  "the source route, conf.avail file and link|@|#
[deverezu]|"
  "the source route, conf.avail file with more in it|@|[deverezu] # mine
-x|$CONF_AVAIL"
)
n=0
for c in "${CASES[@]}"; do
  IFS='|' read -r -d '' name link avail kept <<<"$c" || true
  kept=${kept%$'\n'}
  n=$((n + 1))
  echo "- $name"
  mkdir -p /etc/vdr/conf.d /etc/vdr/conf.avail
  if [ -n "$avail" ]; then
    printf '%s\n' "$avail" >"$CONF_AVAIL"
    # A library left by "make install" from source is replaced, too.
    echo "built from source" >"$LIBFILE"
  fi
  if [ "$link" = "@" ]; then ln -s ../conf.avail/deverezu.conf "$CONF_LINK"; else printf '%s\n' "$link" >"$CONF_LINK"; fi
  if [ -n "$kept" ]; then kept_text=$(cat "$kept"); fi
  if apt_do "install-case$n" install "$DEB"; then
    check "$name: installed" test "$(status)" = "install ok installed"
    check "$name: enabled once, through the package's link" test "$(enabled_count)" = 1 -a -L "$CONF_LINK"
    check "$name: the package's conf.avail file" same_as_deb "$CONF_AVAIL"
    check "$name: the package's library" same_as_deb "$LIBFILE"
    for f in "$CONF_AVAIL" "$CONF_LINK"; do
      if [ "$f" = "$kept" ]; then
        check "$name: the hand-made $f kept as $f.handmade" has_text "$f.handmade" "$kept_text"
      else
        check "$name: no $f.handmade" gone "$f.handmade"
      fi
    done
    apt_do "purge-case$n" purge "$PKG" || fail "apt-get purge"
    check "$name: purge leaves the plugin disabled" test "$(enabled_count)" = 0
  else
    check "$name: apt-get install" false
  fi
  clear_ours
done
