#!/usr/bin/env bash
# Builds brisvol.exe from two clones of HEAD at different paths and checks
# that the two are the same byte for byte: no time stamp and no build path
# inside the exe.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brisvol-reproducible-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
for clone in one "another/deeper/clone"; do
  git clone -q --no-hardlinks . "$scratch/$clone"
  (cd "$scratch/$clone" && cmake --preset windows && cmake --build --preset windows --target brisvol -j "${JOBS:-$(nproc)}") \
    >"$scratch/build.log" 2>&1 || { tail -n 40 "$scratch/build.log"; exit 1; }
done
cmp "$scratch/one/build/windows/brisvol.exe" "$scratch/another/deeper/clone/build/windows/brisvol.exe"
echo "check-reproducible: two clones of $(git rev-parse --short HEAD) at different paths give the same brisvol.exe"
