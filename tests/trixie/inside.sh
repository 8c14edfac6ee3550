#!/bin/bash
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# What tests/trixie/run.sh runs in the Debian 13 root, from the copy of the
# work tree there: the real-VDR end-to-end test with the plugin built by
# make, then the package test. Both run; the status is non-zero when either
# failed.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
echo "--- Debian $(cat /etc/debian_version): VDR $(pkg-config --modversion vdr)" \
     "(API $(pkg-config --variable=apiversion vdr), $(cat /usr/share/vdr-dev/abi-version))," \
     "Expat $(pkg-config --modversion expat), $(g++ --version | head -1)," \
     "lintian $(dpkg-query -W -f='${Version}' lintian)"
FAILED=()
echo "=== trixie: real VDR host (tests/vdr/run.sh)"
bash tests/vdr/run.sh || FAILED+=(tests/vdr/run.sh)
echo "=== trixie: the Debian package (tests/package/run.sh)"
# dpkg's and apt's syncs are of no use in a root thrown away after the run.
eatmydata bash tests/package/run.sh || FAILED+=(tests/package/run.sh)
if [ ${#FAILED[@]} -gt 0 ]; then
  echo "FAIL in Debian 13: ${FAILED[*]}"; exit 1
fi
