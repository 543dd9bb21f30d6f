#!/usr/bin/env bash
# install-deps.sh -- the one list of Debian 12 packages the project needs, installed with apt-get
# (through sudo when not root); the README's two set-up commands and .ci/run call it.
#
#   bash tests/install-deps.sh main    what the build needs: the library, sprintcat and the unit tests
#   bash tests/install-deps.sh all     what every stage of tests/run-all.sh and the release need
#   bash tests/install-deps.sh --list main|all    the packages, one a line, and nothing installed
#
# A machine that already has every package (and, for `all`, the i386 architecture and the browser
# tests' npm packages) is left as it is, without asking apt for its lists again.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
list_only=false
if [ "${1:-}" = --list ]; then
  list_only=true
  shift
fi
set_name=${1:-}

# The build: CMake with Ninja, the C++ compiler, GoogleTest for the unit tests, zlib that deflates
# the entries of the ODT and DOCX packages, and pkg-config that finds it.
main_packages=(cmake ninja-build g++ libgtest-dev zlib1g-dev pkg-config python3)
# The Debian package: dpkg-shlibdeps computes its dependencies, and CPack's DEB generator reads
# what each file is with `file`; lintian checks them against Debian's policy.
deb_packages=(dpkg-dev file lintian)
# The Python package and its tests: pybind11 and Dask with its distributed scheduler, all for
# Debian's own interpreter (/usr/bin/python3); the wheel and sdist are built with Debian's build,
# setuptools and wheel, and installed into a fresh venv.
python_packages=(python3-dev pybind11-dev python3-pybind11 python3-pytest python3-dask python3-distributed
  python3-build python3-venv python3-setuptools python3-wheel)
# The 32-bit Windows stage: the mingw-w64 cross compiler with zlib built for it, GoogleTest's
# sources, and Wine with its 32-bit half (from the i386 architecture).
windows_packages=(g++-mingw-w64-i686 libz-mingw-w64-dev googletest wine wine32)
# The sanitizer stage and the bounded fuzz runs: clang with its sanitizer and libFuzzer run time;
# clang-format, which checks the layout of the sources.
clang_packages=(clang libclang-rt-14-dev clang-format)
# The forms checked in the programs people open them with: headless Chromium and LibreOffice Writer
# (without its desktop parts), the monospace font the page names first; the Markdown read by pandoc
# as CommonMark, the JSON Lines checked against their schema, the ZIP packages tested by unzip; the
# PDFs LibreOffice prints read back by pdftotext (poppler-utils) for the columns of their words.
forms_packages=(chromium libreoffice-writer-nogui fonts-dejavu-core poppler-utils pandoc python3-jsonschema unzip)
# The web stage: emscripten (with node, whose acorn its scripts need) builds the site, and
# puppeteer-core from npm drives Debian's Chromium in the browser tests (no browser download).
web_packages=(emscripten nodejs)

case $set_name in
  main) packages=("${main_packages[@]}") ;;
  all)
    packages=("${main_packages[@]}" "${deb_packages[@]}" "${python_packages[@]}" "${windows_packages[@]}"
      "${clang_packages[@]}" "${forms_packages[@]}" "${web_packages[@]}")
    # A node from elsewhere (NodeSource's, say) brings its own npm; Debian's would replace that node.
    if $list_only || ! command -v npm >/dev/null; then packages+=(npm); fi
    ;;
  *)
    echo "usage: bash tests/install-deps.sh main|all" >&2
    exit 2
    ;;
esac

if $list_only; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

as_root=()
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps.sh: not root and no sudo to install with" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# What dpkg does not have installed yet (wine32 is wine32:i386, which dpkg-query names plainly).
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f '${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  [ "${status:0:2}" = ii ] || missing+=("$package")
done
need_i386=false
if [ "$set_name" = all ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_i386=true
fi

if [ ${#missing[@]} -gt 0 ] || $need_i386; then
  if $need_i386; then "${as_root[@]}" dpkg --add-architecture i386; fi
  echo "== install-deps.sh $set_name: installing ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "== install-deps.sh $set_name: every package is installed"
fi

if [ "$set_name" = all ]; then
  # The browser tests' own npm packages, as the lock file has them; again only when they changed.
  web_tests=$top/tests/web
  if [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
    [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
    echo "== install-deps.sh: npm ci in tests/web"
    PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix "$web_tests" --no-audit --no-fund >/dev/null
  fi
fi
