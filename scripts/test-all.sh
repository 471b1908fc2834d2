#!/usr/bin/env bash
# Sets up, builds both trees (g++; clang with AddressSanitizer and UndefinedBehaviorSanitizer),
# runs every test of both trees (the X11 ones on a virtual display), cross-builds the Windows
# deliverables, checks their imports and starts them under Wine, and checks the layer
# boundary. Both trees are built and tested even when the first one fails, so that a failure
# report is complete. Ends with one summary of both; the last line is "N passed, N failed,
# N skipped", and the exit status is non-zero when anything failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh" || { echo "setup failed" >&2; exit 1; }

jobs=$(nproc)
work=$(mktemp -d "${TMPDIR:-/tmp}/kz-test-all.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Nothing a test does reaches the user's home or runtime folder, nor the user's display.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
unset XDG_DOCUMENTS_DIR KZ_WIN32_RUNTIME_DIR KZ_WIN32_PNG_DIR KZ_WIN32_PRINT_DIR DISPLAY
mkdir -p "$HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"

display=()
if command -v xvfb-run > /dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp")
fi

failures=()   # one line per failed build, check or test
skips=()      # "tree: test: reason"
passed=0 failed=0 skipped=0

# The reason a skipped test gave (GTEST_SKIP's message), from ctest's log of the run.
skip_reason() {
  local log=$1 name=$2
  awk -v name="$name" '
    { p = index($0, " Testing: ") }
    p && substr($0, p + 10) == name { inside = 1; next }
    inside && /: Skipped$/ { getline; print; exit }
    inside && /^<end of output>/ { exit }' "$log"
}

run_tree() {
  local tree=$1 kind=$2
  local dir=$top/$tree
  echo "=== $tree ($kind): build"
  if ! bash "$top/scripts/build.sh" "$dir" "$kind"; then
    failures+=("$tree: the build failed (see above); its tests did not run")
    failed=$((failed + 1))
    return
  fi
  rm -rf "$dir/test-home"
  echo "=== $tree ($kind): tests"
  local out=$work/$tree.ctest
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "${display[@]}" ctest --test-dir "$dir" -j "$jobs" --output-on-failure 2>&1 | tee "$out"
  local total fail
  total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$out" | tail -1)
  fail=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$out" | tail -1)
  if [ -z "$total" ]; then
    failures+=("$tree: ctest gave no result")
    failed=$((failed + 1))
    return
  fi
  local names=() line name
  while IFS= read -r line; do
    name=$(sed -E 's/^[[:space:]]*[0-9]+ - (.*) \((Skipped|Disabled)\)$/\1/' <<< "$line")
    local why
    if [[ $line == *"(Disabled)" ]]; then
      why="disabled"
    else
      why=$(skip_reason "$dir/Testing/Temporary/LastTest.log" "$name")
      why=${why:-no reason given}
    fi
    skips+=("$tree: $name: $why")
    names+=("$name")
  done < <(grep -E '^[[:space:]]*[0-9]+ - .* \((Skipped|Disabled)\)$' "$out")
  while IFS= read -r line; do
    failures+=("$tree: $(sed -E 's/^[[:space:]]*[0-9]+ - //' <<< "$line")")
  done < <(sed -n '/The following tests FAILED:/,$p' "$out" | grep -E '^[[:space:]]*[0-9]+ - ')
  local skip=${#names[@]}
  passed=$((passed + total - fail - skip))
  failed=$((failed + fail))
  skipped=$((skipped + skip))
}

run_tree build normal
run_tree build-asan sanitize

echo "=== Windows deliverables: mingw-w64 cross build and their imports"
if ! bash "$top/scripts/build-windows.sh" "$top/build"; then
  failures+=("the Windows cross build failed (see above)")
  failed=$((failed + 1))
elif ! bash "$top/scripts/check-windows-imports.sh" "$top"; then
  failures+=("a Windows deliverable is missing or imports a module that is not Windows' own (see above)")
  failed=$((failed + 1))
else
  echo "=== Windows programs under Wine"
  if ! bash "$top/scripts/run-wine.sh" "$top"; then
    failures+=("a Windows program or ASIO server failed under Wine (see above)")
    failed=$((failed + 1))
  fi
fi

echo "=== layer boundary"
trees=()
for t in build build-asan build-win32 build-win64; do
  [ -f "$top/$t/compile_commands.json" ] && trees+=("$top/$t")
done
if ! bash "$top/scripts/check-layers.sh" "${trees[@]}"; then
  failures+=("the layer check failed (see above)")
  failed=$((failed + 1))
fi

echo
echo "=== summary of both trees"
[ ${#display[@]} -eq 0 ] && echo "no virtual display (xvfb-run missing): the X11 tests skipped"
for f in "${failures[@]}"; do echo "FAILED  $f"; done
for s in "${skips[@]}"; do echo "skipped $s"; done
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
