#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# The plugin on Debian 13 (trixie), as its users get it: a trixie system
# root made with mmdebstrap from the Debian mirror this machine's apt uses,
# and in a throw-away overlay of it the plugin built with make (free of
# warnings) and run in trixie's VDR (tests/vdr/run.sh), then the Debian
# package built, checked with trixie's lintian, installed, reinstalled,
# removed and purged there (tests/package/run.sh). Needs root.
#
#   run.sh [--fresh]
#
# The root is kept in $DEVEREZU_CACHE/trixie (default /var/cache/deverezu)
# with the .debs it was made from, and made anew when it is missing, a week
# (MAX_AGE_DAYS) old, made from another package list, locale or mirror, by
# another mmdebstrap or make_root, or when --fresh is given. Each run gets
# its own overlay, mount and PID namespace: what the tests do inside
# (packages installed, VDR started) ends with the run, and the kept root
# stays as it was made.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
echo "=== Debian 13 (trixie): tests/trixie/run.sh"

SUITE=trixie
MAX_AGE_DAYS=7
# What the build, tests/vdr and tests/package need, by trixie's names
# (mount: VDR's private /tmp; locales: a locale that translates).
PACKAGES=(
  build-essential g++ make pkgconf gettext
  libcurl4-openssl-dev libexpat1-dev
  vdr vdr-dev libpng-dev python3 locales mount
  debhelper dpkg-dev lintian dpkg-repack
)
# The locales tests/vdr runs VDR under, generated in the root, as
# /etc/locale.gen's lines ("NAME CHARSET", the charset without @modifier).
RUN_LOCALES=$(sed -n '/^[^#]/{s/^\([^.]*\.\([^@]*\).*\)$/\1 \2/;p}' "$ROOT/tests/vdr/run-locale")
FRESH=0
case ${1:-} in
  --fresh) FRESH=1 ;;
  "") ;;
  *) echo "usage: $0 [--fresh]" >&2; exit 2 ;;
esac

# Under CI the stage must run; elsewhere a machine that can't run it skips.
cannot_run() {
  if [ "${CI:-}" = true ]; then echo "FAIL the Debian 13 stage cannot run: $*"; exit 1; fi
  echo "SKIP the Debian 13 stage: $*"; exit 0
}
[ "$(id -u)" -eq 0 ] || cannot_run "it needs root (mmdebstrap's root mode, chroot and mounts)"
if ! command -v mmdebstrap >/dev/null || ! command -v eatmydata >/dev/null; then
  bash "$ROOT/scripts/install-deps.sh"
fi
unshare --mount --pid --fork true 2>/dev/null ||
  cannot_run "no mount and PID namespaces here (unshare --mount --pid failed)"

# The sources this machine's apt reads, in one-line form ("URI SUITE"), from
# sources.list and the deb822 .sources files.
apt_sources() {
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\)[[:space:]]\+\([^[:space:]]\+\).*/\2 \3/p'
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
         { types = uris = suites = ""; enabled = 1
           for (i = 1; i <= NF; i++) {
             if ($i ~ /^Types:/) types = substr($i, 7)
             else if ($i ~ /^URIs:/) uris = substr($i, 6)
             else if ($i ~ /^Suites:/) suites = substr($i, 8)
             else if ($i ~ /^Enabled:[[:space:]]*no/) enabled = 0
           }
           if (!enabled || types !~ /(^|[[:space:]])deb([[:space:]]|$)/) next
           nu = split(uris, u, " "); ns = split(suites, s, " ")
           for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) print u[a], s[b] }' "$f"
  done
}
# The URI this machine's apt takes its Debian suite SUITE from.
suite_uri() {
  apt_sources | awk -v want="$1" '$2 == want { print $1; exit }'
}
# shellcheck source=/dev/null
CODENAME=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$CODENAME" ] || cannot_run "this machine's Debian release has no code name in /etc/os-release"
MIRROR=$(suite_uri "$CODENAME")
SECURITY=$(suite_uri "$CODENAME-security")
[ -n "$MIRROR" ] || cannot_run "no source of Debian's $CODENAME in /etc/apt/sources.list*"
SOURCES=("deb $MIRROR $SUITE main" "deb $MIRROR $SUITE-updates main")
[ -z "$SECURITY" ] || SOURCES+=("deb $SECURITY $SUITE-security main")

