#!/usr/bin/env bash
# check-windows-imports.sh [top]: every Windows deliverable is there at its bitness, and
# imports only Windows system modules: a program or DLL only user-mode system DLLs, the
# kernel driver only kernel-mode modules. Prints one line per file; fails on any fault.
set -uo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}

user_mode="advapi32.dll comctl32.dll comdlg32.dll gdi32.dll gdiplus.dll kernel32.dll msimg32.dll
           msvcrt.dll ole32.dll oleaut32.dll opengl32.dll setupapi.dll shell32.dll shlwapi.dll user32.dll
           version.dll winmm.dll"
kernel_mode="hal.dll ks.sys ntoskrnl.exe portcls.sys usbd.sys"

# file bitness
deliverables="build-win32/bin/editor.exe 32
build-win32/bin/ORVA WAVE VIEWER.exe 32
build-win32/bin/Kxaw1127.dll 32
build-win32/bin/Kxdp1127.exe 32
build-win64/bin/Kxas1127.dll 64
build-win64/bin/Kxdp1103.exe 64
build-win64/bin/Kxwm1103.sys 64"

faults=0
# The bitness is the last word of a line: a file name may hold blanks.
while read -r line; do
  file=${line% *}
  bits=${line##* }
  path=$top/$file
  if [ ! -f "$path" ]; then
    echo "MISSING $file"
    faults=$((faults + 1))
    continue
  fi
  dump=$(objdump -p "$path" 2>&1)
  format=$(sed -n 's/.*file format \(pei-[a-z0-9-]*\).*/\1/p' <<< "$dump" | head -1)
  want=pei-i386
  [ "$bits" = 64 ] && want=pei-x86-64
  if [ "$format" != "$want" ]; then
    echo "WRONG   $file: $format, not $want"
    faults=$((faults + 1))
  fi
  allowed=$user_mode
  [[ $file == *.sys ]] && allowed=$kernel_mode
  imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<< "$dump" | tr '[:upper:]' '[:lower:]' | sort -u)
  bad=()
  for dll in $imports; do
    [[ " ${allowed//$'\n'/ } " == *" $dll "* ]] || bad+=("$dll")
  done
  if [ ${#bad[@]} -gt 0 ]; then
    echo "FOREIGN $file imports ${bad[*]}"
    faults=$((faults + 1))
  else
    echo "ok      $file ($bits-bit): $(tr '\n' ' ' <<< "$imports")"
  fi
done <<< "$deliverables"
[ "$faults" -eq 0 ]
