#!/bin/sh
# brisvol-pipe.exe needs no window manager: of the system DLLs it imports
# KERNEL32.dll and never USER32.dll. $1: the exe of the Windows build.
exe=$1
if [ ! -f "$exe" ]; then
  echo "skipped: $exe is not built (cmake --build --preset windows)"
  [ "$CI" = true ] && exit 1
  exit 77
fi
dlls=$(objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "brisvol-pipe.exe imports:" $dlls
echo "$dlls" | grep -qix 'kernel32\.dll' || { echo "no KERNEL32.dll: not read"; exit 1; }
if echo "$dlls" | grep -qix 'user32\.dll'; then
  echo "brisvol-pipe.exe imports USER32.dll"
  exit 1
fi
