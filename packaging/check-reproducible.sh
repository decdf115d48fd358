#!/usr/bin/env bash
# Builds brisvol.exe and the packages from two clones of HEAD at different
# paths and checks that the two are the same byte for byte: no time stamp
# and no build path inside the exe, and the packages (the ZIP, the
# installer, the .deb, the .tar.gz and the web page) made as make dist makes
# them (tools/dist.sh), with the last commit's time. Without em++ the page
# is left out, and that is said.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brisvol-reproducible-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
jobs=${JOBS:-$(nproc)}
web="cmake --preset web && cmake --build --preset web -j $jobs"
if ! command -v em++ >/dev/null; then
  echo "check-reproducible: the web page left out, em++ is not installed (apt-get install emscripten)" >&2
  web=true
fi
commit=$(git rev-parse HEAD)
for clone in one "another/deeper/clone"; do
  git clone -q --no-hardlinks . "$scratch/$clone"
  git -C "$scratch/$clone" checkout -q --detach "$commit"  # the same commit, should HEAD move meanwhile
  # The host build without its tests and benchmarks: the packages need
  # brisvol-pipe and its pages alone.
  (cd "$scratch/$clone" &&
    cmake --preset windows && cmake --build --preset windows -j "$jobs" &&
    cmake --preset host -DBRISVOL_TESTS=OFF -DBRISVOL_BENCH=OFF &&
    cmake --build --preset host -j "$jobs" &&
    sh -c "$web" &&
    tools/dist.sh build/dist) >"$scratch/build.log" 2>&1 || { tail -n 40 "$scratch/build.log"; exit 1; }
done
one=$scratch/one/build
another=$scratch/another/deeper/clone/build
cmp "$one/windows/brisvol.exe" "$another/windows/brisvol.exe"
packages=$(cd "$one/dist" && ls)
[ "$packages" = "$(cd "$another/dist" && ls)" ] || { echo "check-reproducible: the two clones made different packages" >&2; exit 1; }
for package in $packages; do
  cmp "$one/dist/$package" "$another/dist/$package"
done
echo "check-reproducible: two clones of $(git rev-parse --short "$commit") at different paths give the same brisvol.exe and the same packages:" $packages