CACHE=${DEVEREZU_CACHE:-/var/cache/deverezu}/$SUITE
SYSROOT=$CACHE/root
DEBS=$CACHE/debs
mkdir -p "$CACHE"
# make_root: the root, made in root.new and moved into place when complete.
# The .debs of the last making are handed in (apt fetches only what changed)
# and kept afterwards, those of this making only.
make_root() {
  local made=$SECONDS packages locale_hook=()
  packages=$(IFS=,; echo "${PACKAGES[*]}")
  if [ -n "$RUN_LOCALES" ]; then
    locale_hook=(--customize-hook="echo '$RUN_LOCALES' >>\"\$1/etc/locale.gen\" && chroot \"\$1\" locale-gen")
  fi
  # --one-file-system: never into what an interrupted making left mounted.
  rm -rf --one-file-system "$SYSROOT.new" "$DEBS.new"
  mkdir -p "$DEBS" "$DEBS.new"
  echo "--- mmdebstrap $SUITE from $MIRROR (${#PACKAGES[@]} packages and their dependencies)"
  # In namespaces of its own, mmdebstrap's mounts in the root end with it.
  if ! unshare --mount --pid --fork --kill-child --propagation private mmdebstrap --mode=root --variant=apt --format=directory \
      --aptopt='APT::Install-Recommends "false"' \
      --hook-dir=/usr/share/mmdebstrap/hooks/eatmydata --include=eatmydata \
      --include="$packages" --skip=download/empty \
      --setup-hook="mkdir -p \"\$1/var/cache/apt/archives\" && cp -l \"$DEBS\"/*.deb \"\$1/var/cache/apt/archives/\" 2>/dev/null || true" \
      --customize-hook="mv \"\$1\"/var/cache/apt/archives/*.deb \"$DEBS.new/\"" \
      ${locale_hook[@]+"${locale_hook[@]}"} \
      "$SUITE" "$SYSROOT.new" "${SOURCES[@]}" >"$CACHE/mmdebstrap.log" 2>&1; then
    tail -30 "$CACHE/mmdebstrap.log"; echo "FAIL mmdebstrap (log: $CACHE/mmdebstrap.log)"; exit 1
  fi
  rm -rf --one-file-system "$SYSROOT" "$DEBS" "$CACHE/recipe"
  mv "$SYSROOT.new" "$SYSROOT"
  mv "$DEBS.new" "$DEBS"
  echo "$RECIPE" >"$CACHE/recipe"
  echo "--- root made in $((SECONDS - made)) s ($(du -sh "$SYSROOT" | cut -f1), $(find "$DEBS" -name '*.deb' | wc -l) .debs kept)"
}

# What the root is made from, the way of making it included; a root made
# from anything else is stale, and so is one older than MAX_AGE_DAYS.
RECIPE=$(printf '%s\n' "mmdebstrap $(mmdebstrap --version)" "${SOURCES[@]}" "${PACKAGES[@]}" \
  "locales ${RUN_LOCALES:-none}" "$(declare -f make_root)")
fresh_root() {
  [ "$FRESH" = 0 ] && [ -f "$CACHE/recipe" ] && [ "$(cat "$CACHE/recipe")" = "$RECIPE" ] &&
    [ -z "$(find "$CACHE/recipe" -mtime +"$((MAX_AGE_DAYS - 1))")" ]
}

# Shared while the root is used, exclusive while it is made.
exec 8>"$CACHE/lock"
flock -s 8
if ! fresh_root; then
  flock -x 8
  fresh_root || make_root
  FRESH=0
  flock -s 8
else
  echo "--- the root of $(date -ur "$CACHE/recipe" '+%F %H:%M') UTC is used ($SYSROOT)"
fi

# The run's overlay; the work tree is copied into its upper layer as
# /build/deverezu (the user's tree is not bind-mounted).
RUN=$(mktemp -d /var/tmp/deverezu-trixie.XXXXXX)
trap 'rm -rf --one-file-system "$RUN"' EXIT
mkdir -p "$RUN/upper/build/deverezu" "$RUN/work" "$RUN/merged"
if git -C "$ROOT" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard) |
    (cd "$ROOT" || exit 1; xargs -0 cp -p --parents -t "$RUN/upper/build/deverezu" 2>/dev/null || true)
else
  cp -a "$ROOT/." "$RUN/upper/build/deverezu/"
fi

# Inside: the overlay (or, where the file system can't carry one, a copy of
# the root), a fresh /proc for the PID namespace, read-only /sys, a /dev
# with the usual nodes only, an empty /tmp. All mounts and processes end
# with the namespace, and the namespace ends with this script.
# shellcheck disable=SC2016  # expanded by the inner shell
INSIDE='
set -e
M=$1
if ! mount -t overlay overlay -o "lowerdir=$2,upperdir=$3,workdir=$4" "$M" 2>/dev/null; then
  echo "note: no overlay mount here; the run works on a copy of the root"
  cp -a "$2/." "$M/" && cp -a "$3/." "$M/"
  mount --bind "$M" "$M"  # a mount point, as unshare --propagation in it needs
fi
mount -t proc proc "$M/proc"
mount -t sysfs -o ro sysfs "$M/sys"
mount -t tmpfs -o mode=755 dev "$M/dev"
for n in null zero full random urandom tty; do
  touch "$M/dev/$n"; mount --bind "/dev/$n" "$M/dev/$n"
done
mkdir "$M/dev/pts" "$M/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$M/dev/pts"
ln -s pts/ptmx "$M/dev/ptmx"
ln -s /proc/self/fd "$M/dev/fd"
mount -t tmpfs -o mode=1777 shm "$M/dev/shm"
mount -t tmpfs -o mode=1777 tmp "$M/tmp"
exec chroot "$M" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  LANG=C.UTF-8 CI="${CI:-}" /bin/bash /build/deverezu/tests/trixie/inside.sh
'
unshare --mount --pid --fork --kill-child --propagation private \
  /bin/bash -c "$INSIDE" inside "$RUN/merged" "$SYSROOT" "$RUN/upper" "$RUN/work"
echo "=== $SUITE: all passed"
