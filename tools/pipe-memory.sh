#!/usr/bin/env bash
# brisvol-pipe's speed and memory as a whole process, on the 1,000,000-row
# sheet (about 71 MB): against mawk and a plain Python script that write the
# same bytes (rows split at CR LF, TAB replaced, one <tr> block per non-empty
# row), to /dev/null and to a file, medians of interleaved runs; its peak RSS
# there and on a 4 GB input.
set -euo pipefail
cd "$(dirname "$0")/.."
pipe=build/host/brisvol-pipe
runs=11
python=/usr/bin/python3
[ -x "$python" ] || python=python3
work=$(mktemp -d "${TMPDIR:-/tmp}/brisvol-pipe-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
build/host/bench/make_corpus sheet >"$work/in"
attributes='border=1'
printf '%s' "$attributes" >"$work/attributes"
# The table's frame around its rows, with those attributes.
opening="<table $attributes>"$'\r\n'
closing='</table>'

cat >"$work/table.awk" <<'AWK'
BEGIN { RS = "\r\n"; ORS = ""; print "<table border=1>\r\n" }
$0 != "" { gsub(/\t/, "</td><td>"); print "<tr>\r\n<td>" $0 "</td>\r\n</tr>\r\n" }
END { print "</table>" }
AWK
cat >"$work/table.py" <<'PY'
import sys
out = [b"<table border=1>\r\n"]
for row in sys.stdin.buffer.read().split(b"\r\n"):
    if row:
        out.append(b"<tr>\r\n<td>" + row.replace(b"\t", b"</td><td>") + b"</td>\r\n</tr>\r\n")
out.append(b"</table>")
sys.stdout.buffer.write(b"".join(out))
PY

run_pipe() { "$pipe" --attributes "$work/attributes" "$work/in"; }
run_mawk() { mawk -f "$work/table.awk" "$work/in"; }
run_python() { "$python" "$work/table.py" <"$work/in"; }

# All three write the same bytes.
run_pipe >"$work/out.pipe"
for tool in mawk python; do
  "run_$tool" >"$work/out.$tool"
  cmp -s "$work/out.pipe" "$work/out.$tool" || { echo "pipe bench: $tool writes other bytes than brisvol-pipe" >&2; exit 1; }
done

TIMEFORMAT=%3R
seconds() { { time "$1" >"$2"; } 2>&1; }  # seconds COMMAND OUTPUT
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A times
for target in /dev/null "$work/out"; do
  for tool in pipe mawk python; do times[$tool]=; done
  for _ in $(seq "$runs"); do
    for tool in pipe mawk python; do
      [ "$target" = /dev/null ] || rm -f "$target"  # a new file each time, not the old one's pages to drop
      times[$tool]+="$(seconds "run_$tool" "$target") "
    done
  done
  declare -A median_of
  for tool in pipe mawk python; do median_of[$tool]=$(tr ' ' '\n' <<<"${times[$tool]}" | grep . | median); done
  awk -v to="$target" -v p="${median_of[pipe]}" -v m="${median_of[mawk]}" -v y="${median_of[python]}" \
      -v null="$([ "$target" = /dev/null ] && echo 1 || echo 0)" 'BEGIN {
    mt = null ? 12 : 6; printf "brisvol-pipe sheet to %s: %.0f ms | mawk %.0f ms, mawk/pipe %.1f (target >= %d: %s)", \
      null ? "/dev/null" : "a file", p * 1000, m * 1000, m / p, mt, (m / p >= mt ? "met" : "MISSED")
    if (null) printf " | python %.0f ms, python/pipe %.1f (target >= 25: %s)", y * 1000, y / p, (y / p >= 25 ? "met" : "MISSED")
    else printf " | python %.0f ms, python/pipe %.1f", y * 1000, y / p
    printf "\n" }'
done

peak_kb() { /usr/bin/time -f %M -o "$work/time" "$@" >/dev/null; cat "$work/time"; }
in=$(stat -c %s "$work/in")
sheet_kb=$(peak_kb "$pipe" "$work/in")
copies=$(( (4000000000 + in - 1) / in ))
# The table of the copies is the table of one copy with its rows repeated:
# the output is compared with that, byte for byte, as it streams.
rows=$(( $(stat -c %s "$work/out.pipe") - ${#opening} - ${#closing} ))
tail -c +$(( ${#opening} + 1 )) "$work/out.pipe" | head -c "$rows" >"$work/rows"
copies_of() { for _ in $(seq "$copies"); do cat "$1"; done; }
expected() { printf '<table >\r\n'; copies_of "$work/rows"; printf '%s' "$closing"; }
if ! copies_of "$work/in" | /usr/bin/time -f %M -o "$work/time" "$pipe" | cmp -s - <(expected); then
  echo "pipe bench: the 4 GB input did not give its table" >&2
  exit 1
fi
big_kb=$(cat "$work/time")
awk -v s="$sheet_kb" -v b="$big_kb" -v gb="$(( copies * in ))" 'BEGIN {
  printf "brisvol-pipe peak RSS: %.1f MB on the sheet, %.1f MB on %.2f GB of input (target <= 16 MB: %s)\n", \
    s * 1024 / 1e6, b * 1024 / 1e6, gb / 1e9, (s * 1024 <= 16e6 && b * 1024 <= 16e6) ? "met" : "MISSED" }'

# A 200 MB attribute file is held once, flattened: the peak RSS against the
# flattened size, for a file of text and for one of line breaks only.
head -c 200000000 /dev/zero | tr '\0' 'x' >"$work/attributes.text"
head -c 200000000 /dev/zero | tr '\0' '\n' >"$work/attributes.breaks"
text_kb=$(peak_kb "$pipe" --attributes "$work/attributes.text" /dev/null)
breaks_kb=$(peak_kb "$pipe" --attributes "$work/attributes.breaks" /dev/null)
awk -v t="$text_kb" -v b="$breaks_kb" 'BEGIN {
  printf "brisvol-pipe peak RSS with 200 MB of attributes: %.1f MB for 200 MB of text (%.2f times its flattened size; target <= 1.1: %s), %.1f MB for 200 MB of line breaks\n", \
    t * 1024 / 1e6, t * 1024 / 2e8, (t * 1024 / 2e8 <= 1.1 ? "met" : "MISSED"), b * 1024 / 1e6 }'
