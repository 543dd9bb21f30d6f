#!/usr/bin/env bash
# run.sh -- the web stage: the site built with the README's command (emscripten, in build-web),
# then the browser tests (ctest's web.browser, in headless Chromium) against it.
#
#   bash tests/web/run.sh            native build in build (or $BUILD_DIR), site in build-web (or $WEB_BUILD_DIR)
#
# Without the tools it prints "Web stage skipped: ..." and succeeds; on CI (CI=true) the same lack
# is a failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$top/build}
web_build=${WEB_BUILD_DIR:-$top/build-web}
stage="Web stage"
# shellcheck source=tests/stage.sh
source "$top/tests/stage.sh"

missing_tools emcc emcmake node cmake ninja
[ -x "${CHROMIUM:-/usr/bin/chromium}" ] || missing+=("chromium")
[ -f "$top/tests/web/node_modules/puppeteer-core/package.json" ] || missing+=("puppeteer-core (npm ci --prefix tests/web)")
if [ ${#missing[@]} -gt 0 ]; then
  cannot_run "missing ${missing[*]} (Debian: emscripten, nodejs, npm, chromium)"
fi
[ -x "$build/sprintcat" ] || fail "no $build/sprintcat: build the native tree first"

echo "== Web stage: building the site in $web_build"
if [ ! -f "$web_build/CMakeCache.txt" ]; then
  emcmake cmake -S "$top" -B "$web_build" -G Ninja -DCMAKE_BUILD_TYPE=Release || fail "configure $web_build"
fi
cmake --build "$web_build" || fail "build $web_build"
grep -q '^CMAKE_TOOLCHAIN_FILE:.*Emscripten' "$web_build/CMakeCache.txt" ||
  fail "$web_build was configured without emscripten; remove it or set WEB_BUILD_DIR"

echo "== Web stage: the browser tests"
SPRINTFILTER_WEB_BUILD=$web_build ctest --test-dir "$build" -L web --output-on-failure || fail "browser tests"
echo "Web stage passed in ${SECONDS} s"
