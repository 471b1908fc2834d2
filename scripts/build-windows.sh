#!/usr/bin/env bash
# build-windows.sh [host-tree]: cross-builds the Windows deliverables with mingw-w64, the
# 32-bit ones into build-win32/bin and the 64-bit ones into build-win64/bin. The fixed fonts'
# tool, the pack and the string tables come from the host tree (build/), built here first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
host=${1:-$top/build}
jobs=${KZ_JOBS:-$(nproc)}

bash "$top/scripts/build.sh" "$host" normal mkfixfont kz_pack kz_strings
for bits in 32 64; do
  case $bits in
    32) toolchain=mingw-i686 ;;
    64) toolchain=mingw-x86_64 ;;
  esac
  echo "--- Windows $bits-bit"
  cmake -S "$top" -B "$top/build-win$bits" -G Ninja -DKZ_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/$toolchain.cmake" -DKZ_HOST_TREE="$host"
  cmake --build "$top/build-win$bits" -j "$jobs"
done
