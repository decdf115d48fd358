#!/usr/bin/env bash
# Installs what building and testing brisvol needs, with apt-get; does
# nothing when everything is there already.
set -euo pipefail

packages=(
  cmake make g++ googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-i686-posix mingw-w64-tools
  wine wine32:i386 wine64 xvfb xauth x11-utils
  locales clang libclang-rt-14-dev libfuzzer-14-dev time xclip mawk python3
)
locales=(ja_JP.UTF-8 en_US.UTF-8)

sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
    "${missing[@]}"
fi

for name in "${locales[@]}"; do
  short=$(echo "$name" | sed 's/UTF-8/utf8/')
  if ! locale -a 2>/dev/null | grep -qx "$short"; then
    echo "deps: generating locale $name"
    "${sudo[@]}" localedef -i "${name%%.*}" -f UTF-8 "$name"
  fi
done
