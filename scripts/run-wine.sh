#!/usr/bin/env bash
# run-wine.sh [top]: the cross-built Windows programs under Wine on a virtual display of
# their own. Each program is started from its folder; the test waits for its first window,
# takes a screenshot of it (build-wine/<name>.png) and ends it; the editor, whose windows
# are not built yet, must load its pack and write its settings file. Both ASIO servers are
# installed into the system folders of a fresh Wine prefix, registered with regsvr32, found
# in the registry, and unregistered. Where Wine or the display tools are missing it says so
# in one line and succeeds. Fails when a program shows no window or a registration fails.
set -uo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}

for tool in wine Xvfb xwininfo import; do
  if ! command -v "$tool" > /dev/null; then
    echo "Wine run skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 0
  fi
done
# Debian's loaders of the two halves; "wine" itself picks the 32-bit one when it is there.
wine64=/usr/lib/wine/wine64
if [ ! -x /usr/lib/wine/wine ] || [ ! -x "$wine64" ]; then
  echo "Wine run skipped: Wine's 32-bit or 64-bit half (wine32, wine64) is not installed"
  exit 0
fi

shots=$top/build-wine
work=$(mktemp -d "${TMPDIR:-/tmp}/kz-wine.XXXXXX")
mkdir -p "$shots"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# A display of our own: the user's is never touched.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "Wine run skipped: the virtual display did not start"
  kill "$xvfb" 2> /dev/null
  rm -rf "$work"
  exit 0
fi
export DISPLAY=:$(cat "$work/display")

finish() {
  wineserver -k 2> /dev/null
  kill "$xvfb" 2> /dev/null
  wait "$xvfb" 2> /dev/null
  rm -rf "$work"
}
trap finish EXIT

faults=0
fault() {
  echo "FAILED  $*"
  faults=$((faults + 1))
}

echo "preparing a Wine prefix"
if ! timeout 180 wine wineboot -i > "$work/wineboot.log" 2>&1; then
  fault "wineboot could not prepare a prefix (see $work/wineboot.log)"
  exit 1
fi

# The windows of the program <exe> that are on the screen, one "id title" a line.
shown_windows() {
  local exe=$1 id title
  while read -r id title; do
    xwininfo -id "$id" 2> /dev/null | grep -q 'Map State: IsViewable' && echo "$id $title"
  done < <(xwininfo -root -tree 2> /dev/null |
           sed -n "s/^ *\(0x[0-9a-f]*\) \(\"[^\"]*\"\): (\"${exe,,}\".*/\1 \2/Ip")
}

# The first of them.
first_window() { shown_windows "$1" | head -n 1; }

# editor_session: the editor as a person starts it with no instrument: the title window
# hands over to the synthesizer window, which then says in a message box that no
# instrument answers. The screen is shot once both are up (build-wine/editor-session.png).
# The title and the synthesizer window share the start of their title; the box does not.
editor_session() {
  (cd "$top/build-win32/bin" && exec wine editor.exe) > "$work/editor-session.log" 2>&1 &
  local pid=$! windows="" box=""
  for _ in $(seq 1 80); do
    sleep 0.5
    windows=$(shown_windows editor.exe)
    box=$(grep -v '"ORVA SYNTHESIZER TIMBRELUX' <<< "$windows")
    grep -q '"ORVA SYNTHESIZER TIMBRELUX' <<< "$windows" && [ -n "$box" ] && break
    kill -0 "$pid" 2> /dev/null || break
  done
  sleep 1
  if ! kill -0 "$pid" 2> /dev/null; then
    fault "editor: ended before its synthesizer window and message; its output:"
    cat "$work/editor-session.log"
  elif ! import -window root "$shots/editor-session.png" 2> "$work/editor-session.import"; then
    fault "editor: no screenshot of its session could be taken"
  elif [ -z "$box" ]; then
    fault "editor: no message box after its synthesizer window (shown: $(cut -d' ' -f2- <<< "$windows" | paste -sd, -)), screenshot $shots/editor-session.png"
  else
    echo "ok      editor: windows $(cut -d' ' -f2- <<< "$windows" | paste -sd, -), screenshot $shots/editor-session.png"
  fi
  kill "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  wineserver -k 2> /dev/null
  wineserver -w 2> /dev/null
}

