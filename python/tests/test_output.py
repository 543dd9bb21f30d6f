# test_output.py -- convert(..., output=PATH_OR_FILE): the same bytes convert() returns, written as
# they come (never more than one 64 KiB buffer at a time to a file object), a path whole or not at
# all, and every failure of the output raised.
import io
import os
import random

import pytest

import sprintfilter
from conftest import EXAMPLES, SAMPLES, as_bytes, generated_document

BUFFER = 64 * 1024  # the host layer's output buffer


class Recorder(io.RawIOBase):
    """A binary file that keeps what it is given and the size of each write; it can take fewer
    bytes than it is given (as a raw file may) or raise at its nth write."""

    def __init__(self, take=None, fail_at=None):
        self.data, self.sizes, self.take, self.fail_at = bytearray(), [], take, fail_at

    def writable(self):
        return True

    def write(self, b):
        if self.fail_at is not None and len(self.sizes) == self.fail_at:
            raise OSError(28, "No space left on device")
        n = len(b) if self.take is None else min(self.take, len(b))
        self.sizes.append(len(b))
        self.data += bytes(b)[:n]
        return n


@pytest.mark.parametrize("source_kind", ["path", "bytes"])
def test_every_form_to_a_file_object_and_a_path_as_returned(tmp_path, forms, source_kind):
    for sample in SAMPLES:
        source = str(sample) if source_kind == "path" else sample.read_bytes()
        for to in forms:
            expected = as_bytes(sprintfilter.convert(source, to=to))
            recorder = Recorder()
            assert sprintfilter.convert(source, to=to, output=recorder) is None
            assert bytes(recorder.data) == expected, (sample.name, to)
            target = tmp_path / (sample.stem + "." + to)
            assert sprintfilter.convert(source, to=to, output=target) is None
            assert target.read_bytes() == expected, (sample.name, to)
    # Only the outputs: no temporary file is left beside them.
    assert len(os.listdir(tmp_path)) == len(SAMPLES) * len(forms)


def test_a_large_document_goes_out_a_buffer_at_a_time(tmp_path):
    rng = random.Random(3)
    document = b"".join(generated_document(rng, 40) for _ in range(200))  # several MB of output
    recorder = Recorder()
    sprintfilter.convert(document, to="trace", output=recorder)
    assert len(recorder.sizes) > 20 and max(recorder.sizes) <= BUFFER
    assert bytes(recorder.data) == sprintfilter.convert(document, to="trace").encode()


def test_a_file_that_takes_part_of_a_write_gets_the_rest(tmp_path):
    recorder = Recorder(take=1000)
    sprintfilter.convert(SAMPLES[0], to="html", output=recorder)
    assert bytes(recorder.data) == sprintfilter.convert(SAMPLES[0], to="html").encode()


def test_output_failures(tmp_path):
    sample = EXAMPLES / "sample.spr"
    # What the file's write raises comes out as it is, and the conversion stops there.
    recorder = Recorder(fail_at=0)
    with pytest.raises(OSError, match="No space left on device"):
        sprintfilter.convert(sample, output=recorder)
    assert recorder.data == b""
    with pytest.raises(TypeError, match="binary mode"):
        sprintfilter.convert(sample, output=io.StringIO())
    with pytest.raises(TypeError, match="a path or a binary file object"):
        sprintfilter.convert(sample, output=42)
    # A path is whole or untouched: a document refused, or one that cannot be opened, leaves the
    # old file as it was and nothing beside it.
    target = tmp_path / "kept.txt"
    target.write_bytes(b"the user's own")
    with pytest.raises(sprintfilter.NotSprintDocument):
        sprintfilter.convert(b"one\ntwo\nthree\n", output=target)
    with pytest.raises(FileNotFoundError):
        sprintfilter.convert(tmp_path / "no-such.spr", output=target)
    assert target.read_bytes() == b"the user's own"
    assert os.listdir(tmp_path) == ["kept.txt"]
    with pytest.raises(OSError, match="no-such-folder"):
        sprintfilter.convert(sample, output=tmp_path / "no-such-folder" / "x.txt")
    # Never the document itself, by whichever name: it stays as it was.
    document = tmp_path / "self.spr"
    document.write_bytes(sample.read_bytes())
    os.symlink(document, tmp_path / "link.txt")
    for name in (document, tmp_path / "link.txt"):
        with pytest.raises(OSError, match="self.spr"):
            sprintfilter.convert(document, output=name)
    assert document.read_bytes() == sample.read_bytes()
