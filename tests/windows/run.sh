#!/usr/bin/env bash
# run.sh -- the 32-bit Windows stage: cross build with mingw-w64, the DLL's export and import
# tables, then the unit tests and sprintcat's golden traces under Wine.
#
#   bash tests/windows/run.sh            build in build-win32 (or $WIN_BUILD_DIR)
#
# Wine runs headless with its own prefix under the build directory. Without the tools it prints
# "Windows stage skipped: ..." and succeeds; on CI (CI=true) the same lack is a failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${WIN_BUILD_DIR:-$top/build-win32}
toolchain=$top/cmake/toolchain-i686-w64-mingw32.cmake
def_file=$top/interface/sprintfilter.def
expected_exports=20
# DLLs every Windows has; anything else would have to be shipped beside the filter.
system_dlls='^(kernel32|msvcrt|ntdll|user32|advapi32)\.dll$'
mingw=i686-w64-mingw32

step() { echo "== Windows stage, at ${SECONDS} s: $1"; }
stage="Windows stage"
# shellcheck source=tests/stage.sh
source "$top/tests/stage.sh"

# ---- What the stage needs.
missing_tools $mingw-gcc-posix $mingw-g++-posix $mingw-objdump wine wineboot wineserver cmake ninja
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=("/usr/src/googletest (package googletest)")
# Without zlib for the cross compiler the ZIP forms store their entries, and the golden ODT and
# DOCX packages, which are deflated, could not match.
[ -f /usr/$mingw/include/zlib.h ] && [ -f /usr/$mingw/lib/libz.a ] ||
  missing+=("zlib for mingw-w64 (package libz-mingw-w64-dev)")
if [ ${#missing[@]} -gt 0 ]; then
  cannot_run "missing ${missing[*]} (Debian: g++-mingw-w64-i686, libz-mingw-w64-dev, wine, wine32, googletest)"
fi

# ---- Cross build.
step "configure $build"
configure=(cmake -S "$top" -B "$build" -G Ninja -DSPRINTFILTER_WERROR=ON)
# The toolchain is fixed at the first configure; naming it again only draws a warning.
[ -f "$build/CMakeCache.txt" ] || configure+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
"${configure[@]}" || fail "configure"
grep -q '^CMAKE_TOOLCHAIN_FILE:.*toolchain-i686-w64-mingw32' "$build/CMakeCache.txt" ||
  fail "$build was configured without the cross toolchain; remove it or set WIN_BUILD_DIR"

step "build"
cmake --build "$build" || fail "build"
dll=$build/sprintfilter.dll
exe=$build/sprintcat.exe
[ -f "$dll" ] || fail "no $dll"

# ---- The DLL's tables.
step "export and import tables"
# Export names: the lines of objdump's "[Ordinal/Name Pointer] Table", as "[   0] Name".
exports_of() {
  "$mingw-objdump" -p "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort
}
imports_of() {
  "$mingw-objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}
"$mingw-objdump" -f "$dll" | grep -q 'file format pei-i386' || fail "$dll is not a 32-bit Windows image"
expected=$(sed -e 's/;.*//' "$def_file" | awk 'f && NF { print $1 } /^EXPORTS/ { f = 1 }' | sort)
actual=$(exports_of "$dll")
[ "$(echo "$expected" | wc -l)" -eq $expected_exports ] || fail "$def_file does not list $expected_exports names"
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail "the DLL's exports differ from $def_file (< expected, > exported)"
fi
echo "exports: $(echo "$actual" | wc -l) names, as in $(basename "$def_file")"
for image in "$dll" "$exe"; do
  [ -f "$image" ] || continue
  imports=$(imports_of "$image")
  foreign=$(echo "$imports" | grep -Eiv "$system_dlls" || true)
  [ -z "$foreign" ] || fail "$(basename "$image") needs DLLs beyond Windows's own: $foreign"
  echo "imports of $(basename "$image"): $(echo "$imports" | tr '\n' ' ')"
done
ls -l "$dll" "$exe" 2>/dev/null | awk '{ print "size: " $5 " bytes  " $NF }'

# ---- Wine: a prefix of our own, no display, no noise.
step "wine prefix"
export WINEPREFIX=$build/wineprefix WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no .NET or browser engine to offer at first start
unset DISPLAY WAYLAND_DISPLAY
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
# A server that stays up, with Wine's own services started here, detached from our output: a
# service started by a test would keep that test's output pipe open and stall ctest.
wineserver -p </dev/null >/dev/null 2>&1 || true
wineboot --init </dev/null >"$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log" >&2; cannot_run "wineboot failed"; }
probe=$build/wine-probe.exe
printf 'int main(void) { return 7; }\n' | "$mingw-gcc-posix" -x c - -o "$probe"
probe_rc=0
wine "$probe" </dev/null >/dev/null 2>&1 || probe_rc=$?
[ "$probe_rc" -eq 7 ] || cannot_run "wine cannot run a 32-bit program (exit $probe_rc; is wine32 installed?)"

# ---- Unit tests and golden traces, all through Wine.
step "tests under wine"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 </dev/null || fail "tests under wine"
echo "Windows stage passed in ${SECONDS} s"
