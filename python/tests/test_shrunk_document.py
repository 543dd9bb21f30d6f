# test_shrunk_document.py -- a document shrunk while it is read is an I/O error in every host, with
# whatever signal handlers the host has set; the package sets none, and sprintcat takes no signal it
# did not cause.
import errno
import os
import signal
import subprocess
import sys

import pytest

from conftest import SPRINTCAT

WAIT_SECONDS = 20  # a conversion that hangs shows as this timeout, never as a hung test run
LINE = b"A line of plain prose that goes on for a while, then ends with its break.\r\n"


@pytest.fixture
def big_document(tmp_path):
    """A document many times the file stream's read windows, and its path."""
    path = tmp_path / "big.spr"
    path.write_bytes(LINE * (8_000_000 // len(LINE)))
    return path


# The standard signals a process catches at the system's level, as /proc shows them: a handler
# installed by C code shows there, where Python's signal.getsignal does not see it. (Above 31 are
# the C library's own, which it sets for threads.)
CAUGHT = r"""
def caught():
    with open("/proc/self/status") as status:
        mask = int(next(line for line in status if line.startswith("SigCgt:")).split()[1], 16)
    return sorted(number for number in range(1, 32) if mask & (1 << (number - 1)))
"""

# A Python host: a first conversion, then its own handling of SIGBUS, then a second conversion
# during which the document is truncated (at the first paragraph, or at the first output write).
HOST = r"""
import faulthandler, os, signal, sys
import sprintfilter

handling, way, path = sys.argv[1:]
sprintfilter.convert(path)
if handling == "signal":
    signal.signal(signal.SIGBUS, lambda number, frame: print("handler ran", flush=True))
elif handling == "faulthandler":
    faulthandler.enable()


class TruncatingWriter:
    def __init__(self):
        self.writes = 0

    def write(self, data):
        self.writes += 1
        if self.writes == 1:
            os.truncate(path, 0)
        return len(data)


try:
    if way == "paragraphs":
        for number, paragraph in enumerate(sprintfilter.paragraphs(path)):
            if number == 0:
                os.truncate(path, 0)
    else:
        sprintfilter.convert(path, output=TruncatingWriter())
except OSError as failure:
    print("OSError", failure.errno, failure, flush=True)
else:
    print("finished", flush=True)
"""


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="truncating an open file, as Linux allows it")
@pytest.mark.parametrize("handling", ["none", "signal", "faulthandler"])
@pytest.mark.parametrize("way", ["paragraphs", "output"])
def test_a_document_shrunk_while_read_is_an_os_error_whatever_the_host_handles(big_document, handling, way):
    done = subprocess.run([sys.executable, "-c", HOST, handling, way, str(big_document)],
                          capture_output=True, text=True, timeout=WAIT_SECONDS)
    assert done.returncode == 0, (done.returncode, done.stderr)
    assert done.stdout == ("OSError %d cannot read '%s': %s\n" % (errno.EIO, big_document, os.strerror(errno.EIO)))
    assert "Fatal Python error" not in done.stderr


# Every way the package reads a document, in a process of its own (pytest's own faulthandler
# catches SIGBUS in this one).
EVERY_WAY = CAUGHT + r"""
import sys
before = caught()
import sprintfilter
from sprintfilter.batch import convert_paths

path, folder = sys.argv[1:]
sprintfilter.convert(path)
sprintfilter.convert(path, output=folder + "/out.txt")
for _ in sprintfilter.paragraphs(path):
    pass
[row] = convert_paths([path], folder + "/batch")
assert row.status == "converted", row.error
print(before)
print(caught())
"""


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="/proc/self/status shows the signals caught")
def test_the_package_installs_no_signal_handler(big_document, tmp_path):
    done = subprocess.run([sys.executable, "-c", EVERY_WAY, str(big_document), str(tmp_path)],
                          capture_output=True, text=True, timeout=WAIT_SECONDS)
    assert done.returncode == 0, done.stderr
    before, after = done.stdout.splitlines()
    assert after == before


def pipe_is_full(process, started):
    """Reads sprintcat's output until it has begun (its document is open and being read), then
    leaves the pipe to fill, so that sprintcat waits in a write."""
    assert process.stdout.read(started) != b""


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="truncating an open file, as Linux allows it")
def test_sprintcat_reports_a_document_shrunk_while_read(big_document):
    process = subprocess.Popen([SPRINTCAT, big_document], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    pipe_is_full(process, 4096)
    os.truncate(big_document, 0)
    _, err = process.communicate(timeout=WAIT_SECONDS)
    assert (process.returncode, err.decode()) == (
        1, "sprintcat: cannot read '%s': %s\n" % (big_document, os.strerror(errno.EIO)))


def test_a_stray_sigbus_ends_sprintcat_as_it_ends_any_program(big_document):
    process = subprocess.Popen([SPRINTCAT, big_document], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    pipe_is_full(process, 4096)
    process.send_signal(signal.SIGBUS)
    process.communicate(timeout=WAIT_SECONDS)
    assert process.returncode == -signal.SIGBUS
