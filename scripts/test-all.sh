#!/usr/bin/env bash
# Sets up, builds both trees (g++; clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" "$top/build" normal
bash "$top/scripts/build.sh" "$top/build-asan" sanitize
jobs=$(nproc)
ctest --test-dir "$top/build" -j "$jobs" --output-on-failure
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-asan" -j "$jobs" --output-on-failure
