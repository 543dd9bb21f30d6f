#!/usr/bin/env bash
# run.sh -- the benchmarks in one command: a Release build in build-bench/, the filter against the
# floor of its interface (ratios printed at the end), then sprintcat end to end beside its floors
# (tr, iconv, cat and the host floor over the same documents, bench/end_to_end.py), every ratio
# from one interleaved run, every rendered form beside the text form (bench/forms.py), and
# sprintcat's peak memory.
#
#   bash bench/run.sh                 everything (about a quarter of an hour)
#   REPETITIONS=3 MIN_TIME=0.1 bash bench/run.sh   a quicker, noisier run of the filter's part
#   SIZE=10485760 ROUNDS=5 bash bench/run.sh       smaller documents, fewer rounds end to end
#   PARTS=end-to-end bash bench/run.sh             only sprintcat's part (PARTS=filter: only the filter's)
#   bash bench/run.sh --benchmark_filter=plain     extra arguments go to read_bench; sprintcat's part is
#                                                  skipped when any are given
#   BENCH_CPU=13 bash bench/run.sh                  read_bench and every single-document command
#                                                  pinned to one core (steadier on a shared machine)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$top/build-bench}
repetitions=${REPETITIONS:-5}
min_time=${MIN_TIME:-0.3}
parts=${PARTS:-filter end-to-end}

# Google Benchmark and GNU time, from Debian's packages when we may install them.
need=()
[ -f /usr/lib/x86_64-linux-gnu/cmake/benchmark/benchmarkConfig.cmake ] || [ -n "$(find /usr /usr/local -name benchmarkConfig.cmake -print -quit 2>/dev/null)" ] || need+=(libbenchmark-dev)
[ -x /usr/bin/time ] || need+=(time)
command -v iconv >/dev/null || need+=(libc-bin)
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

pin=() cpu=()
[ -z "${BENCH_CPU:-}" ] || pin=(taskset -c "$BENCH_CPU") cpu=(--cpu "$BENCH_CPU")
if [[ " $parts " == *" filter "* ]]; then
  echo "== the filter against the floor"
  "${pin[@]}" "$build/bench/read_bench" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time="$min_time" --benchmark_color=false "$@"
fi

[ $# -eq 0 ] || exit 0
[[ " $parts " == *" end-to-end "* ]] || exit 0

echo "== sprintcat end to end"
python3 "$top/bench/end_to_end.py" --build "$build" --size "${SIZE:-52428800}" --rounds "${ROUNDS:-9}" "${cpu[@]}"
echo "== every rendered form beside the text form"
python3 "$top/bench/forms.py" --build "$build" --size "${SIZE:-52428800}" --rounds "${ROUNDS:-9}" "${cpu[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sprintcat="$build/sprintcat"
"$build/bench/write_document" mixed 104857600 "$work/100M.spr"
"$build/bench/write_document" mixed 1048576 "$work/1M.spr"
for size in 1M 100M; do
  for form in text trace; do
    kb=$( { /usr/bin/time -v "$sprintcat" --to "$form" "$work/$size.spr" > /dev/null; } 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p')
    echo "peak memory, --to $form, $size document: $kb KiB"
  done
done

echo "== the rendered forms' paragraph reading against the straight one"
"${pin[@]}" "$build/bench/reading_cost" "${READING_COST_BYTES:-10485760}" "${READING_COST_RUNS:-11}"
