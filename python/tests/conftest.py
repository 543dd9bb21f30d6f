# conftest.py -- what every Python test shares: the samples, sprintcat, and a corpus writer.
import os
import pathlib
import random
import subprocess

import pytest

import sprintfilter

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


# Pieces of Sprint documents: text, attributes on and off (2 bold, 5 italic, 21 underline, 14
# pops the newest), tabs, hard spaces and soft hyphens, page breaks, format lines, 8-bit text.
_PIECES = [
    b"The quick brown fox jumps over the lazy dog. ",
    b"Members may reserve titles by telephone, ",
    b"\x02bold\x0e ", b"\x05italic\x0e ", b"\x15under\x0e ", b"\x02\x15both\x0e\x0e ",
    b"\tcolumn\t", b"hard\x1cspace ", b"soft\x1ehyphen ", b"caf\x82 ", b"\x0c",
    b"1,234.50\t", b"x" * 90 + b" ",
]
_FORMAT_LINES = [b"\x0bI5,R60,J\r\n", b"\x0bL10,R55,Spacing 0.5cm\r\n", b"\x0bJ C,Spacing 1.5li\r\n",
                 b"\x0bSpacing 4mm,T8 30 50\r\n", b"\x0b\r\n", b"\x0bJ R\r\n"]


def generated_document(rng: random.Random, paragraphs: int) -> bytes:
    """A small document of random pieces, now and then a format line."""
    out = []
    for _ in range(paragraphs):
        if rng.random() < 0.2:
            out.append(rng.choice(_FORMAT_LINES))
        out.extend(rng.choice(_PIECES) for _ in range(rng.randint(0, 12)))
        out.append(b"\r\n")
    return b"".join(out)


@pytest.fixture(scope="session")
def samples():
    assert SAMPLES, "no sample documents in " + str(EXAMPLES)
    return SAMPLES


@pytest.fixture(scope="session")
def forms():
    return sprintfilter.FORMS
