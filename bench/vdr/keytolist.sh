#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# The benchmark's real-VDR stage: the time from the key press on
# " 5 Deverezu" to the item list on screen, in Debian's VDR 2.6 with its
# default message time, on the inputs typical and max served from loopback,
# beside the time DownloadAndParse takes in those very openings.
#
#   bash bench/vdr/keytolist.sh [--plugin-src DIR] [--openings N] [--log-level N]
#                               [--server python|native]
#
# --plugin-src builds the plugin from another source tree (such as an older
# commit unpacked with "git archive"), for figures before and after a change.
# --log-level is VDR's -l (default 3, where the plugin's debug lines are
# written; 2 leaves them out). --server native serves the feeds from the
# in-process benchmark's server instead of the end-to-end test's.
# Everything lives in one temporary directory that is removed at the end.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
SRC=$ROOT
OPENINGS=10
LOG_LEVEL=3
SERVER=python
while [ $# -gt 0 ]; do
  case "$1" in
    --plugin-src) SRC=$(cd "$2" && pwd); shift 2 ;;
    --openings) OPENINGS=$2; shift 2 ;;
    --log-level) LOG_LEVEL=$2; shift 2 ;;
    --server) SERVER=$2; shift 2 ;;
    *) echo "usage: $0 [--plugin-src DIR] [--openings N] [--log-level N] [--server python|native]" >&2; exit 2 ;;
  esac
done

# shellcheck source=tests/vdr/build.sh
. "$ROOT/tests/vdr/build.sh"
vdr_work_dir deverezu-keytolist
mkdir -p "$WORK/inputs" "$WORK/runs"

# The plugin as VDR users build it: the root Makefile, make install.
vdr_build_plugin "$SRC"
# The end-to-end test's device and OSD recorder, the log shim; the timer.
vdr_build_test_plugins "$WORK/lib"
cp "$PLUGIN_LIB" "$WORK/lib/"
gcc -O2 -Wall -Wextra -Werror -fPIC -shared -o "$WORK/daptimer.so" "$HERE/daptimer.c" -ldl
g++ -O2 -std=gnu++17 -Wall -Wextra -Werror -I "$ROOT" -o "$WORK/dumpinputs" "$HERE/dumpinputs.cpp" "$ROOT/bench/inputs.cpp"
g++ -O2 -std=gnu++17 -Wall -Wextra -Werror -pthread -o "$WORK/feedserve" "$HERE/feedserve.cpp" "$ROOT/bench/server.cpp"
"$WORK/dumpinputs" "$WORK/inputs" >/dev/null

echo "--- real VDR: key press on \" 5 Deverezu\" to the list on screen (plugin from $SRC)"
timeout 600 python3 "$HERE/keytolist.py" --vdr "$VDR_BIN" --lib "$WORK/lib" \
  --shim "$WORK/syslogshim.so:$WORK/daptimer.so" --work "$WORK/runs" \
  --inputs "$WORK/inputs" --openings "$OPENINGS" --log-level "$LOG_LEVEL" \
  --server "$SERVER" --feedserve "$WORK/feedserve"
