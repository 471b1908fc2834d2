#!/usr/bin/env bash
# Sets up, builds and runs the editor from the build tree.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" "$top/build" normal
exec "$top/build/bin/editor" "$@"
