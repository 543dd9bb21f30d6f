#!/usr/bin/env bash
# run-all.sh -- builds everything and runs every test: the Linux build, then the 32-bit Windows stage.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}

cmake -S "$top" -B "$build" -G Ninja -DSPRINTFILTER_WERROR=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

if [ -f "$top/tests/windows/run.sh" ]; then
  bash "$top/tests/windows/run.sh"
fi
