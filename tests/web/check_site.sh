#!/usr/bin/env bash
# check_site.sh -- the web viewer's browser tests, as ctest runs them: builds the site with
# emscripten, then holds it to sprintcat in headless Chromium (check_site.mjs).
#
#   bash tests/web/check_site.sh SPRINTCAT EXAMPLES_DIR WORK_DIR [--screenshot PNG]
#
# The site is built in $SPRINTFILTER_WEB_BUILD (the web stage passes build-web), else in
# WORK_DIR/build-web. Without emscripten, node, Chromium or puppeteer-core it says so in one line
# and exits 77, which ctest counts as skipped; on CI (CI=true) that is a failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
sprintcat=$1 examples=$2 work=$3
shift 3
web_build=${SPRINTFILTER_WEB_BUILD:-$work/build-web}

skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAILED: cannot run the browser tests: $1" >&2
    exit 1
  fi
  echo "skipped: $1"
  exit 77
}
command -v emcmake >/dev/null && command -v emcc >/dev/null || skip "emscripten is missing (Debian package emscripten)"
command -v node >/dev/null || skip "node is missing (Debian package nodejs)"
[ -x "${CHROMIUM:-/usr/bin/chromium}" ] || skip "chromium is missing (Debian package chromium)"
[ -f "$here/node_modules/puppeteer-core/package.json" ] ||
  skip "puppeteer-core is missing (PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix tests/web)"

mkdir -p "$work"
log=$work/build-web.log
if [ ! -f "$web_build/CMakeCache.txt" ]; then
  emcmake cmake -S "$top" -B "$web_build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 ||
    { cat "$log" >&2; echo "FAILED: configuring the site in $web_build" >&2; exit 1; }
fi
cmake --build "$web_build" >>"$log" 2>&1 || { cat "$log" >&2; echo "FAILED: building the site in $web_build" >&2; exit 1; }

exec node "$here/check_site.mjs" "$web_build/site" "$sprintcat" "$examples" "$work" "$@"
