#!/usr/bin/env bash
# Sets up, builds what the wave viewer needs (not the tests or benchmarks) and runs the viewer
# with the simulated KZ-03 capture input.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" "$top/build" normal wavesim wave
exec "$top/build/bin/wavesim" "$@"
