#!/usr/bin/env bash
# quiet.sh [-a] LOG MESSAGE COMMAND...: prints MESSAGE, runs COMMAND with all
# its output in LOG (appended to it with -a), shows the log's last line every
# 30 seconds while it runs, and on failure prints the log's last lines and
# its path.
set -uo pipefail
append=
[ "$1" = -a ] && { append=1; shift; }
log=$1 message=$2
shift 2
mkdir -p "$(dirname "$log")"
[ -n "$append" ] || : >"$log"
echo "$message (log: $log)"
start=$SECONDS
# The progress loop; its sleep is ended with it, so that nothing outlives
# this script (bash runs the trap as soon as the wait is interrupted).
(
  sleeper=
  trap '[ -z "$sleeper" ] || { kill "$sleeper"; wait "$sleeper"; } 2>/dev/null; exit 0' TERM
  while :; do
    sleep 30 </dev/null >/dev/null 2>&1 &
    sleeper=$!
    wait "$sleeper" || exit 0
    echo "  $((SECONDS - start)) s: $(tail -n 1 "$log" | tr -d '\r' | cut -c 1-100)"
  done
) &
progress=$!
"$@" >>"$log" 2>&1
status=$?
kill "$progress" 2>/dev/null
wait "$progress" 2>/dev/null
if [ "$status" -ne 0 ]; then
  echo "---- the last lines of $log:"
  tail -n 40 "$log"
  echo "---- failed with exit code $status; the whole log is $log"
fi
exit "$status"
