#!/usr/bin/env bash
# check_deb.sh -- the Debian package, as `cpack -G DEB` makes it from the build.
#   check_deb.sh contents BUILD WORK EXAMPLES   what the package holds, and its computed dependencies
#   check_deb.sh install  BUILD WORK EXAMPLES   installed with apt-get, used, and removed leaving
#                                               nothing behind: CI only (CI=true), as root
# Exit 77 (a skip) when the machine lacks the tools, or for `install` off CI; on CI a missing
# tool fails.
set -euo pipefail
mode=$1 build=$2 work=$3 examples=$4

fail() { echo "FAILED: $*"; exit 1; }
skip() {
  if [ "${CI:-}" = true ]; then fail "$* (CI needs this test)"; fi
  echo "skipped: $*"
  exit 77
}
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || skip "$tool is missing (Debian package $([ "$tool" = cpack ] && echo cmake || echo dpkg-dev))"
done
if [ "$mode" = install ]; then
  [ "${CI:-}" = true ] || skip "the package is installed, used and removed only on CI (CI=true, as root): it changes the system"
  [ "$(id -u)" = 0 ] || fail "installing the package needs root"
  for tool in apt-get pkg-config cc; do command -v "$tool" >/dev/null || fail "$tool is missing"; done
fi

rm -rf "$work" && mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
debs=("$work"/sprintfilter_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single sprintfilter_*.deb in $work"
deb=${debs[0]}

if [ "$mode" = contents ]; then
  listing=$(dpkg-deb -c "$deb" | awk '{ print $6 ($7 ? " " $7 " " $8 : "") }')
  for path in ./usr/bin/sprintcat ./usr/include/sprintfilter.h ./usr/lib/pkgconfig/sprintfilter.pc \
      ./usr/lib/cmake/sprintfilter/sprintfilterConfig.cmake ./usr/lib/cmake/sprintfilter/sprintfilterTargets.cmake \
      ./usr/share/man/man1/sprintcat.1 ./usr/share/bash-completion/completions/sprintcat \
      ./usr/share/doc/sprintfilter/copyright "./usr/lib/libsprintfilter.so.1 -> libsprintfilter.so.1.0.0" \
      "./usr/lib/libsprintfilter.so -> libsprintfilter.so.1"; do
    grep -qxF "$path" <<<"$listing" || fail "the package lacks $path; it holds:"$'\n'"$listing"
  done
  ! grep -q python <<<"$listing" || fail "the package holds the Python package, which the wheel installs:"$'\n'"$listing"
  # The library's SONAME is the link's name, and the package says which package provides it.
  dpkg-deb -x "$deb" "$work/root"
  soname=$(objdump -p "$work/root/usr/lib/libsprintfilter.so.1.0.0" | awk '$1 == "SONAME" { print $2 }')
  [ "$soname" = libsprintfilter.so.1 ] || fail "the library's SONAME is '$soname', not libsprintfilter.so.1"
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs | grep -q '^libsprintfilter 1 sprintfilter' ||
    fail "the package has no shlibs line for libsprintfilter 1"
  # Computed by dpkg-shlibdeps from what the files link: the C and C++ run time, nothing typed.
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libstdc++6; do
    grep -q "\b$library (>= " <<<"$depends" || fail "the package's Depends '$depends' lacks $library"
  done
  echo "the package holds every part, and depends on: $depends"
  exit 0
fi

# ---- install: as a newcomer would, then gone again.
sample=$examples/sample.spr
expected=$("$build/sprintcat" "$sample")
apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install $deb"; }
files=$(dpkg -L sprintfilter)
remove() { apt-get remove --purge -y -qq sprintfilter >"$work/remove.log" 2>&1; }
trap remove EXIT

[ "$(/usr/bin/sprintcat "$sample")" = "$expected" ] || fail "/usr/bin/sprintcat converts $sample otherwise than the build"
/usr/bin/sprintcat --version | grep -Eq '^filter library: /usr/(bin/\.\./)?lib/libsprintfilter\.so, built ' ||
  fail "/usr/bin/sprintcat does not load /usr/lib/libsprintfilter.so: $(/usr/bin/sprintcat --version)"
# The README's host, against the installed header and library through pkg-config, and through
# the CMake package.
cc -o "$work/print_text" "$examples/print_text.c" $(pkg-config --cflags --libs sprintfilter) ||
  fail "examples/print_text.c does not build with pkg-config's flags"
[ "$("$work/print_text")" = $'Hello,\nworld.' ] || fail "print_text against the installed library: $("$work/print_text")"
mkdir -p "$work/cmake-user"
cat >"$work/cmake-user/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(user C)
find_package(sprintfilter 1 REQUIRED)
add_executable(print_text $examples/print_text.c)
target_link_libraries(print_text PRIVATE sprintfilter::sprintfilter)
CMAKE
{ cmake -S "$work/cmake-user" -B "$work/cmake-user/build" && cmake --build "$work/cmake-user/build"; } >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log"; fail "find_package(sprintfilter) in a project of its own"; }
[ "$("$work/cmake-user/build/print_text")" = $'Hello,\nworld.' ] || fail "print_text through the CMake package"
# bash-completion finds the completion by the command's name.
bash -c 'source /usr/share/bash-completion/completions/sprintcat && complete -p sprintcat' >/dev/null ||
  fail "the installed bash completion does not complete sprintcat"

trap - EXIT
remove || { cat "$work/remove.log"; fail "apt-get remove --purge sprintfilter"; }
! dpkg -s sprintfilter >/dev/null 2>&1 || fail "sprintfilter is still installed after its removal"
left=()
while IFS= read -r path; do
  [ -d "$path" ] && continue  # directories are shared with other packages
  [ -e "$path" ] || [ -L "$path" ] && left+=("$path")
done <<<"$files"
[ ${#left[@]} = 0 ] || fail "the removal left behind: ${left[*]}"
echo "installed, used and removed: $(wc -l <<<"$files") paths, none left"
