#!/usr/bin/env bash
# run-all.sh -- builds everything and runs every test: the Linux build, the sanitizer stage, the
# bounded fuzz runs, then the 32-bit Windows stage.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}

cmake -S "$top" -B "$build" -G Ninja -DSPRINTFILTER_WERROR=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# ---- The sanitizer stage: the whole suite again, built with clang under ASan and UBSan.
if [ -f "$top/tests/sanitizers/run.sh" ]; then
  bash "$top/tests/sanitizers/run.sh"
fi

# ---- Bounded fuzzing: each libFuzzer target for FUZZ_SECONDS (60), any finding fails.
if [ -f "$top/fuzz/run.sh" ]; then
  bash "$top/fuzz/run.sh"
fi

if [ -f "$top/tests/windows/run.sh" ]; then
  bash "$top/tests/windows/run.sh"
fi
