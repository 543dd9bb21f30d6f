#!/usr/bin/env bash
# check_deb.sh -- the Debian packages (libsprintfilter1, libsprintfilter-dev, sprintcat), as `cpack -G DEB` makes them.
#   check_deb.sh contents BUILD WORK SOURCE LIBDIR   what each package holds, its control files and
#                                                     its dependencies
#   check_deb.sh lintian  BUILD WORK SOURCE LIBDIR   `lintian --pedantic` finds no error and no warning
#   check_deb.sh install  BUILD WORK SOURCE LIBDIR   installed with apt-get, used, and removed leaving
#                                                     nothing behind: CI only (CI=true), as root
# LIBDIR is the install's library directory under the prefix (lib/x86_64-linux-gnu, say).
# Exit 77 (a skip) when the machine lacks the tools, or for `install` off CI; on CI a missing
# tool fails.
set -euo pipefail  # so no `grep -q` ends a pipe: the writer, cut off, would fail the check by SIGPIPE
mode=$1 build=$2 work=$3 source=$4 libdir=$5
examples=$source/examples
packages=(libsprintfilter1 libsprintfilter-dev sprintcat)  # in the order they install
forms=(text HTML RTF ODT DOCX Markdown "JSON Lines" trace)

fail() { echo "FAILED: $*"; exit 1; }
skip() {
  if [ "${CI:-}" = true ]; then fail "$* (CI needs this test)"; fi
  echo "skipped: $*"
  exit 77
}
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || skip "$tool is missing (Debian package $(case $tool in cpack) echo cmake ;; file) echo file ;; *) echo dpkg-dev ;; esac))"
done
if [ "$mode" = lintian ]; then
  command -v lintian >/dev/null || skip "lintian is missing (Debian package lintian)"
fi
if [ "$mode" = install ]; then
  [ "${CI:-}" = true ] || skip "the packages are installed, used and removed only on CI (CI=true, as root): it changes the system"
  [ "$(id -u)" = 0 ] || fail "installing the packages needs root"
  for tool in apt-get pkg-config cc ldconfig; do command -v "$tool" >/dev/null || fail "$tool is missing"; done
fi

rm -rf "$work" && mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
made=$(cd "$work" && ls -- *.deb 2>/dev/null | sort | tr '\n' ' ')
version=$(dpkg-deb -f "$work"/libsprintfilter1_*.deb Version 2>/dev/null) || fail "cpack made no libsprintfilter1 package: $made"
arch=$(dpkg-deb -f "$work"/libsprintfilter1_*.deb Architecture)
declare -A deb
for package in "${packages[@]}"; do deb[$package]=$work/${package}_${version}_$arch.deb; done
expected=$(printf '%s\n' "${deb[@]##*/}" | sort | tr '\n' ' ')
[ "$made" = "$expected" ] || fail "cpack made '$made', not the three packages '$expected'"

