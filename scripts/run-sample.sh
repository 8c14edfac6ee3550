#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Browses the bundled sample feed in the terminal host: installs what is
# missing of the build set (scripts/install-deps.sh build), builds into
# build/ (without the tests), writes a private configuration whose feed list
# points at samples/dozovid-bote.xml (a file:// URL, no network needed) and
# starts build/termhost with the plugin.
#
# On a terminal it runs interactively with the Deverezu menu already open
# (picked from VDR's main menu, so Back returns there); arrows, Enter = Ok,
# Backspace/Esc = Back, b = Blue (the notice), m = Menu, q = quit. Without a
# terminal it prints the screen at start, after opening the menu with its
# hotkey 5 and after opening the first item.
#
# The plugin keeps a copy of the feed it read in /tmp/deverezu.vdr. That
# name would then belong to whoever ran this, and in the sticky /tmp a VDR
# of another user could not replace it (it logs "couldn't write" on every
# opening). So termhost runs with a private /tmp of its own where a mount
# namespace can be had (unshare), and otherwise the copy it made is removed
# when it ends.
# DEVEREZU_BUILD_DIR chooses another build directory.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${DEVEREZU_BUILD_DIR:-build}

# Build output goes to standard error: standard output is for the screen.
bash scripts/install-deps.sh build >&2
cmake -S . -B "$BUILD" -DDEVEREZU_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target termhost deverezu >&2

# PRIVATE becomes termhost's /tmp where it can: the configuration is then
# /tmp/config inside, $PRIVATE/config outside.
PRIVATE=$(mktemp -d /tmp/deverezu-sample.XXXXXX)
COPY=/tmp/deverezu.vdr
copy_was_there=false
if [ -e "$COPY" ] || [ -L "$COPY" ]; then copy_was_there=true; fi
cleanup() {
  rm -rf "$PRIVATE"
  # Without the namespace: our own copy goes, anyone else's stays.
  if ! $copy_was_there && [ -f "$COPY" ] && [ ! -L "$COPY" ] && [ -O "$COPY" ]; then
    rm -f "$COPY"
  fi
}
trap cleanup EXIT
CONF=$PRIVATE/config
mkdir -p "$CONF/plugins"
# A "#" would start a comment in the list file and a space would break the
# URL: both are written percent-encoded.
FEED=$(printf '%s' "$ROOT/samples/dozovid-bote.xml" | sed -e 's/%/%25/g' -e 's/ /%20/g' -e 's/#/%23/g')
cat > "$CONF/plugins/deverezu.conf" <<EOF
# Written by scripts/run-sample.sh: the bundled sample feed.
Dozovid-Bote (sample): file://$FEED
EOF

# A machine without any locale set runs in plain ASCII, where every umlaut of
# the sample would show as "?": use the C library's UTF-8 locale then.
if [ "$(locale charmap 2>/dev/null)" = "ANSI_X3.4-1968" ]; then
  export LC_ALL=C.UTF-8
fi

# A private /tmp hides the real one: only when neither the sources nor the
# build lie in /tmp, and the namespace can be made (as root, or as a user
# where the kernel allows user namespaces).
INSIDE_CONF=$CONF
UNSHARE=()
BUILD_ABS=$(cd "$BUILD" && pwd)
case "$ROOT/ $BUILD_ABS/" in
  /tmp/*|*" /tmp/"*) ;;
  *)
    if [ "$(id -u)" -eq 0 ]; then UNSHARE=(unshare --mount --propagation private)
    else UNSHARE=(unshare --mount --propagation private --map-root-user); fi
    if "${UNSHARE[@]}" sh -c 'mount --bind "$1" /tmp' sh "$PRIVATE" 2>/dev/null; then
      INSIDE_CONF=/tmp/config
    else
      UNSHARE=()
    fi ;;
esac

# termhost ARGS...: runs the terminal host on the private configuration.
termhost() {
  if [ ${#UNSHARE[@]} -gt 0 ]; then
    "${UNSHARE[@]}" sh -c 'mount --bind "$1" /tmp && shift && exec "$@"' sh "$PRIVATE" \
      "$BUILD_ABS/termhost" -c "$INSIDE_CONF" -L "$BUILD_ABS" "$@"
  else
    "$BUILD_ABS/termhost" -c "$INSIDE_CONF" -L "$BUILD_ABS" "$@"
  fi
}

if [ -t 0 ] && [ -t 1 ]; then
  # The log would garble the screen: it goes to a file, shown on failure.
  status=0
  termhost -P deverezu -l 1 --log "$INSIDE_CONF/termhost.log" --open deverezu || status=$?
  if [ "$status" -ne 0 ] && [ -s "$CONF/termhost.log" ]; then
    cat "$CONF/termhost.log" >&2
  fi
  exit "$status"
else
  # The main menu, its hotkey 5 opens Deverezu, Ok opens the first item.
  termhost -P deverezu -l 1 --keys "5 Ok"
fi
