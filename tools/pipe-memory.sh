#!/usr/bin/env bash
# brisvol-pipe's peak memory on the 1,000,000-row sheet (about 70 MB), against
# its input plus its output.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/host/bench/make_corpus sheet >"$work/in"
/usr/bin/time -v build/host/brisvol-pipe <"$work/in" >"$work/out" 2>"$work/time"
in=$(stat -c %s "$work/in")
out=$(stat -c %s "$work/out")
peak=$(( $(awk -F: '/Maximum resident set size/ {print $2}' "$work/time") * 1024 ))
awk -v in_="$in" -v out="$out" -v peak="$peak" 'BEGIN {
  printf "brisvol-pipe sheet: input %.1f MB, output %.1f MB, peak RSS %.1f MB = input + output + %.1f MB\n",
    in_ / 1e6, out / 1e6, peak / 1e6, (peak - in_ - out) / 1e6 }'
