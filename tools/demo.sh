#!/usr/bin/env bash
# A real run of brisvol.exe under Wine: a private Wine environment, the
# sample cells on its clipboard, brisvol.ini beside the exe, the clipboard
# before and after. Stops what it started.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$PWD/build/windows
for program in wine wineserver Xvfb; do
  command -v "$program" >/dev/null || { echo "demo: $program is not installed (make deps)" >&2; exit 1; }
done
[ -x "$build/brisvol.exe" ] || { echo "demo: build brisvol.exe first (make build-windows)" >&2; exit 1; }

scratch=$(mktemp -d /tmp/brisvol-demo-XXXXXX)
xvfb_pid=
server_pid=
stop() {
  if [ -n "$server_pid" ]; then
    wineserver -k 2>/dev/null || true
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap stop EXIT

# Xvfb on a free display: it writes the display's number once it is ready.
exec 3> >(cat > "$scratch/display")
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 2>"$scratch/xvfb.log" &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "demo: Xvfb did not start" >&2; exit 1; }

unset LANG LANGUAGE LC_CTYPE LC_MESSAGES WINESERVER WINELOADER
export DISPLAY=":$(head -n1 "$scratch/display")"
export WINEPREFIX=$scratch/prefix WINEARCH=win32 WINEDEBUG=-all LC_ALL=en_US.UTF-8
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
wineserver -f -p 2>/dev/null &
server_pid=$!
echo "== making a private Wine environment (takes a few seconds)"
wine wineboot --init >/dev/null 2>&1

app=$WINEPREFIX/drive_c/brisvol
mkdir -p "$app"
cp "$build/brisvol.exe" "$app/"
cp examples/brisvol.ini "$app/"
cp examples/sheet.txt "$scratch/sheet.txt"

helper=$build/brisvol-e2e-helper.exe
show_clipboard() { wine "$helper" get-text | sed 's/\r$//'; echo; }

wine "$helper" set-text "Z:${scratch//\//\\}\\sheet.txt"
echo "== the clipboard before: examples/sheet.txt, as a spreadsheet copies cells"
show_clipboard
echo "== C:\\brisvol\\brisvol.ini"
cat examples/brisvol.ini
echo "== running C:\\brisvol\\brisvol.exe"
status=0
wine 'C:\brisvol\brisvol.exe' || status=$?
echo "exit code $status"
echo "== the clipboard after"
show_clipboard
