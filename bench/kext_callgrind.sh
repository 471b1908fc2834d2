#!/usr/bin/env bash
# kext_callgrind.sh [build tree] [rate]: the kernel extension's own instructions per second of
# audio, counted by callgrind (the stand-in collects only inside the driver's calls), so that the
# figure does not move with the machine's load. The target, 0.1 % of one core, is 1 ms per
# second of audio: 3 million instructions at a modest 3 instructions per nanosecond.
set -euo pipefail
tree=${1:-build}
rate=${2:-192000}
bench=$tree/bench/kext_bench
out=$(mktemp -d "${TMPDIR:-/tmp}/kext-callgrind.XXXXXX")
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.%p" \
  "$bench" --benchmark_filter="BM_EngineOneSecond/$rate/" > "$out/log" 2>&1 ||
  { cat "$out/log" >&2; exit 1; }
iterations=$(sed -n "s|^BM_EngineOneSecond/$rate/iterations:\([0-9]*\).*|\1|p" "$out/log")
# The dump the benchmark asked for holds exactly its timed seconds.
dump=$(grep -l '^desc: Trigger: Client Request: engine seconds' "$out"/cg.* | head -1)
total=$(sed -n 's/^summary: \([0-9]*\).*/\1/p' "$dump")
[ -n "$total" ] || total=$(sed -n 's/^totals: \([0-9]*\).*/\1/p' "$dump")
per=$((total / iterations))
echo "kext engine at $rate Hz: $per driver instructions per second of audio ($iterations s)"
echo "about $((per / 30000))e-3 % of one core at 3 instructions per ns (target 0.1 %)"
