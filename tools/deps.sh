#!/usr/bin/env bash
# Installs what building, testing and packaging brisvol needs, with apt-get;
# does nothing when everything is there already. The package manager's output
# goes to build/deps.log, one line per step to the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake make g++ libgtest-dev
  g++-mingw-w64-i686-posix mingw-w64-tools
  wine wine32:i386 wine64 xvfb xauth
  # Wine's X11 driver loads these itself; without XFixes its clipboard bridge
  # polls the X11 selection and counts each poll as a clipboard change.
  libxfixes3:i386 libxrender1:i386 libxcursor1:i386 libxi6:i386 libxrandr2:i386
  libxinerama1:i386 libxcomposite1:i386 libxxf86vm1:i386
  locales clang libclang-rt-14-dev time
  librsvg2-bin icoutils dpkg-dev file man-db
  xclip xsel mawk python3
  nsis lintian bash-completion
  emscripten nodejs chromium chromium-driver python3-selenium fonts-ipafont-gothic
  sway wl-clipboard
)
locales=(ja_JP.UTF-8 en_US.UTF-8)
log=build/deps.log

sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  tools/quiet.sh "$log" "deps: reading the package lists" "${apt[@]}" update
  # What apt-get would do, for an honest line: how many packages, how big.
  plan=$(LC_ALL=C "${apt[@]}" install --assume-no --no-install-recommends "${missing[@]}" 2>&1 || true)
  count=$(sed -n 's/^\([0-9]*\) upgraded, \([0-9]*\) newly installed.*/\2/p' <<<"$plan")
  size=$(sed -n 's/^Need to get \([^ ]* [kMG]*B\).*/\1/p' <<<"$plan")
  disk=$(sed -n 's/^After this operation, \([^ ]* [kMG]*B\).*/\1/p' <<<"$plan")
  tools/quiet.sh -a "$log" \
    "deps: installing ${count:-${#missing[@]}} packages${size:+ ($size to download, $disk on disk)}" \
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
fi

# The locales the Wine tests run under, listed in /etc/locale.gen so that
# every later locale-gen (each upgrade of the locales package runs one)
# makes them again.
wanted=()
for name in "${locales[@]}"; do
  if ! grep -qx "$name UTF-8" /etc/locale.gen ||
     ! locale -a 2>/dev/null | grep -qx "${name/UTF-8/utf8}"; then
    wanted+=("$name")
  fi
done
if [ ${#wanted[@]} -gt 0 ]; then
  for name in "${wanted[@]}"; do
    if grep -q "^# *$name UTF-8\$" /etc/locale.gen; then
      "${sudo[@]}" sed -i "s/^# *$name UTF-8\$/$name UTF-8/" /etc/locale.gen
    elif ! grep -qx "$name UTF-8" /etc/locale.gen; then
      echo "$name UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  tools/quiet.sh -a "$log" "deps: making the locales ${wanted[*]}" "${sudo[@]}" locale-gen
fi
