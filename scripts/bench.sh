#!/usr/bin/env bash
# bench.sh [--smoke] [FILTER]: builds the benchmarks of the dev preset and runs them.
# Without --smoke, every benchmark binary runs ZB_BENCH_RUNS times (default 3), the binaries taking
# turns, and scripts/bench-table.py prints one line per goal of bench/goals.txt (benchmark, counter,
# the median over the runs, the goal, met or missed); the exit status is 1 when a goal is missed, when
# a goal's benchmark did not run, or when a benchmark's own check of what it timed failed.
# --smoke runs every benchmark once and briefly and judges only those checks (CI does this).
# FILTER is a regular expression over the benchmarks' names (--benchmark_filter); goals of
# benchmarks it leaves out are not judged.
set -euo pipefail
smoke=0
if [ "${1:-}" = --smoke ]; then
  smoke=1
  shift
fi
filter=${1:-.}
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" dev
cd "$ZB_ROOT"
cmake --preset dev >/dev/null
cmake --build --preset dev --target zb_bench zb_entry_bench
binaries=(build/dev/bench/zb_bench build/dev/bench/zb_entry_bench)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The benchmarks keep their engine state in a home of their own.
mkdir -p "$work/home" "$work/state"
runs=${ZB_BENCH_RUNS:-3}
# Seconds one benchmark program may run.
deadline=${ZB_BENCH_DEADLINE:-1800}
args=()
if ((smoke)); then
  runs=1
  args=(--benchmark_min_time=0.001)
fi
outputs=()
for ((run = 1; run <= runs; run++)); do
  for binary in "${binaries[@]}"; do
    out=$work/$(basename "$binary").$run.json
    console=$work/$(basename "$binary").$run.log
    ((smoke)) || echo "=== $(basename "$binary"), run $run of $runs ==="
    # A benchmark that waits for ever ends the run with its name, not CI's time limit.
    (cd "$work" && HOME=$work/home XDG_STATE_HOME=$work/state timeout --kill-after=10 "$deadline" \
      "$ZB_ROOT/$binary" "${args[@]}" --benchmark_filter="$filter" --benchmark_out="$out" \
      --benchmark_out_format=json) >"$console" 2>&1 ||
      { cat "$console"; echo "$(basename "$binary") failed or ran past ${deadline} s" >&2; exit 1; }
    ((smoke)) || cat "$console"
    outputs+=("$out")
  done
done
if ((smoke)); then
  python3 scripts/bench-table.py --checks-only "${outputs[@]}"
else
  python3 scripts/bench-table.py --goals bench/goals.txt --filter "$filter" "${outputs[@]}"
fi
