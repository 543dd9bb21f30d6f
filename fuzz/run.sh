#!/usr/bin/env bash
# run.sh -- bounded fuzzing: the four libFuzzer targets built with clang, each run from its seed
# corpus for FUZZ_SECONDS (60) at once; a crash, a failed check or a slow input fails the run.
#
#   bash fuzz/run.sh                     build in build-fuzz (or $FUZZ_BUILD_DIR)
#
# New inputs and findings go to <build>/fuzz-work/<target>/; the committed seeds stay as they are.
# A finding is replayed with <build>/fuzz/fuzz_<target>_replay FILE; keep it as a seed in
# fuzz/corpus/<target>/ once fixed, so that every test run replays it. Without clang and libFuzzer
# it prints "Fuzz stage skipped: ..." and succeeds; on CI (CI=true) that is a failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
targets=(read_through read_chunks resume layout)

stage="Fuzz stage"
# shellcheck source=tests/stage.sh
source "$top/tests/stage.sh"

missing_tools clang clang++ cmake ninja
[ ${#missing[@]} -eq 0 ] || cannot_run "missing ${missing[*]} (Debian: clang, libclang-rt-14-dev)"

echo "== Fuzz stage, at ${SECONDS} s: configure and build $build"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DSPRINTFILTER_FUZZ=ON -DSPRINTFILTER_TESTS=OFF \
  -DSPRINTFILTER_WERROR=ON || fail "configure"
grep -q '^CMAKE_CXX_COMPILER:.*clang' "$build/CMakeCache.txt" ||
  fail "$build was configured with another compiler; remove it or set FUZZ_BUILD_DIR"
cmake --build "$build" || fail "build"
for t in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$t" ] || cannot_run "no libFuzzer to build fuzz_$t with (Debian: libclang-rt-14-dev)"
done

echo "== Fuzz stage, at ${SECONDS} s: ${seconds} s per target, all at once"
pids=()
for t in "${targets[@]}"; do
  work=$build/fuzz-work/$t
  rm -rf "$work"
  mkdir -p "$work/corpus"
  # Inputs up to 4 KiB keep every target fast; the longer seeds run whole in the replay tests.
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=2 -max_len=4096 -dict="$top/fuzz/sprint.dict" \
    -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "$top/fuzz/corpus/$t" \
    >"$work/log" 2>&1 </dev/null &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  work=$build/fuzz-work/$t
  rc=0
  wait "${pids[$i]}" || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/log" | tail -1)
  findings=$(find "$work" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' -o -name 'slow-unit-*' \) | wc -l)
  echo "fuzz_$t: ${runs:-?} runs, ${cov:-no coverage figure}, $(ls "$work/corpus" | wc -l) new inputs, $findings findings (exit $rc)"
  if [ "$rc" -ne 0 ] || [ "$findings" -ne 0 ]; then
    tail -n 30 "$work/log" >&2
    failed+=("fuzz_$t")
  fi
done
[ ${#failed[@]} -eq 0 ] || fail "findings in ${failed[*]} (inputs in $build/fuzz-work/)"
echo "Fuzz stage passed in ${SECONDS} s"
