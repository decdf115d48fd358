#!/usr/bin/env bash
# dist.sh DIR: the packages of the Windows and the Linux build (each built
# already) in DIR, with the last commit's time as every file's time
# (SOURCE_DATE_EPOCH), so that one commit gives the same packages byte for
# byte wherever and whenever they are made.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1
if epoch=$(git log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$epoch
fi
rm -rf "$out"
cpack --config build/windows/CPackConfig.cmake -B "$out"
cpack --config build/host/CPackConfig.cmake -B "$out"
rm -rf "$out/_CPack_Packages"
# The web page, where the web build made it.
[ ! -f build/web/brisvol.html ] || cmake --install build/web --prefix "$out" >/dev/null
