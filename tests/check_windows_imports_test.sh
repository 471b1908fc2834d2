#!/usr/bin/env bash
# The imports check against a planted tree of small PE files made with mingw-w64: it names a
# missing file, a file of the wrong bitness, a program importing a DLL that is not Windows'
# own and a kernel driver importing a user-mode DLL, and passes a clean tree.
set -uo pipefail
check=$1
for cc in i686-w64-mingw32-gcc x86_64-w64-mingw32-gcc x86_64-w64-mingw32-dlltool; do
  command -v "$cc" > /dev/null || { echo "SKIP: $cc is not installed"; exit 77; }
done
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/build-win32/bin "$tree"/build-win64/bin "$tree"/src
cd "$tree/src" || exit 1

printf 'int main(void) { return 0; }\n' > exe.c
printf 'int __stdcall DllMain(void* h, unsigned r, void* p) { return 1; }\n' > dll.c
printf 'long DriverEntry(void* d, void* r) { return 0; }\n' > sys.c
printf 'int Foreign(void);\nint main(void) { return Foreign(); }\n' > foreign.c
printf 'LIBRARY foreign.dll\nEXPORTS\n    Foreign\n' > foreign.def
printf 'int __stdcall MessageBeep(unsigned);\nlong DriverEntry(void* d, void* r) { return MessageBeep(0); }\n' > usersys.c

w32=i686-w64-mingw32-gcc w64=x86_64-w64-mingw32-gcc
sys_flags=(-nostdlib -shared -Wl,--subsystem,native -Wl,--entry,DriverEntry)
make_clean() {
  $w32 -o "$tree/build-win32/bin/editor.exe" exe.c &&
  $w32 -o "$tree/build-win32/bin/ORVA WAVE VIEWER.exe" exe.c &&
  $w32 -shared -o "$tree/build-win32/bin/Kxaw1127.dll" dll.c &&
  $w32 -o "$tree/build-win32/bin/Kxdp1127.exe" exe.c &&
  $w64 -shared -o "$tree/build-win64/bin/Kxas1127.dll" dll.c &&
  $w64 -o "$tree/build-win64/bin/Kxdp1103.exe" exe.c &&
  $w64 "${sys_flags[@]}" -o "$tree/build-win64/bin/Kxwm1103.sys" sys.c
}
make_clean || { echo "could not build the planted files"; exit 1; }

# The faults: a missing panel, a 64-bit editor, a foreign import, a user-mode import in the
# kernel driver.
rm "$tree/build-win32/bin/Kxdp1127.exe"
$w64 -o "$tree/build-win32/bin/editor.exe" exe.c
x86_64-w64-mingw32-dlltool -d foreign.def -l libforeign.a
$w64 -o "$tree/build-win64/bin/Kxdp1103.exe" foreign.c -L. -lforeign
$w64 "${sys_flags[@]}" -o "$tree/build-win64/bin/Kxwm1103.sys" usersys.c -luser32

out=$(bash "$check" "$tree" 2>&1)
status=$?
for want in "MISSING build-win32/bin/Kxdp1127.exe" \
            "WRONG   build-win32/bin/editor.exe: pei-x86-64, not pei-i386" \
            "FOREIGN build-win64/bin/Kxdp1103.exe imports foreign.dll" \
            "FOREIGN build-win64/bin/Kxwm1103.sys imports user32.dll"; do
  if ! grep -qxF "$want" <<< "$out"; then
    echo "planted tree: no line \"$want\"; got:"; echo "$out"; exit 1
  fi
done
if [ "$status" -eq 0 ]; then
  echo "planted tree: the check passed with four faults"; echo "$out"; exit 1
fi

make_clean
if ! out=$(bash "$check" "$tree" 2>&1); then
  echo "clean tree: the check failed:"; echo "$out"; exit 1
fi
echo "imports check: finds what was planted, passes a clean tree"
