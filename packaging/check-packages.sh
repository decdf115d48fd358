#!/usr/bin/env bash
# Checks the packages that make dist left in build/dist: the ZIP holds what a
# Windows user needs; cmake --install, the .tar.gz and the .deb (unpacked,
# never installed) give a brisvol-pipe that converts like the one built here,
# and a man page that man renders; lintian finds nothing in the .deb; the web
# page is the one built.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/host/CMakeCache.txt)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brisvol-packages-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-packages: $*" >&2; exit 1; }

# The filter at PREFIX/bin converts the example as the built one does, knows
# the version, and its man page renders without a warning.
check_pipe() {
  local program=$1 where=$2
  "$program" --attributes examples/brisvol.ini <examples/sheet.txt >"$scratch/got" ||
    fail "$where: $program failed"
  build/host/brisvol-pipe --attributes examples/brisvol.ini <examples/sheet.txt >"$scratch/want"
  cmp -s "$scratch/got" "$scratch/want" || fail "$where: $program converts differently"
  [ "$("$program" --version | head -n1)" = "brisvol-pipe (brisvol) $version" ] ||
    fail "$where: wrong --version"
}
check_man() {
  local where=$1
  shift
  MANWIDTH=80 man --warnings "$@" >"$scratch/man" 2>"$scratch/man.err" || fail "$where: man failed"
  [ ! -s "$scratch/man.err" ] || fail "$where: man warns: $(cat "$scratch/man.err")"
  grep -q -- '--lf' "$scratch/man" && grep -q "brisvol $version" "$scratch/man" ||
    fail "$where: the man page lacks --lf or the version"
}

zip=build/dist/brisvol-$version-win32.zip
listing=$(/usr/bin/python3 -m zipfile -l "$zip" | awk 'NR > 1 { print $1 }' | LC_ALL=C sort | tr '\n' ' ')
want="brisvol-$version-win32/LICENSE.txt brisvol-$version-win32/README.txt brisvol-$version-win32/brisvol-pipe.exe brisvol-$version-win32/brisvol.exe brisvol-$version-win32/brisvol.ini "
[ "$listing" = "$want" ] || fail "$zip holds $listing"
echo "check-packages: $zip holds brisvol.exe, brisvol-pipe.exe, brisvol.ini, LICENSE.txt and README.txt"

# The packaged exe's first icon in the five sizes, its version information
# (with the license's copyright line) and its manifest, all of this version.
/usr/bin/python3 -m zipfile -e "$zip" "$scratch/zip"
exe=$scratch/zip/brisvol-$version-win32/brisvol.exe
wrestool -x -t14 "$exe" -o "$scratch/icon.ico"
sizes=$(icotool -l "$scratch/icon.ico" | sed 's/.*--width=\([0-9]*\).*/\1/' | tr '\n' ' ')
[ "$sizes" = "16 24 32 48 256 " ] || fail "the exe's icon has the sizes $sizes"
info=$(wrestool -x --raw -t16 "$exe" | strings -el | tr '\n' '|')
copyright=$(grep -m1 '^Copyright ' LICENSE)
for field in "FileVersion|$version|" "ProductVersion|$version|" "LegalCopyright|$copyright|"; do
  [[ $info == *"|$field"* ]] || fail "the exe's version information lacks $field: $info"
done
wrestool -x --raw -t24 "$exe" | grep -q "name=\"brisvol\" version=\"$version.0\"" ||
  fail "the exe's manifest does not name version $version.0"
echo "check-packages: its brisvol.exe has the icon in 16, 24, 32, 48 and 256 pixels, version $version and the copyright"
# Self-contained: it imports system DLLs alone (ADVAPI32 for the stack
# protector's random guard), so it needs no DLL beside it.
imports=$(objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
[ "$imports" = "ADVAPI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL " ] || fail "the exe imports $imports"
echo "check-packages: its brisvol.exe imports system DLLs alone: $imports"

# The installer (tested under Wine by e2e.installer): there, and a Windows
# program.
setup=build/dist/brisvol-$version-setup.exe
file -b "$setup" | grep -q '^PE32 executable (GUI) Intel 80386' || fail "$setup is no Windows program"
echo "check-packages: $setup is there"

cmake --install build/host --prefix "$scratch/prefix" >/dev/null
check_pipe "$scratch/prefix/bin/brisvol-pipe" "cmake --install"
check_man "cmake --install" -l "$scratch/prefix/share/man/man1/brisvol-pipe.1.gz"
[ -f "$scratch/prefix/share/doc/brisvol-pipe/copyright" ] || fail "cmake --install: no license"
[ -f "$scratch/prefix/share/bash-completion/completions/brisvol-pipe" ] ||
  fail "cmake --install: no bash completion"
echo "check-packages: cmake --install gives the filter, its man page, its bash completion and the license"

tar -C "$scratch" -xzf "build/dist/brisvol-pipe-$version-linux-$(uname -m).tar.gz"
check_pipe "$scratch/brisvol-pipe-$version-linux-$(uname -m)/bin/brisvol-pipe" "the .tar.gz"
echo "check-packages: the .tar.gz's filter works"

# The .deb, unpacked into the scratch directory rather than installed, so
# that the check neither depends on nor changes what this machine has
# installed: its control fields, the filter, the man page, the license and
# the changelog where the package puts them, and lintian's silence on it.
deb=build/dist/brisvol-pipe_${version}_$(dpkg --print-architecture).deb
[ "$(dpkg-deb -f "$deb" Package Version)" = "Package: brisvol-pipe
Version: $version" ] || fail "$deb: wrong package name or version: $(dpkg-deb -f "$deb" Package Version)"
dpkg-deb -x "$deb" "$scratch/deb"
check_pipe "$scratch/deb/usr/bin/brisvol-pipe" "the .deb"
check_man "the .deb" -l "$scratch/deb/usr/share/man/man1/brisvol-pipe.1.gz"
for doc in copyright changelog.gz; do
  [ -f "$scratch/deb/usr/share/doc/brisvol-pipe/$doc" ] || fail "the .deb: no /usr/share/doc/brisvol-pipe/$doc"
done
gzip -dc "$scratch/deb/usr/share/doc/brisvol-pipe/changelog.gz" | grep -q "^brisvol-pipe ($version) " ||
  fail "the .deb's changelog has no entry for $version"
# lintian's note that it runs as root is no finding.
status=0
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" >"$scratch/lintian" 2>&1 ||
  status=$?
findings=$(grep -v '^running with root' "$scratch/lintian" || true)
[ "$status" = 0 ] && [ -z "$findings" ] || fail "lintian on $deb: $findings"
bash --norc -c "source '$scratch/deb/usr/share/bash-completion/completions/brisvol-pipe' && complete -p brisvol-pipe" \
  >/dev/null 2>&1 || fail "the .deb: no bash completion for brisvol-pipe"
echo "check-packages: $deb unpacks to brisvol-pipe, its man page, license and changelog; lintian --pedantic reports nothing"

# The web page: the built one under its versioned name, naming nothing
# outside itself.
page=build/dist/brisvol-$version.html
if [ -f build/web/brisvol.html ]; then
  cmp -s "$page" build/web/brisvol.html || fail "$page is not the page built in build/web"
  ! grep -Eq '(src|href)="(https?:|//)' "$page" || fail "$page refers to the network"
  grep -q "brisvol $version " "$page" || fail "$page lacks the version"
  echo "check-packages: $page is the page, self-contained"
fi
