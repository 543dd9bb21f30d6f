#!/usr/bin/env bash
# check_format.sh -- the host side's C and C++ sources as .clang-format lays them out.
#
#   bash tests/style/check_format.sh [TOP]
#
# The filter's own sources (include/, interface/, input/, convert/) keep the layout they were
# written in and are not checked. Without clang-format the check is skipped (exit 77), but under
# CI=true that is a failure.
set -euo pipefail
top=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
if ! command -v clang-format >/dev/null; then
  echo "clang-format not found (Debian: clang-format): the layout is not checked"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
cd "$top"
mapfile -t files < <(git ls-files '*.c' '*.h' '*.cpp' ':!include/' ':!interface/' ':!input/' ':!convert/')
clang-format --dry-run -Werror "${files[@]}"
echo "${#files[@]} files laid out as .clang-format says"
