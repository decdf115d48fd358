#!/usr/bin/env bash
# The table benchmark as built for 32-bit Windows, run under Wine in a
# private, throw-away Wine environment. Skips when Wine is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/windows/table_bench.exe
command -v wine >/dev/null || { echo "table bench under Wine: skipped, wine is not installed"; exit 0; }
[ -f "$exe" ] || { echo "table bench under Wine: build $exe first (make build-windows)" >&2; exit 1; }

export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/brisvol-table-bench-XXXXXX")
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY
wine "$exe"
