#!/usr/bin/env bash
# run-all.sh -- the test command: every stage in turn (the Linux build and its tests, the sanitizer
# stage, the bounded fuzz runs, the 32-bit Windows stage, the web stage), each run even when one
# before it failed, then one line per stage and the count.
#
#   bash tests/run-all.sh      the Linux stage builds with -Werror in build-test (or $TEST_BUILD_DIR)
#
# A stage whose tools the machine lacks is skipped, naming the Debian packages it wants
# (tests/install-deps.sh all installs every one). Exits non-zero when a stage failed, and on CI
# (CI=true) when one was skipped too.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TEST_BUILD_DIR:-$top/build-test}
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# ---- The Linux stage: the native build with warnings as errors, in a folder of its own (the main
# job's build/ stays as it was built), and every test but the browser tests (label "web"), which
# the web stage runs against the site it builds. Run in a subshell, where `fail` and `cannot_run`
# end the stage only.
linux_stage() {
  stage="Linux stage"
  # shellcheck source=tests/stage.sh
  source "$top/tests/stage.sh"
  missing_tools cmake ninja ctest c++
  [ -f /usr/include/gtest/gtest.h ] || missing+=("GoogleTest")
  # Without zlib the ZIP forms store their entries, and the golden ODT and DOCX packages, which are
  # deflated, could not match.
  [ -f /usr/include/zlib.h ] || missing+=("zlib")
  [ ${#missing[@]} -eq 0 ] || cannot_run "missing ${missing[*]} (Debian: cmake ninja-build g++ libgtest-dev zlib1g-dev)"

  echo "== Linux stage, at ${SECONDS} s: configure $build"
  cmake -S "$top" -B "$build" -G Ninja -DSPRINTFILTER_WERROR=ON | tee "$results/configure.log" || fail "configure"
  # What the configure left out for want of a package says so, naming it: shown again at the end.
  sed -n 's/^-- \(.*(Debian: .*\)/\1/p' "$results/configure.log" >"$results/linux.notes"
  echo "== Linux stage, at ${SECONDS} s: build"
  cmake --build "$build" || fail "build"
  echo "== Linux stage, at ${SECONDS} s: tests"
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -LE web </dev/null || fail "tests"
  echo "Linux stage passed in ${SECONDS} s"
}

run_in_subshell() { ("$@"); }

names=()
# run_stage NAME COMMAND...: runs one stage with its verdict file, and keeps its line for the end.
run_stage() {
  local name=$1 start=$SECONDS rc=0 verdict
  shift
  local result_file=$results/${#names[@]}.result
  : >"$result_file"
  STAGE_RESULT_FILE=$result_file "$@" || rc=$?
  verdict=$(cat "$result_file")
  if [ "$rc" -ne 0 ]; then
    [ -n "$verdict" ] || verdict="failed: exit status $rc"
  elif [ -z "$verdict" ]; then
    verdict="passed"
  fi
  echo "$verdict" >"$result_file"
  echo "$((SECONDS - start))" >"$result_file.seconds"
  names+=("$name")
}

run_stage "Linux stage" run_in_subshell linux_stage
run_stage "Sanitizer stage" bash "$top/tests/sanitizers/run.sh"
run_stage "Fuzz stage" bash "$top/fuzz/run.sh"
run_stage "Windows stage" bash "$top/tests/windows/run.sh"
# The browser tests run from the native build's ctest, against the site the stage builds.
run_stage "Web stage" env BUILD_DIR="$build" bash "$top/tests/web/run.sh"

passed=0 failed=0 skipped=0
echo
echo "== The stages"
for i in "${!names[@]}"; do
  verdict=$(cat "$results/$i.result")
  line="${names[$i]}: $verdict"
  case $verdict in
    passed) passed=$((passed + 1)) ;;
    skipped:*)
      skipped=$((skipped + 1))
      if [ "${CI:-}" = true ]; then line+=" -- a failure on CI (CI=true)"; fi
      ;;
    *) failed=$((failed + 1)) ;;
  esac
  echo "$line ($(cat "$results/$i.result.seconds") s)"
  if [ "$i" = 0 ] && [ -s "$results/linux.notes" ]; then
    sed 's/^/  left out: /' "$results/linux.notes"
  fi
done
echo "stages: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] || exit 1
if [ "${CI:-}" = true ] && [ "$skipped" -ne 0 ]; then exit 1; fi
exit 0