if [ "$mode" = contents ]; then
  lib=./usr/$libdir
  declare -A holds=(
    [libsprintfilter1]="$lib/libsprintfilter.so.1.0.0|$lib/libsprintfilter.so.1 -> libsprintfilter.so.1.0.0"
    [libsprintfilter-dev]="./usr/include/sprintfilter.h|$lib/libsprintfilter.so -> libsprintfilter.so.1|$lib/pkgconfig/sprintfilter.pc|$lib/cmake/sprintfilter/sprintfilterConfig.cmake|$lib/cmake/sprintfilter/sprintfilterConfigVersion.cmake|$lib/cmake/sprintfilter/sprintfilterTargets.cmake"
    [sprintcat]="./usr/bin/sprintcat|./usr/share/man/man1/sprintcat.1.gz|./usr/share/bash-completion/completions/sprintcat")
  declare -A owner
  for package in "${packages[@]}"; do
    listing=$(dpkg-deb -c "${deb[$package]}" | awk '$1 !~ /^d/ { print $6 ($7 ? " " $7 " " $8 : "") }')
    IFS='|' read -ra paths <<<"${holds[$package]}"
    for path in "${paths[@]}" ./usr/share/doc/$package/copyright ./usr/share/doc/$package/changelog.Debian.gz; do
      grep -qxF "$path" <<<"$listing" || fail "$package lacks $path; it holds:"$'\n'"$listing"
    done
    while IFS= read -r path; do
      [ -z "${owner[$path]:-}" ] || fail "$path is in both ${owner[$path]} and $package"
      owner[$path]=$package
    done <<<"$listing"
    ! grep -q python <<<"$listing" || fail "$package holds the Python package, which the wheel installs:"$'\n'"$listing"
    [ "$(dpkg-deb -f "${deb[$package]}" Version)" = "$version" ] || fail "$package is not version $version"
    maintainer=$(dpkg-deb -f "${deb[$package]}" Maintainer)
    [[ $maintainer =~ ^[^@\<]+\ \<[^@\>]+@[^@\>]+\.[a-z]+\>$ && $maintainer != *@localhost* ]] ||
      fail "$package's Maintainer '$maintainer' is no name and address"
    # Only the ldconfig trigger, no maintainer script: the packages have nothing to do on installing.
    controls=$(dpkg-deb --ctrl-tarfile "${deb[$package]}" | tar -t | sed 's|^\./||' | sort | tr '\n' ' ')
    case $package in
      libsprintfilter1) want='control md5sums shlibs symbols triggers ' ;;
      *) want='control md5sums ' ;;
    esac
    [ "$controls" = "$want" ] || fail "$package's control files are '$controls', not '$want'"
    dpkg-deb -x "${deb[$package]}" "$work/root"
  done
  root=$work/root

  # Compressed as Debian has them, with no file name or time stamp in the gzip header (so the
  # same sources make the same package); the changelog's entry is the packages' version.
  for file in usr/share/man/man1/sprintcat.1.gz usr/share/doc/{libsprintfilter1,libsprintfilter-dev,sprintcat}/changelog.Debian.gz; do
    header=$(od -An -tx1 -N8 "$root/$file" | tr -d ' \n')
    [[ $header =~ ^1f8b08(..)00000000$ ]] && (( (0x${BASH_REMATCH[1]} & 0x08) == 0 )) ||
      fail "/$file is not compressed with gzip -n (header $header)"
  done
  cmp -s <(gzip -dc "$root/usr/share/man/man1/sprintcat.1.gz") "$source/host/sprintcat.1" ||
    fail "the packaged manual page is not host/sprintcat.1"
  for package in "${packages[@]}"; do
    first=$(gzip -dc "$root/usr/share/doc/$package/changelog.Debian.gz" | head -1)
    [[ $first == "sprintfilter ($version) "* ]] || fail "$package's changelog begins '$first', not with version $version"
  done

  # The library: its SONAME is the link's name; its shlibs and symbols files say which package
  # provides it and which entry points it exports; its ldconfig trigger.
  soname=$(objdump -p "$root/usr/$libdir/libsprintfilter.so.1.0.0" | awk '$1 == "SONAME" { print $2 }')
  [ "$soname" = libsprintfilter.so.1 ] || fail "the library's SONAME is '$soname', not libsprintfilter.so.1"
  control() { dpkg-deb --ctrl-tarfile "${deb[$1]}" | tar -xO "./$2"; }
  control libsprintfilter1 shlibs | grep '^libsprintfilter 1 libsprintfilter1 (>= ' >/dev/null ||
    fail "libsprintfilter1 has no shlibs line for libsprintfilter 1"
  [ "$(control libsprintfilter1 triggers)" = "activate-noawait ldconfig" ] ||
    fail "libsprintfilter1's triggers are '$(control libsprintfilter1 triggers)', not the ldconfig trigger"
  exported=$(objdump -T "$root/usr/$libdir/libsprintfilter.so.1.0.0" | awk '$2 == "g" && $4 == ".text" { print $NF "@Base" }' | sort)
  control libsprintfilter1 symbols | grep '^libsprintfilter\.so\.1 libsprintfilter1 ' >/dev/null ||
    fail "libsprintfilter1's symbols file does not begin with libsprintfilter.so.1 libsprintfilter1"
  declared=$(control libsprintfilter1 symbols | awk '/^ / { print $1 }' | sort)
  [ -n "$exported" ] && [ "$declared" = "$exported" ] ||
    fail "libsprintfilter1's symbols file declares"$'\n'"$declared"$'\n'"but the library exports"$'\n'"$exported"

  # Dependencies: the library's and sprintcat's run time as dpkg-shlibdeps finds it (nothing
  # typed); the library, of the same version, for the development files and for sprintcat, which
  # loads it at run time where dpkg-shlibdeps cannot see it.
  depends() { dpkg-deb -f "${deb[$1]}" Depends; }
  for want in "libsprintfilter1 libc6 (>= " "libsprintfilter-dev libsprintfilter1 (= $version)" \
      "sprintcat libsprintfilter1 (= $version)" "sprintcat libc6 (>= " "sprintcat libstdc++6 (>= "; do
    package=${want%% *} dependency=${want#* }
    [[ "$(depends "$package"),"  == *"$dependency"* ]] || fail "$package's Depends '$(depends "$package")' lacks $dependency"
  done

  # What sprintcat's description and manual page say it converts to: every form.
  description=$(dpkg-deb -f "${deb[sprintcat]}" Description | tr -s ' \n' '  ')
  name_line=$(gzip -dc "$root/usr/share/man/man1/sprintcat.1.gz" | sed -n '/^\.SH NAME/{n;p;q}')
  for form in "${forms[@]}"; do
    [[ $description == *"$form"* ]] || fail "sprintcat's description does not name the form $form: $description"
    [[ $name_line == *"$form"* ]] || fail "the manual page's NAME line does not name the form $form: $name_line"
  done
  for package in "${packages[@]}"; do echo "$package $version depends on: $(depends "$package")"; done
  exit 0
fi

if [ "$mode" = lintian ]; then
  # Info and pedantic tags are shown, not failed on: README's packaging notes say why they stay.
  status=0
  lintian --pedantic --display-info --fail-on error,warning "${deb[@]}" >"$work/lintian.log" 2>&1 || status=$?
  grep -v '^running with root privileges' "$work/lintian.log" || true
  [ "$status" = 0 ] || fail "lintian found errors or warnings in the packages (exit status $status)"
  echo "lintian --pedantic: no error and no warning in ${packages[*]}"
  exit 0
fi

# ---- install: as a newcomer would, then gone again.
sample=$examples/sample.spr
expected=$("$build/sprintcat" "$sample")
installs=()
for package in "${packages[@]}"; do installs+=("${deb[$package]}"); done
apt-get install -y -qq "${installs[@]}" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install ${installs[*]}"; }
files=$(dpkg -L "${packages[@]}")
remove() { apt-get remove --purge -y -qq "${packages[@]}" >"$work/remove.log" 2>&1; }
trap remove EXIT

# The ldconfig trigger ran: the loader's cache knows the library (by /lib where that is /usr/lib).
ldconfig -p | grep -E "libsprintfilter\.so\.1 .*=> (/usr)?/$libdir/libsprintfilter\.so\.1$" >/dev/null ||
  fail "the ldconfig cache does not list /usr/$libdir/libsprintfilter.so.1 after installing"
[ "$(/usr/bin/sprintcat "$sample")" = "$expected" ] || fail "/usr/bin/sprintcat converts $sample otherwise than the build"
/usr/bin/sprintcat --version | grep -E "^filter library: /usr/(bin/\.\./)?$libdir/libsprintfilter\.so\.1, built " >/dev/null ||
  fail "/usr/bin/sprintcat does not load /usr/$libdir/libsprintfilter.so.1: $(/usr/bin/sprintcat --version)"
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
remove || { cat "$work/remove.log"; fail "apt-get remove --purge ${packages[*]}"; }
for package in "${packages[@]}"; do
  ! dpkg -s "$package" >/dev/null 2>&1 || fail "$package is still installed after its removal"
done
! ldconfig -p | grep 'libsprintfilter\.so\.1 ' >/dev/null || fail "the ldconfig cache still lists libsprintfilter.so.1 after the removal"
left=()
while IFS= read -r path; do
  [ -d "$path" ] && continue  # directories are shared with other packages
  [ -e "$path" ] || [ -L "$path" ] && left+=("$path")
done <<<"$files"
[ ${#left[@]} = 0 ] || fail "the removal left behind: ${left[*]}"
echo "installed, used and removed: $(wc -l <<<"$files") paths, none left"
