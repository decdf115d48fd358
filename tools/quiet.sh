#!/usr/bin/env bash
# quiet.sh [-a] LOG MESSAGE COMMAND...: prints MESSAGE, runs COMMAND with all
# its output in LOG (appended to it with -a), and on failure prints the log's
# last lines and its path.
set -uo pipefail
append=
[ "$1" = -a ] && { append=1; shift; }
log=$1 message=$2
shift 2
mkdir -p "$(dirname "$log")"
[ -n "$append" ] || : >"$log"
echo "$message (log: $log)"
"$@" >>"$log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  echo "---- the last lines of $log:"
  tail -n 40 "$log"
  echo "---- failed with exit code $status; the whole log is $log"
fi
exit "$status"
