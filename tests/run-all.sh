#!/usr/bin/env bash
# run-all.sh -- builds everything and runs every test: the Linux build, the sanitizer stage, the
# bounded fuzz runs, the 32-bit Windows stage, then the web stage.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}

cmake -S "$top" -B "$build" -G Ninja -DSPRINTFILTER_WERROR=ON
cmake --build "$build"
# The browser tests (label "web") run in the web stage, against the site it builds.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -LE web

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

# ---- The web stage: the site built with emscripten, and the browser tests against it.
if [ -f "$top/tests/web/run.sh" ]; then
  bash "$top/tests/web/run.sh"
fi
