#!/usr/bin/env bash
# run.sh -- the sanitizer stage: everything built again with clang under the address and
# undefined-behaviour sanitizers, and the whole test suite run there; any finding fails it.
#
#   bash tests/sanitizers/run.sh         build in build-sanitize (or $SANITIZE_BUILD_DIR)
#
# Without clang and its sanitizer run time it prints "Sanitizer stage skipped: ..." and succeeds;
# on CI (CI=true) the same lack is a failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${SANITIZE_BUILD_DIR:-$top/build-sanitize}

stage="Sanitizer stage"
# shellcheck source=tests/stage.sh
source "$top/tests/stage.sh"

missing_tools clang clang++ cmake ninja ctest
[ ${#missing[@]} -eq 0 ] || cannot_run "missing ${missing[*]} (Debian: clang, libclang-rt-14-dev)"
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'int main() { return 0; }' >"$probe/probe.cpp"
clang++ -fsanitize=address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/log" ||
  cannot_run "clang cannot link the sanitizers (Debian: libclang-rt-14-dev): $(head -1 "$probe/log")"

echo "== Sanitizer stage, at ${SECONDS} s: configure $build"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DSPRINTFILTER_WERROR=ON -DSPRINTFILTER_SANITIZE=ON ||
  fail "configure"
grep -q '^CMAKE_CXX_COMPILER:.*clang' "$build/CMakeCache.txt" ||
  fail "$build was configured with another compiler; remove it or set SANITIZE_BUILD_DIR"

echo "== Sanitizer stage, at ${SECONDS} s: build"
cmake --build "$build" || fail "build"

echo "== Sanitizer stage, at ${SECONDS} s: tests"
# Leaks count as findings too; a finding stops the program at once.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1
# The browser tests (label "web") are the web stage's: nothing of the site is instrumented.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -LE web </dev/null || fail "tests under the sanitizers"
echo "Sanitizer stage passed in ${SECONDS} s"
