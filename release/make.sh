#!/usr/bin/env bash
# make.sh -- a release in one command: every artifact built afresh into dist/, each carrying the
# version of CMakeLists.txt's project(), and SHA256SUMS over them.
#
#   bash release/make.sh       builds in build-release/ (or $RELEASE_BUILD_DIR), writes dist/ (or $DIST_DIR)
#
# dist/ then holds the Debian packages (cpack -G DEB), the Python wheel and sdist, the viewer as
# one page and as a zip of the site, the 32-bit Windows zip (the DLL, sprintcat.exe, the header, a
# README), and SHA256SUMS; build-release/site/ is the viewer's site, unpacked, to publish as it is.
# With RELEASE_TAG set (the forge's tag, say v1.2.0) the tag must name the same version.
# tests/install-deps.sh all installs everything it needs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=${RELEASE_BUILD_DIR:-$top/build-release}
dist=${DIST_DIR:-$top/dist}
mingw=i686-w64-mingw32
# Debian's interpreter, which its python3-build and pybind11 belong to (a python3 first on PATH,
# pyenv's or a venv's, lacks them), as python/CMakeLists.txt takes it.
python=${PYTHON:-$( [ -x /usr/bin/python3 ] && echo /usr/bin/python3 || echo python3)}

die() {
  echo "release: $*" >&2
  exit 1
}
step() { echo "== release, at ${SECONDS} s: $1"; }

version=$(sed -n 's/^project(sprintfilter VERSION \([0-9][0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
[ -n "$version" ] || die "no project(sprintfilter VERSION ...) in CMakeLists.txt"
if [ -n "${RELEASE_TAG:-}" ] && [ "$RELEASE_TAG" != "v$version" ]; then
  die "the tag $RELEASE_TAG does not name the version of CMakeLists.txt (v$version)"
fi

# ---- What the release needs, all named before anything is built.
missing=()
for tool in git cmake ninja cpack dpkg-deb dpkg-shlibdeps file "$python" emcmake emcc node sha256sum \
  $mingw-g++-posix $mingw-strip; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
"$python" -c 'import build, setuptools, wheel' 2>/dev/null || missing+=("$python's build, setuptools and wheel")
"$python" -c 'import pybind11' 2>/dev/null || missing+=("$python's pybind11")
[ -f /usr/$mingw/lib/libz.a ] || missing+=("zlib for mingw-w64")
[ ${#missing[@]} -eq 0 ] || die "missing ${missing[*]} (bash tests/install-deps.sh all installs them)"
git -C "$top" rev-parse --git-dir >/dev/null 2>&1 || die "$top is not a git checkout: the sdist is made of its files"
if [ -n "$(git -C "$top" status --porcelain --untracked-files=no)" ]; then
  echo "release: note: the working tree has changes not committed; the release is of the files as they stand"
fi

rm -rf "$dist"
mkdir -p "$dist" "$work"

# ---- The Debian packages: whatever .deb files cpack makes from the native build.
step "native build and Debian packages"
linux=$work/linux
cmake -S "$top" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPRINTFILTER_TESTS=OFF
cmake --build "$linux"
rm -rf "$linux/packages"
(cd "$linux" && cpack -G DEB -B "$linux/packages")
debs=("$linux"/packages/*.deb)
[ -f "${debs[0]}" ] || die "cpack made no .deb in $linux/packages"
cp "${debs[@]}" "$dist/"

# ---- The Python sdist and wheel. The sdist is python/ with a copy of the whole tree in project/
# (setup.py builds from there), so that it builds on its own; the wheel is built from it.
step "Python sdist and wheel"
tree=$work/sdist-tree
rm -rf "$tree"
mkdir -p "$tree/project"
(cd "$top" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$tree/project"
cp -R "$tree/project/python/." "$tree/"
printf '# The tree the native half is built from (setup.py).\ngraft project\nglobal-exclude *.py[cod]\n' \
  >"$tree/MANIFEST.in"
(unset SPRINTFILTER_SOURCE_DIR && "$python" -m build --no-isolation --outdir "$dist" "$tree")

# ---- The viewer: the web build's site, as its one page and as a zip of the whole site.
step "web build"
web=$work/web
if [ ! -f "$web/CMakeCache.txt" ]; then
  emcmake cmake -S "$top" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$web"
grep -q '^CMAKE_TOOLCHAIN_FILE:.*Emscripten' "$web/CMakeCache.txt" ||
  die "$web was configured without emscripten; remove it"
rm -rf "$work/site"
cp -R "$web/site" "$work/site"
cp "$work/site/index.html" "$dist/sprintfilter-$version-viewer.html"
viewer=sprintfilter-$version-viewer
rm -rf "$work/zip" && mkdir -p "$work/zip"
cp -R "$work/site" "$work/zip/$viewer"
(cd "$work/zip" && "$python" -m zipfile -c "$dist/$viewer.zip" "$viewer")

# ---- The 32-bit Windows zip: the DLL, sprintcat.exe, the header, a README and the licence.
step "Windows cross build"
win=$work/win32
configure=(cmake -S "$top" -B "$win" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPRINTFILTER_TESTS=OFF)
[ -f "$win/CMakeCache.txt" ] || configure+=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-i686-w64-mingw32.cmake")
"${configure[@]}"
grep -q '^CMAKE_TOOLCHAIN_FILE:.*toolchain-i686-w64-mingw32' "$win/CMakeCache.txt" ||
  die "$win was configured without the cross toolchain; remove it"
cmake --build "$win"
windows=sprintfilter-$version-win32
rm -rf "${work:?}/zip/$windows" && mkdir -p "$work/zip/$windows"
cp "$win/sprintfilter.dll" "$win/sprintcat.exe" "$top/include/sprintfilter.h" "$work/zip/$windows/"
"$mingw-strip" --strip-unneeded "$work/zip/$windows/sprintfilter.dll" "$work/zip/$windows/sprintcat.exe"
# Text files with Windows's line ends, for Notepad.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$top/release/windows-README.txt" >"$work/zip/$windows/README.txt"
sed -e 's/$/\r/' "$top/LICENSE" >"$work/zip/$windows/LICENSE.txt"
(cd "$work/zip" && "$python" -m zipfile -c "$dist/$windows.zip" "$windows")

# ---- Every artifact carries the one version.
step "versions"
"$python" "$top/release/check_dist.py" "$dist" "$version"

step "SHA256SUMS"
(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort |
  xargs sha256sum >SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
echo "release $version in $dist:"
(cd "$dist" && ls -l | tail -n +2)
