#!/usr/bin/env bash
# build.sh <tree> [normal|sanitize] [target...]: configures one build tree (once) and builds
# the named targets, or everything.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tree=$1
kind=${2:-normal}
shift $(($# < 2 ? $# : 2))
case "$kind" in
  normal)   opts=(-DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  sanitize) opts=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=Debug
                  -DKZ_SANITIZE=ON) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake -S "$top" -B "$tree" -G Ninja -DKZ_WERROR=ON "${opts[@]}"
if [ $# -gt 0 ]; then
  cmake --build "$tree" --target "$@"
else
  cmake --build "$tree"
fi
