#!/usr/bin/env bash
# tools/quiet.sh leaves nothing behind: after a step, failing or not, no
# process it started (its progress loop, the loop's sleep) is left in its
# session; and it passes the step's exit code on.
set -uo pipefail
quiet=$(cd "$(dirname "$0")/../.." && pwd)/tools/quiet.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brisvol-quiet-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
for step in true false; do
  # A session of its own, whose id is its leader's pid.
  setsid bash -c 'echo $$ >"$1"; exec "$2" "$3" "step" sh -c "sleep 1; $4"' _ \
    "$scratch/sid" "$quiet" "$scratch/log" "$step" >/dev/null
  code=$?
  want=0
  [ "$step" = true ] || want=1
  [ "$code" = "$want" ] || { echo "quiet.sh: '$step' gave exit code $code"; status=1; }
  sleep 0.5
  sid=$(cat "$scratch/sid")
  left=$(ps -eo sid=,pid=,args= | awk -v sid="$sid" '$1 == sid')
  [ -z "$left" ] || { echo "quiet.sh: '$step' left behind: $left"; status=1; }
done
[ "$status" = 0 ] && echo "quiet.sh: nothing left behind, exit codes passed on"
exit "$status"
