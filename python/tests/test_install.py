# test_install.py -- the README's one-liner, from the build tree and from an install prefix, each
# with the filter library it finds beside the package.
import os
import subprocess
import sys

import pytest

from conftest import EXAMPLES, sprintcat

ONE_LINER = "import sprintfilter; print(sprintfilter.convert('examples/sample.spr'))"
SHOW_LIBRARY = "import sprintfilter; print(sprintfilter.default_filter_path())"


def run(python_path, code):
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "SPRINTFILTER_LIBRARY")}
    env["PYTHONPATH"] = python_path
    done = subprocess.run([sys.executable, "-c", code], cwd=EXAMPLES.parent, env=env, capture_output=True)
    assert done.returncode == 0, done.stderr.decode()
    return done.stdout


@pytest.fixture(scope="module")
def expected():
    _, text, _ = sprintcat(EXAMPLES / "sample.spr")
    return text + b"\n"


def test_from_the_build_tree(expected):
    build_tree = os.environ["SPRINTFILTER_PYTHON_BUILD_DIR"]
    assert run(build_tree, ONE_LINER) == expected
    assert run(build_tree, SHOW_LIBRARY).decode().startswith(build_tree)


def test_after_install(expected, tmp_path):
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", os.environ["SPRINTFILTER_BUILD_DIR"], "--prefix", str(prefix)],
                   check=True, capture_output=True)
    installed = str(prefix / os.environ["SPRINTFILTER_PYTHON_INSTALL_DIR"])
    assert run(installed, ONE_LINER) == expected
    assert run(installed, SHOW_LIBRARY).decode().startswith(installed)
