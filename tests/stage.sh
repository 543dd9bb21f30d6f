# stage.sh -- what every stage of the test command shares; sourced, with `stage` set to the
# stage's name ("Windows stage", ...).
#   fail MESSAGE          the stage failed: say so on stderr and exit 1
#   cannot_run MESSAGE    the machine lacks what the stage needs: skip it (exit 0), but on CI
#                         (CI=true) that is a failure
#   missing_tools TOOL... the TOOLs not on PATH, in the array `missing`
# Under tests/run-all.sh, which sets STAGE_RESULT_FILE, both also write their verdict there
# ("failed: ..." or "skipped: ..."), and a skip exits 0 even on CI: run-all.sh counts it and
# applies CI's rule itself, so that the stages after it still run.

record_result() {
  if [ -n "${STAGE_RESULT_FILE:-}" ]; then echo "$1" >"$STAGE_RESULT_FILE"; fi
}
fail() {
  record_result "failed: $1"
  echo "$stage FAILED: $1" >&2
  exit 1
}
cannot_run() {
  if [ -n "${STAGE_RESULT_FILE:-}" ]; then
    record_result "skipped: $1"
  elif [ "${CI:-}" = true ]; then
    fail "cannot run: $1"
  fi
  echo "$stage skipped: $1"
  exit 0
}
missing_tools() {
  missing=()
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
}
