#!/usr/bin/env bash
# Runs every benchmark and prints a short table at the end. Builds the program, the anchors and the
# benchmarks in Release into their own build folder first (BENCH_BUILD_DIR, default build-bench).
# Takes a few minutes; the idle benchmark alone watches the program for 30 s.
#   bash bench/run.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_startup bench_save bench_idle >/dev/null
# The run benchmark has a life of its own; the rest runs without it if it does not build.
runner=yes
cmake --build "$build" --target bench_runner >/dev/null 2>&1 || runner=
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# Timings depend on what else the machine runs: the load is printed beside the summary.
load_before=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)
table=$(mktemp)
trap 'rm -f "$table"' EXIT
status=0
run() {
    echo "== $*"
    local out
    if out=$("$@"); then :; else status=1; fi
    # Every TABLE row a benchmark prints goes into the summary, whichever benchmark it comes from.
    grep -v '^TABLE' <<<"$out" || true
    grep '^TABLE' <<<"$out" | cut -f2- >>"$table" || true
    echo
}
run "$build/bench/bench_startup"
run "$build/bench/bench_save"
run "$build/bench/bench_idle"
if [ -n "$runner" ]; then
    run "$build/bench/bench_runner"
else
    echo "== bench_runner did not build; left out"; echo
fi

echo "== Summary (medians of runs in this invocation; ratio = program / anchor)"
echo "   load average (1, 5, 15 min) at the start: $load_before; at the end: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown); $(nproc) processors"
{
    printf 'benchmark\tprogram\tanchor\tratio\tgoal\n'
    cat "$table"
} | column -t -s $'\t'
exit $status
