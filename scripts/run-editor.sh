#!/usr/bin/env bash
# Sets up, builds what the editor needs (not the tests or benchmarks) and runs the editor with
# the simulated KZ-03 on its MIDI ports. Arguments go to the editor (a patch file to open).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" "$top/build" normal editorsim
exec "$top/build/bin/editorsim" "$@"
