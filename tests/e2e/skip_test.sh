#!/usr/bin/env bash
# skip_test.sh PROGRAM TEST: a Wine test that cannot run (here: no wine on
# PATH) says why. Alone it skips, saying "skipped: wine is not installed";
# under ctest that reason reaches the terminal through tools/skipped.py, as
# make test prints it; under CI=true the same test fails with the reason.
set -uo pipefail
program=$1 test=$2
skipped=$(cd "$(dirname "$0")/../.." && pwd)/tools/skipped.py
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brisvol-skip-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "skip_test: $*"; status=1; }
run() { env -u CI -u BRISVOL_WINE_SESSION PATH=/nonexistent "$@" "$program" --gtest_filter="$test"; }

out=$(run) || fail "without wine the test did not pass as skipped: $out"
grep -q '^skipped: wine is not installed$' <<<"$out" || fail "no reason on the skip's output: $out"

out=$(run CI=true) && fail "under CI=true the skip passed: $out"
grep -q 'skipped: ' <<<"$out" && fail "under CI=true the failure reads as a skip to ctest: $out"
grep -q 'wine is not installed' <<<"$out" || fail "under CI=true the failure does not say why: $out"

# The same test under ctest, as the e2e tests are registered, and the
# reason as make test shows it after ctest's "***Skipped".
cat >"$scratch/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(skip NONE)
enable_testing()
add_test(NAME forced COMMAND env -u CI PATH=/nonexistent "$program" "--gtest_filter=$test")
set_tests_properties(forced PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
CMAKE
cmake -S "$scratch" -B "$scratch/build" >/dev/null || fail "cmake failed"
(cd "$scratch/build" && ctest --output-junit "$scratch/tests.xml" >"$scratch/ctest.out") ||
  fail "ctest failed: $(cat "$scratch/ctest.out")"
grep -q 'forced .*Skipped' "$scratch/ctest.out" || fail "ctest did not skip: $(cat "$scratch/ctest.out")"
shown=$(/usr/bin/python3 "$skipped" "$scratch/tests.xml")
grep -qx '  forced: wine is not installed' <<<"$shown" || fail "the reason did not reach the terminal: $shown"

[ "$status" = 0 ] && echo "skip_test: the skip says why, under ctest too, and fails under CI=true"
exit "$status"
