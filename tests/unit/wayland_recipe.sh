#!/usr/bin/env bash
# Runs brisvol-pipe's recipe for the Wayland clipboard in a private headless
# sway: rows ending in LF on the clipboard, and after the recipe the table,
# with wl-paste -n and with plain wl-paste (whose final LF, with --lf, only
# ends the last row). sway runs as an ordinary user: under root the recipe
# runs as the user nobody in a scratch directory of its own. Exits 77 when
# sway or wl-clipboard is missing or sway cannot start.
# Usage: wayland_recipe.sh PATH-TO-BRISVOL-PIPE
set -euo pipefail
skip() { echo "skipped: $*"; exit 77; }

if [ "${1:-}" != --inner ]; then
  pipe=$1
  for program in sway wl-copy wl-paste; do
    command -v "$program" >/dev/null || skip "$program is not installed (apt-get install sway wl-clipboard)"
  done
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/brisvol-wayland-XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  cp "$pipe" "$scratch/brisvol-pipe"
  cp "$0" "$scratch/recipe.sh"
  if [ "$(id -u)" != 0 ]; then
    bash "$scratch/recipe.sh" --inner "$scratch"
    exit
  fi
  command -v setpriv >/dev/null || skip "running as root, and setpriv is missing to run sway as another user"
  chown -R nobody:nogroup "$scratch"
  set +e
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH="$PATH" HOME="$scratch" bash "$scratch/recipe.sh" --inner "$scratch"
  exit
fi

scratch=$2
cd "$scratch"
unset DISPLAY WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$scratch/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
: >sway.config
sway_pid=
stop() {
  [ -z "$sway_pid" ] || { kill "$sway_pid" 2>/dev/null || true; wait "$sway_pid" 2>/dev/null || true; }
}
trap stop EXIT
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c sway.config >sway.log 2>&1 &
sway_pid=$!
for _ in $(seq 100); do
  socket=$(cd "$XDG_RUNTIME_DIR" && ls wayland-* 2>/dev/null | grep -v '\.lock$' | head -n1) || true
  [ -n "$socket" ] && break
  kill -0 "$sway_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "${socket:-}" ] || skip "sway did not start: $(tail -n 3 sway.log | tr '\n' ' ')"
export WAYLAND_DISPLAY=$socket

printf '<table >\r\n<tr>\r\n<td>Name</td><td>City</td>\r\n</tr>\r\n<tr>\r\n<td>Ada</td><td>London</td>\r\n</tr>\r\n</table>' >expected
for paste in "wl-paste -n" "wl-paste"; do
  printf 'Name\tCity\nAda\tLondon\n' | wl-copy 2>>wl-copy.log
  $paste | ./brisvol-pipe --lf | wl-copy 2>>wl-copy.log
  wl-paste -n >table
  if ! cmp -s table expected; then
    echo "after $paste | brisvol-pipe --lf | wl-copy the clipboard holds:"; od -c table | head -20
    exit 1
  fi
  echo "$paste | brisvol-pipe --lf | wl-copy: the clipboard holds the table"
done
