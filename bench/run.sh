#!/usr/bin/env bash
# run.sh -- the benchmarks in one command: a Release build in build-bench/, the filter against the
# floor of its interface (ratios printed at the end), then sprintcat end to end on a 100 MB document.
#
#   bash bench/run.sh                 everything (about ten minutes)
#   REPETITIONS=3 MIN_TIME=0.1 bash bench/run.sh   a quicker, noisier run
#   bash bench/run.sh --benchmark_filter=plain     extra arguments go to read_bench; sprintcat's part is
#                                                  skipped when any are given
#   BENCH_CPU=13 bash bench/run.sh                  read_bench pinned to one core (steadier on a busy machine)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$top/build-bench}
repetitions=${REPETITIONS:-5}
min_time=${MIN_TIME:-0.3}

# Google Benchmark and hyperfine, from Debian's packages when we may install them.
need=()
[ -f /usr/lib/x86_64-linux-gnu/cmake/benchmark/benchmarkConfig.cmake ] || [ -n "$(find /usr /usr/local -name benchmarkConfig.cmake -print -quit 2>/dev/null)" ] || need+=(libbenchmark-dev)
command -v hyperfine >/dev/null || need+=(hyperfine)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "run.sh: installing ${need[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
  else
    echo "run.sh: missing ${need[*]} (Debian packages of those names)" >&2
    exit 1
  fi
fi

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPRINTFILTER_BENCH=ON -DSPRINTFILTER_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-6}" >/dev/null

echo "== machine"
lscpu | sed -n 's/^Model name: *//p' | head -1
echo "$(nproc) cores, $(free -g | awk '/^Mem:/ {print $2}') GiB, $(uname -sr), $(c++ --version | head -1)"

echo "== the filter against the floor"
pin=()
[ -z "${BENCH_CPU:-}" ] || pin=(taskset -c "$BENCH_CPU")
"${pin[@]}" "$build/bench/read_bench" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time="$min_time" --benchmark_color=false "$@"

[ $# -eq 0 ] || exit 0

echo "== sprintcat end to end"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sprintcat="$build/sprintcat"
"$build/bench/write_document" mixed 104857600 "$work/100M.spr"
"$build/bench/write_document" mixed 1048576 "$work/1M.spr"
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/times.json" \
  -n "sprintcat --to text" "$sprintcat --to text $work/100M.spr > /dev/null" \
  -n "tr -d '\\000-\\037'" "tr -d '\\000-\\037' < $work/100M.spr > /dev/null" \
  -n "sprintcat --to trace" "$sprintcat --to trace $work/100M.spr > /dev/null"
python3 - "$work/times.json" <<'PY'
import json, sys
mean = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
text, tr, trace = mean["sprintcat --to text"], mean["tr -d '\\000-\\037'"], mean["sprintcat --to trace"]
print(f"--to text over tr -d: {text / tr:.2f} times tr's time (target <= 3)")
print(f"--to trace: {104857600 / trace / 1e6:.1f} MB/s (target >= 70)")
PY
for size in 1M 100M; do
  for form in text trace; do
    kb=$( { /usr/bin/time -v "$sprintcat" --to "$form" "$work/$size.spr" > /dev/null; } 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p')
    echo "peak memory, --to $form, $size document: $kb KiB"
  done
done

echo "== the rendered forms' paragraph reading against the straight one"
"${pin[@]}" "$build/bench/reading_cost" "${READING_COST_BYTES:-10485760}" "${READING_COST_RUNS:-11}"
