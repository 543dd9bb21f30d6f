# conftest.py -- what every Python test shares: the samples, sprintcat, and a corpus writer.
import os
import pathlib
import subprocess

import pytest

import sprintfilter
from corpus import generated_document  # noqa: F401  (for the tests)

EXAMPLES = pathlib.Path(os.environ.get("SPRINTFILTER_EXAMPLES", pathlib.Path(__file__).parents[2] / "examples"))
SAMPLES = sorted(EXAMPLES.glob("*.spr"))
SPRINTCAT = os.environ.get("SPRINTCAT", "sprintcat")


def sprintcat(*args, check=True):
    """sprintcat's (exit status, stdout bytes, stderr text)."""
    done = subprocess.run([SPRINTCAT, *map(str, args)], capture_output=True)
    if check and done.returncode != 0:
        raise AssertionError("sprintcat " + " ".join(map(str, args)) + " failed: " + done.stderr.decode())
    return done.returncode, done.stdout, done.stderr.decode()


def sprintcat_message(*args):
    """The one line sprintcat prints when it refuses, without its 'sprintcat: ' and newline."""
    status, out, err = sprintcat(*args, check=False)
    assert status != 0 and out == b"", (status, out, err)
    assert err.startswith("sprintcat: ") and err.endswith("\n") and err.count("\n") == 1, err
    return err[len("sprintcat: "):-1]


def as_bytes(result):
    return result if isinstance(result, bytes) else result.encode("utf-8")


@pytest.fixture(scope="session")
def samples():
    assert SAMPLES, "no sample documents in " + str(EXAMPLES)
    return SAMPLES


@pytest.fixture(scope="session")
def forms():
    return sprintfilter.FORMS
