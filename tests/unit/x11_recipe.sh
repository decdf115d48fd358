#!/usr/bin/env bash
# Runs brisvol-pipe's recipes for the X11 clipboard on a private Xvfb server:
# rows ending in LF on the clipboard, as Linux spreadsheets put them there,
# and after the recipe the table, as text and then as text/html with its
# charset line. Exits 77 when xclip or Xvfb is missing.
# Usage: x11_recipe.sh PATH-TO-BRISVOL-PIPE
set -euo pipefail
pipe=$1
for program in xclip Xvfb; do
  command -v "$program" >/dev/null || { echo "skipped: $program is not installed (apt-get install xclip xvfb)"; exit 77; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/brisvol-x11-XXXXXX")
xvfb_pid=
stop() {
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  rm -rf "$scratch"
}
trap stop EXIT

exec 3> >(cat >"$scratch/display")
Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 2>"$scratch/xvfb.log" &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "Xvfb did not start:"; cat "$scratch/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$scratch/display")"

# Whether `file` holds the bytes of `expected` (printf's format); else what it holds.
expect() {
  local file=$1 what=$2
  printf "$3" >"$scratch/expected"
  if ! cmp -s "$file" "$scratch/expected"; then
    echo "$what: the clipboard holds:"; od -c "$file" | head -20
    exit 1
  fi
  echo "$what: the clipboard holds the table"
}

printf 'Name\tCity\nAda\tLondon\n' | xclip -selection clipboard 2>/dev/null
xclip -o -selection clipboard | "$pipe" --lf | xclip -selection clipboard 2>/dev/null
xclip -o -selection clipboard >"$scratch/table"
expect "$scratch/table" text '<table >\r\n<tr>\r\n<td>Name</td><td>City</td>\r\n</tr>\r\n<tr>\r\n<td>Ada</td><td>London</td>\r\n</tr>\r\n</table>'

# The HTML recipe, with UTF-8 cells.
printf 'Name\tCity\nZo\303\253\tK\303\266ln\n' | xclip -selection clipboard 2>/dev/null
xclip -o -selection clipboard | "$pipe" --lf |
  { printf '<meta charset="utf-8">'; cat; } |
  xclip -selection clipboard -t text/html 2>/dev/null
xclip -o -selection clipboard -t TARGETS >"$scratch/targets"
grep -qx text/html "$scratch/targets" || { echo "text/html is not offered:"; cat "$scratch/targets"; exit 1; }
xclip -o -selection clipboard -t text/html >"$scratch/html"
expect "$scratch/html" text/html '<meta charset="utf-8"><table >\r\n<tr>\r\n<td>Name</td><td>City</td>\r\n</tr>\r\n<tr>\r\n<td>Zo\303\253</td><td>K\303\266ln</td>\r\n</tr>\r\n</table>'
