#!/usr/bin/env bash
# Runs each fuzzer for the given number of seconds, from the seed corpus in
# fuzz/corpus plus what earlier runs found (build/fuzz/corpus); fails when a
# fuzzer finds a fault.
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
for target in table flatten report; do
  found=build/fuzz/corpus/$target
  mkdir -p "$found" build/fuzz/crashes
  echo "== ${target}_fuzz for ${seconds} s"
  log=build/fuzz/$target.log
  if ! build/fuzz/fuzz/${target}_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
      -artifact_prefix=build/fuzz/crashes/ "$found" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "${target}_fuzz found a fault; the input is in build/fuzz/crashes/"
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log"
done
