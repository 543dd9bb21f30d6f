# setup.py -- the wheel's native half: the project's CMake builds the pybind11 module and the
# filter library, and both are copied into the package (pyproject.toml holds the rest).
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
# The source tree's root, which holds CMakeLists.txt: SPRINTFILTER_SOURCE_DIR when set (for a copy
# of python/ built elsewhere, as the tests do); else the copy of the tree the sdist carries in
# project/ (release/make.sh puts it there); else python/'s parent.
BUNDLED_PROJECT = HERE / "project"
PROJECT = Path(os.environ.get("SPRINTFILTER_SOURCE_DIR")
               or (BUNDLED_PROJECT if (BUNDLED_PROJECT / "CMakeLists.txt").is_file() else HERE.parent)).resolve()
LIBRARY = "libsprintfilter.so.1"  # the name the package loads it by (default_filter_path)


def project_version():
    """The version in the root CMakeLists.txt's project(), which sprintcat reports too."""
    text = (PROJECT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*sprintfilter\s+VERSION\s+([0-9.]+)", text)
    if not found:
        raise RuntimeError("no project(sprintfilter VERSION ...) in " + str(PROJECT / "CMakeLists.txt"))
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds the module and the library in a CMake build of the whole project, tests left out."""

    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        configure = ["cmake", "-S", str(PROJECT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                     "-DSPRINTFILTER_TESTS=OFF", "-DPython_EXECUTABLE=" + sys.executable]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 8)))
        subprocess.run(["cmake", "--build", str(build), "-j", jobs, "--target",
                        "sprintfilter_native", "sprintfilter_python_library"], check=True)
        built = build / "python" / "sprintfilter"
        modules = [p for p in built.glob("_native*") if p.suffix in (".so", ".pyd")]
        if len(modules) != 1:
            raise RuntimeError("the CMake build made no single native module in " + str(built))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(modules[0], target)
        shutil.copyfile(built / LIBRARY, target.parent / LIBRARY)


setup(
    version=project_version(),
    ext_modules=[Extension("sprintfilter._native", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
