#!/usr/bin/env python3
"""check_dist.py -- what release/make.sh left in dist/: every artifact there, each carrying the one
version (in its name, and inside where it has a place for it).

    check_dist.py DIST VERSION
"""
import re
import subprocess
import sys
import tarfile
import zipfile
from pathlib import Path

DIST, VERSION = Path(sys.argv[1]), sys.argv[2]
PROBLEMS = []


def problem(text):
    PROBLEMS.append(text)


def one(pattern):
    """The one file of dist/ that matches pattern (a glob), or None, noted."""
    found = sorted(DIST.glob(pattern))
    if len(found) != 1:
        problem(f"{len(found)} files match {pattern}, not one")
        return None
    return found[0]


def carries(name, text, what):
    """text names VERSION as a version: not as part of a longer one (1.0.0 in 11.0.0 or 1.0.01)."""
    if not re.search(r"(?<![0-9.])" + re.escape(VERSION) + r"(?![0-9]|\.[0-9])", text):
        problem(f"{name}: {what} does not carry version {VERSION}")


debs = sorted(DIST.glob("*.deb"))
if not debs:
    problem("no .deb")
for deb in debs:
    carries(deb.name, deb.name, "the file name")
    fields = subprocess.run(["dpkg-deb", "-f", str(deb), "Version"], capture_output=True, text=True, check=True)
    if not re.fullmatch(re.escape(VERSION) + r"(-[0-9A-Za-z.+~]+)?", fields.stdout.strip()):
        problem(f"{deb.name}: Version {fields.stdout.strip()!r}, not {VERSION}")

wheel = one(f"sprintfilter-{VERSION}-*.whl")
if wheel:
    with zipfile.ZipFile(wheel) as z:
        metadata = z.read(f"sprintfilter-{VERSION}.dist-info/METADATA").decode()
        names = z.namelist()
    carries(wheel.name, re.search(r"^Version: (.*)$", metadata, re.M).group(1), "METADATA's Version")
    for needed in ("sprintfilter/__init__.py", "sprintfilter/libsprintfilter.so.1"):
        if needed not in names:
            problem(f"{wheel.name} lacks {needed}")
    if not any(re.fullmatch(r"sprintfilter/_native.*\.so", n) for n in names):
        problem(f"{wheel.name} lacks the native module")

sdist = one(f"sprintfilter-{VERSION}.tar.gz")
if sdist:
    with tarfile.open(sdist) as t:
        root = f"sprintfilter-{VERSION}"
        pkg_info = t.extractfile(f"{root}/PKG-INFO").read().decode()
        names = set(t.getnames())
    carries(sdist.name, re.search(r"^Version: (.*)$", pkg_info, re.M).group(1), "PKG-INFO's Version")
    # The tree its native half is built from, whole enough to configure.
    for needed in ("setup.py", "project/CMakeLists.txt", "project/include/sprintfilter.h", "project/python/native.cpp"):
        if f"{root}/{needed}" not in names:
            problem(f"{sdist.name} lacks {needed}")

page = one(f"sprintfilter-{VERSION}-viewer.html")
if page and not page.read_bytes().lstrip().lower().startswith(b"<!doctype html"):
    problem(f"{page.name} is no HTML page")
site = one(f"sprintfilter-{VERSION}-viewer.zip")
if site:
    with zipfile.ZipFile(site) as z:
        index = z.read(f"sprintfilter-{VERSION}-viewer/index.html")
    if page and index != page.read_bytes():
        problem(f"{site.name}'s index.html is not {page.name}")

windows = one(f"sprintfilter-{VERSION}-win32.zip")
if windows:
    folder = f"sprintfilter-{VERSION}-win32/"
    with zipfile.ZipFile(windows) as z:
        names = set(z.namelist())
        for needed in ("sprintfilter.dll", "sprintcat.exe", "sprintfilter.h", "README.txt", "LICENSE.txt"):
            if folder + needed not in names:
                problem(f"{windows.name} lacks {needed}")
        if folder + "README.txt" in names:
            carries(windows.name, z.read(folder + "README.txt").decode(), "README.txt")
        if folder + "sprintcat.exe" in names:
            carries(windows.name, z.read(folder + "sprintcat.exe").decode("latin-1"), "sprintcat.exe's --version")

for text in PROBLEMS:
    print("check_dist: " + text, file=sys.stderr)
sys.exit(1 if PROBLEMS else 0)
