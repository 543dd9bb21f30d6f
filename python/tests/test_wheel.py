# test_wheel.py -- the wheel as a newcomer meets it: built with Debian's build, setuptools and
# wheel from a copy of python/, installed with pip into a fresh venv, and used from outside the
# source tree with no build tree and no PYTHONPATH: the package, its metadata, python -m sprintfilter.
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

import sprintfilter
from conftest import EXAMPLES, sprintcat

PROJECT = EXAMPLES.parent
PACKAGE_FILES = ("pyproject.toml", "setup.py", "README.md", "sprintfilter")


def need(module, package):
    """The module imports, or the test is skipped (on CI, CI=true, it fails)."""
    try:
        __import__(module)
    except ImportError:
        message = f"{module} is missing (Debian package {package})"
        if os.environ.get("CI") == "true":
            pytest.fail(message + ", and CI needs this test")
        pytest.skip(message)


def clean_env():
    env = {k: v for k, v in os.environ.items()
           if k not in ("PYTHONPATH", "SPRINTFILTER_LIBRARY", "PYTHONHOME", "VIRTUAL_ENV")}
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    return env


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    """A fresh venv with the wheel installed in it: its python."""
    for module, package in (("build", "python3-build"), ("setuptools", "python3-setuptools"),
                            ("wheel", "python3-wheel"), ("venv", "python3-venv"), ("ensurepip", "python3-venv")):
        need(module, package)
    work = tmp_path_factory.mktemp("wheel")
    source = work / "python"
    source.mkdir()
    for name in PACKAGE_FILES:
        copy = shutil.copytree if (PROJECT / "python" / name).is_dir() else shutil.copyfile
        copy(PROJECT / "python" / name, source / name)
    env = clean_env()
    env["SPRINTFILTER_SOURCE_DIR"] = str(PROJECT)
    built = subprocess.run([sys.executable, "-m", "build", "--no-isolation", "--wheel", "--outdir",
                            str(work / "dist"), str(source)], cwd=work, env=env, capture_output=True, text=True)
    assert built.returncode == 0, built.stdout[-3000:] + built.stderr[-3000:]
    wheels = list((work / "dist").glob("sprintfilter-*.whl"))
    assert len(wheels) == 1, wheels
    subprocess.run([sys.executable, "-m", "venv", str(work / "venv")], check=True, env=clean_env())
    python = work / "venv" / "bin" / "python"
    installed = subprocess.run([str(python), "-m", "pip", "install", "--no-index", "--no-deps", "-q", str(wheels[0])],
                               env=clean_env(), capture_output=True, text=True)
    assert installed.returncode == 0, installed.stderr
    # Nothing of the source or build tree may serve the venv: the copy and the wheel's build go.
    shutil.rmtree(source)
    return python


def run(python, *args, stdin=None, cwd=None):
    return subprocess.run([str(python), *map(str, args)], cwd=cwd or python.parents[2], env=clean_env(),
                          input=stdin, capture_output=True)


def test_installed_package_converts_as_sprintcat(venv):
    sample = EXAMPLES / "sample.spr"
    code = ("import sprintfilter, sys; sys.stdout.write(sprintfilter.__file__ + '\\n' + "
            "sprintfilter.default_filter_path() + '\\n' + sprintfilter.convert(sys.argv[1]))")
    done = run(venv, "-c", code, sample)
    assert done.returncode == 0, done.stderr.decode()
    package, library, text = done.stdout.decode().split("\n", 2)
    venv_root = str(venv.parents[1])
    assert package.startswith(venv_root) and library.startswith(venv_root), (package, library)
    assert text.encode() == sprintcat(sample)[1]


def test_version_is_sprintcats(venv):
    code = "import importlib.metadata, sprintfilter; print(sprintfilter.__version__, importlib.metadata.version('sprintfilter'))"
    done = run(venv, "-c", code)
    assert done.returncode == 0, done.stderr.decode()
    version = sprintcat("--version")[1].decode().splitlines()[0].split()[1]
    assert done.stdout.decode().split() == [version, version]


