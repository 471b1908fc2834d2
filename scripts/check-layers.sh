#!/usr/bin/env bash
# check-layers.sh [build-tree...]: fails when the system (source/, drivers/) reaches into the
# stand-ins' test control or the simulated world, uses a header of the Linux build, or branches
# on the stand-in. With build trees, also reads their compile_commands.json and fails when a
# system target's include path holds a test-control, stand-in-internal or sim/ folder.
#
# Test code beside the system (foo_test.cpp, *_fuzz.cpp, *_bench.cpp, *_test_support.h, a test
# rig, anything in a test/ or tests/ folder) is not the system and is not checked.
set -uo pipefail
top=${KZ_LAYER_CHECK_TOP:-$(cd "$(dirname "$0")/.." && pwd)}  # another tree: the check's own test
cd "$top"

problems=0
report() {
  echo "layer check: $*" >&2
  problems=$((problems + 1))
}

test_only='(^|_)(test|tests|fuzz|bench|rig)(_|\.)'
test_folder='/(test|tests|testing|test_support)/'

# Headers only tests, tools and stand-ins may see: every header of a stand-in's sim/ and
# internal/ folders and of the simulated world, by name.
mapfile -t hidden < <(find platform/*/sim platform/*/internal sim -type f \
                        \( -name '*.h' -o -name '*.hpp' \) -printf '%f\n' 2>/dev/null | sort -u)

# Headers of the Linux build that Windows code never has. The Mac side keeps POSIX, which is
# a real interface of its platform, and loses only what is Linux's own.
linux_only='X11/|cairo|ft2build\.h|freetype/|png\.h|pngconf\.h|linux/|asm/|alsa/|glib|gio/|GL/glx|EGL/|features\.h|byteswap\.h|endian\.h|malloc\.h|mntent\.h|sys/(epoll|inotify|prctl|sysinfo|eventfd|signalfd|timerfd|sysmacros)\.h|gnu/'
posix='unistd\.h|pthread\.h|sys/|dlfcn\.h|fcntl\.h|poll\.h|dirent\.h|termios\.h|semaphore\.h|sched\.h|spawn\.h|syslog\.h|pwd\.h|grp\.h|netinet/|arpa/|netdb\.h|execinfo\.h|libgen\.h|glob\.h|fnmatch\.h|iconv\.h|langinfo\.h|wordexp\.h|err\.h|getopt\.h|mqueue\.h|utmpx?\.h|ucontext\.h|aio\.h|strings\.h'

# Macros that tell the Linux build or the stand-in apart; every KZ_ name is the stand-in's or
# the build's, never the system's.
standin_macros='(^|[^A-Za-z0-9_])(_MSC_VER|__linux__|__linux|linux|__gnu_linux__|__unix__|__unix|__GLIBC__|__GLIBCXX__|_GNU_SOURCE|KZ_[A-Za-z0-9_]+)([^A-Za-z0-9_]|$)'
kz_name='(^|[^A-Za-z0-9_])(KZ_[A-Za-z0-9_]+)'

while IFS= read -r -d '' f; do
  base=${f##*/}
  [[ $base =~ $test_only ]] || [[ /$f =~ $test_folder ]] && continue
  case $f in
    drivers/mac/*) forbidden_sys=$linux_only ;;
    *) forbidden_sys="$linux_only|$posix" ;;
  esac
  n=0
  while IFS= read -r line; do
    n=$((n + 1))
    [[ $line =~ ^[[:space:]]*# ]] || [[ $line == *__has_include* ]] || {
      [[ $line == *KZ_* ]] && [[ $line =~ $kz_name ]] && report "$f:$n: uses the stand-in's ${BASH_REMATCH[2]}"
      continue
    }
    if [[ $line =~ (include|__has_include)[[:space:]]*\(?[[:space:]]*[\<\"]([^\>\"]+)[\>\"] ]]; then
      header=${BASH_REMATCH[2]}
      hname=${header##*/}
      if [[ $header =~ (^|/)sim/ ]] || [[ $hname =~ _sim(_[A-Za-z0-9_]+)?\.h$ ]]; then
        report "$f:$n: includes the test-control or simulated-world header $header"
      elif printf '%s\n' "${hidden[@]}" | grep -qxF "$hname"; then
        report "$f:$n: includes $header, which only tests, tools and stand-ins see"
      elif [[ $header =~ ^($forbidden_sys) ]]; then
        report "$f:$n: includes $header, a header of the Linux build"
      fi
    fi
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif|elifdef|elifndef)([^A-Za-z0-9_]|$) ]] &&
       [[ $line =~ $standin_macros ]]; then
      report "$f:$n: branches on the stand-in (${BASH_REMATCH[2]})"
    fi
  done < "$f"
done < <(find source drivers -type f \( -name '*.cpp' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' \
           -o -name '*.mm' -o -name '*.m' -o -name '*.rc' \) -print0 2>/dev/null)

# The compiler's view: the include folders of every system target. A target is the system's
# when it compiles a file of source/ or drivers/ and no test file.
for tree in "$@"; do
  db=$tree/compile_commands.json
  if [ ! -f "$db" ]; then
    report "$db is missing (configure the tree first)"
    continue
  fi
  while IFS= read -r found; do
    report "$found"
  done < <(awk -v top="$top" -v testre="$test_only" -v folderre="$test_folder" '
    function unquote(s) { sub(/^[^:]*: *"/, "", s); sub(/",? *$/, "", s); gsub(/\\"/, "\"", s); return s }
    /^ *"command":/ { cmd = unquote($0) }
    /^ *"file":/ {
      file = unquote($0)
      if (match(cmd, /CMakeFiles\/[^\/ ]+\.dir\//)) {
        t = substr(cmd, RSTART + 11, RLENGTH - 16)
        n = split(file, parts, "/"); base = parts[n]
        if (base ~ testre || substr(file, length(top) + 1) ~ folderre) test[t] = 1
        if (index(file, top "/source/") == 1 || index(file, top "/drivers/") == 1) sys[t] = 1
        cmds[t] = cmds[t] "\n" cmd
      }
    }
    END {
      checked = 0
      for (t in sys) {
        if (t in test) continue
        checked++
        m = split(cmds[t], lines, "\n")
        for (i = 1; i <= m; i++) {
          k = split(lines[i], words, " ")
          for (j = 1; j <= k; j++) {
            w = words[j]; dir = ""
            if (w == "-I" || w == "-isystem") dir = words[j + 1]
            else if (w ~ /^-isystem./) dir = substr(w, 9)
            else if (w ~ /^-I./) dir = substr(w, 3)
            if (dir == "") continue
            if (index(dir, top "/sim") == 1 || dir ~ ("^" top "/platform/[^/]+/(sim|internal)(/|$)"))
              seen[t " sees " dir] = 1
          }
        }
      }
      for (s in seen) print "system target " s
      if (checked == 0) print "no system target found in " FILENAME
    }' "$db" | sort)
done

if [ "$problems" -ne 0 ]; then
  echo "layer check: $problems problem(s)" >&2
  exit 1
fi
echo "layer check: the system stays on its side"
