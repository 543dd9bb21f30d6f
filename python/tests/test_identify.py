# test_identify.py -- identify() gives sprintcat --identify's verdict and reason, and every
# conversion refuses what is not a Sprint document as sprintcat does, unless forced.
import io
import random

import pytest

import sprintfilter
from conftest import SAMPLES, SPRINTCAT, as_bytes, sprintcat, sprintcat_message

# (name, content, is it a Sprint document)
OTHERS = [
    ("empty", b"", True),
    ("prose.txt", b"Dear Sir,\r\nThank you for your letter.\r\n", True),
    ("unix.txt", b"one line\nanother line\nand a third\n", False),
    ("picture.png", b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4, False),
    ("paper.pdf", b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n", False),
    ("archive.zip", b"PK\x03\x04" + bytes(60), False),
    ("utf16.txt", "\ufeffHello, world\r\n".encode("utf-16-le"), False),
    ("noise.bin", random.Random(3).randbytes(4096), False),
]


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("identify")
    table = [(str(s), s.read_bytes(), True) for s in SAMPLES]
    table.append((SPRINTCAT, open(SPRINTCAT, "rb").read(), False))  # an ELF executable
    for name, content, sprint in OTHERS:
        path = folder / name
        path.write_bytes(content)
        table.append((str(path), content, sprint))
    return table


def test_the_verdict_and_reason_of_sprintcat_identify(files):
    for path, content, sprint in files:
        verdict = sprintfilter.identify(path)
        assert verdict.sprint is sprint, (path, verdict)
        status, out, _ = sprintcat("--identify", path, check=False)
        assert status == (0 if sprint else 3)
        words = "Sprint document" if verdict.sprint else "not a Sprint document"
        assert out.decode() == "%s: %s (%s)\n" % (path, words, verdict.reason)
        # The same from bytes and from a file object.
        assert sprintfilter.identify(content) == verdict
        with open(path, "rb") as f:
            assert sprintfilter.identify(f) == verdict


def test_what_is_not_a_document_is_refused_with_sprintcats_reason(files, forms):
    for path, content, sprint in files:
        if sprint:
            continue
        # sprintcat names its own option for forcing; the package its keyword.
        message = sprintcat_message(path).replace("--force", "force=True")
        for kind in (str, bytes, io.BytesIO):
            source = path if kind is str else content
            with pytest.raises(sprintfilter.NotSprintDocument) as caught:
                sprintfilter.convert(kind(source))
            expected = message if kind is str else message.replace("'" + path + "'", "the document")
            assert str(caught.value) == expected
            with pytest.raises(sprintfilter.NotSprintDocument):
                sprintfilter.paragraphs(kind(source))
        assert isinstance(caught.value, ValueError)  # a NotSprintDocument is a bad value too
        # Forced, it converts as sprintcat --force does.
        for form in forms:
            _, expected_bytes, _ = sprintcat("--force", "--to", form, path)
            assert as_bytes(sprintfilter.convert(path, to=form, force=True)) == expected_bytes
        assert list(sprintfilter.paragraphs(path, force=True)) == list(sprintfilter.paragraphs(content, force=True))


def test_identify_a_missing_file(tmp_path):
    with pytest.raises(FileNotFoundError) as caught:
        sprintfilter.identify(tmp_path / "gone.spr")
    assert str(caught.value) == sprintcat_message("--identify", tmp_path / "gone.spr")