def test_only_the_api_is_public(venv):
    code = "import sprintfilter; print(' '.join(sorted(n for n in dir(sprintfilter) if not n.startswith('_'))))"
    done = run(venv, "-c", code)
    assert done.returncode == 0, done.stderr.decode()
    public = set(done.stdout.decode().split())
    assert public == {n for n in sprintfilter.__all__ if not n.startswith("_")}
    for leaked in ("os", "threading", "dataclass", "Optional", "Union"):
        assert leaked not in public


def test_python_m_sprintfilter_is_sprintcat_for_one_document(venv, tmp_path):
    sample = EXAMPLES / "sample.spr"
    unix_text = PROJECT / "tests" / "golden" / "check_sprintcat.cmake"
    cases = [  # (arguments, standard input, sprintcat's arguments, exit status)
        ([sample], None, [sample], 0),
        (["-thtml", sample], None, ["--to", "html", sample], 0),
        (["--to=rtf", sample], None, ["--to", "rtf", sample], 0),
        (["--to", "trace", "--resume", sample], None, ["--to", "trace", "--resume", sample], 0),
        (["--width", "30", sample], None, ["--width", "30", sample], 0),
        (["--wrap=none", sample], None, ["--wrap=none", sample], 0),
        (["--width", "5", sample], None, None, 2),
        ([], sample.read_bytes(), ["-", sample], 0),
        (["-"], sample.read_bytes(), ["-", sample], 0),
        ([unix_text], None, None, 3),
        (["--to", "pdf", sample], None, None, 2),
        ([tmp_path / "no-such.spr"], None, None, 1),
    ]
    for args, stdin, sprintcat_args, status in cases:
        done = run(venv, "-m", "sprintfilter", *args, stdin=stdin if stdin is not None else b"")
        assert done.returncode == status, (args, done.stderr.decode())
        if status == 0:
            if sprintcat_args[0] == "-":  # sprintcat reads the same bytes from standard input
                expected = subprocess.run([os.environ.get("SPRINTCAT", "sprintcat"), "-"], input=stdin,
                                          capture_output=True).stdout
            else:
                expected = sprintcat(*sprintcat_args)[1]
            assert done.stdout == expected, args
        else:
            assert done.stdout == b"" and done.stderr.decode().count("\n") == 1, (args, done.stderr)
    out = tmp_path / "page.html"
    done = run(venv, "-m", "sprintfilter", "-t", "html", "-o", out, sample)
    assert done.returncode == 0 and done.stdout == b"", done.stderr.decode()
    assert out.read_bytes() == sprintcat("--to", "html", sample)[1]
    out = tmp_path / "page.rtf"  # the form from -o's extension, as sprintcat takes it
    done = run(venv, "-m", "sprintfilter", "-o", out, sample)
    assert done.returncode == 0 and out.read_bytes() == sprintcat("--to", "rtf", sample)[1], done.stderr.decode()
    assert sorted(p.name for p in tmp_path.iterdir()) == ["page.html", "page.rtf"]  # no temporary left beside them


def test_the_installed_package_keeps_the_users_files(venv, tmp_path):
    """The refusals of the package's own build hold in the wheel: an output is never its document,
    and a path output is whole or untouched."""
    document = tmp_path / "notes.spr"
    document.write_bytes((EXAMPLES / "sample.spr").read_bytes())
    kept = tmp_path / "kept.txt"
    kept.write_bytes(b"the user's own")
    code = ("import sprintfilter, sys\n"
            "for source, output in ((sys.argv[1], sys.argv[1]), (b'one\\ntwo\\nthree\\n', sys.argv[2])):\n"
            "    try:\n"
            "        sprintfilter.convert(source, output=output)\n"
            "    except (OSError, sprintfilter.NotSprintDocument) as e:\n"
            "        print(type(e).__name__ + ': ' + str(e))\n")
    done = run(venv, "-c", code, document, kept)
    assert done.returncode == 0, done.stderr.decode()
    lines = done.stdout.decode().splitlines()
    assert lines[0].startswith("OSError: cannot write '" + str(document) + "': it is ") and "itself" in lines[0]
    assert lines[1].startswith("NotSprintDocument: ")
    assert document.read_bytes() == (EXAMPLES / "sample.spr").read_bytes()
    assert kept.read_bytes() == b"the user's own"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["kept.txt", "notes.spr"]