# show <name> <folder> <loader> window|idle <exe> [arguments...]: starts it, waits for its
# first window, takes the screenshot, ends it. An idle program (one whose windows are not
# built yet) passes when it is still running.
show() {
  local name=$1 dir=$2 loader=$3 expect=$4 exe=$5
  shift 5
  (cd "$dir" && exec "$loader" "$exe" "$@") > "$work/$name.log" 2>&1 &
  local pid=$! found=""
  local tries=60
  [ "$expect" = idle ] && tries=20
  for _ in $(seq 1 $tries); do
    sleep 0.5
    found=$(first_window "$exe")
    [ -n "$found" ] && break
    kill -0 "$pid" 2> /dev/null || break
  done
  if [ -n "$found" ]; then
    sleep "${paint_wait:-1}"  # its first paint (a title fades in)
    local id=${found%% *}
    if import -window "$id" "$shots/$name.png" 2> "$work/$name.import"; then
      echo "ok      $name: window ${found#* }, screenshot $shots/$name.png"
    else
      fault "$name: window ${found#* } shown, but no screenshot could be taken"
    fi
  elif kill -0 "$pid" 2> /dev/null && [ "$expect" = idle ]; then
    echo "ok      $name: running; it shows no window yet"
  elif kill -0 "$pid" 2> /dev/null; then
    fault "$name: running, but no window within $((tries / 2)) s"
  else
    fault "$name: ended without a window (see the program's output above)"
    cat "$work/$name.log"
  fi
  kill "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  wineserver -k 2> /dev/null
  wineserver -w 2> /dev/null
}

# register <loader> <system folder> <dll> <registry view>: installs the server where its
# registration points, registers it, finds its driver entry and class, unregisters it.
register() {
  local loader=$1 folder=$2 dll=$3 view=$4 file
  file=$(basename "$dll")
  cp "$dll" "$WINEPREFIX/drive_c/windows/$folder/"
  if ! "$loader" regsvr32 /s "C:\\windows\\$folder\\$file" > "$work/$file.log" 2>&1; then
    fault "$file: regsvr32 could not register it"
    return
  fi
  local entry clsid server
  entry=$("$loader" reg query 'HKLM\SOFTWARE\ASIO' /s "/reg:$view" 2> /dev/null | tr -d '\r')
  clsid=$(sed -n 's/^ *CLSID *REG_SZ *\({[^}]*}\).*/\1/p' <<< "$entry" | head -1)
  server=$("$loader" reg query "HKCR\\CLSID\\$clsid\\InprocServer32" /ve "/reg:$view" 2> /dev/null |
           tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')
  if [ -z "$clsid" ] || [[ ${server,,} != *"${file,,}" ]]; then
    fault "$file: registered, but its ASIO entry or class is not in the registry"
    return
  fi
  if ! "$loader" regsvr32 /s /u "C:\\windows\\$folder\\$file" >> "$work/$file.log" 2>&1; then
    fault "$file: regsvr32 could not unregister it"
    return
  fi
  if "$loader" reg query "HKCR\\CLSID\\$clsid" "/reg:$view" > /dev/null 2>&1; then
    fault "$file: unregistered, but its class is still in the registry"
    return
  fi
  echo "ok      $file: registered as $clsid ($server) and unregistered"
}

# The editor and the 32-bit panel are 32-bit programs, the model-1103 panel a 64-bit one.
# The editor's first window is its title; its session follows below. The wave viewer
# draws its window through Wine's OpenGL (Mesa's, on the virtual display).
# The model-1103 panel runs only as the ASIO driver starts it, with "DrvConfig" and a unit.
paint_wait=3 show editor "$top/build-win32/bin" wine window editor.exe
# What it did before its windows: its pack found beside it, its settings file written.
if grep -q 'Success = resource/pack.bin' "$work/editor.log" &&
   find "$WINEPREFIX/drive_c/users" -path '*/ORVA SYNTHESIZER TIMBRELUX/user' -type f | grep -q .; then
  echo "ok      editor: loaded its pack and wrote its settings file"
else
  fault "editor: did not load its pack or write its settings file; its output:"
  cat "$work/editor.log"
fi
editor_session
paint_wait=2 show wave "$top/build-win32/bin" wine window "ORVA WAVE VIEWER.exe"
show Kxdp1127 "$top/build-win32/bin" wine window Kxdp1127.exe
show Kxdp1103 "$top/build-win64/bin" "$wine64" window Kxdp1103.exe DrvConfig 0
register wine syswow64 "$top/build-win32/bin/Kxaw1127.dll" 32
register "$wine64" system32 "$top/build-win64/bin/Kxas1127.dll" 64

[ "$faults" -eq 0 ]
