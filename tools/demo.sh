#!/usr/bin/env bash
# A real run of brisvol.exe under Wine on examples/sheet.txt, with
# examples/brisvol.ini beside it: the clipboard before and after. The Wine
# session is the tests' own (tests/e2e/session), made and ended by the small
# host program brisvol-demo, which this builds first.
set -euo pipefail
cd "$(dirname "$0")/.."

[ -x build/windows/brisvol.exe ] || { echo "demo: build brisvol.exe first (make build-windows)" >&2; exit 1; }
mkdir -p build
log=build/demo-build.log
if ! { cmake --preset host && cmake --build --preset host --target brisvol-demo -j 8; } >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "demo: building brisvol-demo failed; the whole log is $log" >&2
  exit 1
fi
exec build/host/tests/e2e/brisvol-demo examples/sheet.txt examples/brisvol.ini
