# stage.sh -- what every optional stage of the test command shares; sourced, with `stage` set to
# the stage's name ("Windows stage", ...).
#   fail MESSAGE          the stage failed: say so on stderr and exit 1
#   cannot_run MESSAGE    the machine lacks what the stage needs: skip it (exit 0), but on CI
#                         (CI=true) that is a failure
#   missing_tools TOOL... the TOOLs not on PATH, in the array `missing`

fail() {
  echo "$stage FAILED: $1" >&2
  exit 1
}
cannot_run() {
  if [ "${CI:-}" = true ]; then fail "cannot run: $1"; fi
  echo "$stage skipped: $1"
  exit 0
}
missing_tools() {
  missing=()
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
}
