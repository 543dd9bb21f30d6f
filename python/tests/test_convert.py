# test_convert.py -- convert() gives sprintcat's output byte for byte, from paths, bytes and file
# objects, and fails as sprintcat does, with its messages.
import io
import os

import pytest

import sprintfilter
from conftest import SAMPLES, as_bytes, sprintcat, sprintcat_message

# (convert's keywords, sprintcat's options) for every way of reading and showing a document.
READINGS = [
    ({}, []),
    ({"stop_at_breaks": True}, ["--stop-at-breaks"]),
    ({"resume": True}, ["--resume"]),
    ({"show_format_lines": True}, ["--show-format-lines"]),
    ({"encoding": "cp850"}, ["--encoding", "cp850"]),
    ({"encoding": "latin1", "color": True}, ["--encoding", "latin1", "--color=always"]),
    ({"wrap": False}, ["--wrap=none"]),
    ({"width": 24}, ["--width", "24"]),
    ({"width": 10, "color": True}, ["--width", "10", "--color=always"]),
]


@pytest.mark.parametrize("sample", SAMPLES, ids=lambda p: p.name)
@pytest.mark.parametrize("reading", READINGS, ids=lambda r: " ".join(r[1]) or "straight")
def test_every_form_equals_sprintcat(sample, reading, forms):
    keywords, options = reading
    for form in forms:
        _, expected, _ = sprintcat("--to", form, *options, sample)
        result = sprintfilter.convert(sample, to=form, **keywords)
        assert isinstance(result, bytes if form in sprintfilter.BYTES_FORMS else str), form
        assert as_bytes(result) == expected, form


@pytest.mark.parametrize("sample", SAMPLES, ids=lambda p: p.name)
def test_the_three_kinds_of_source_agree(sample, forms):
    data = sample.read_bytes()
    for form in forms:
        from_path = sprintfilter.convert(str(sample), to=form)
        assert sprintfilter.convert(sample, to=form) == from_path  # os.PathLike
        with open(sample, "rb") as f:
            from_file = sprintfilter.convert(f, to=form)
        # Bare bytes have no file name for a page's title (HTML, RTF) unless one is given.
        from_memory = [sprintfilter.convert(kind(data), to=form, title=sample.name)
                       for kind in (bytes, bytearray, memoryview)]
        assert from_file == from_path, form
        assert from_memory == [from_path] * 3, form


def test_a_file_object_is_read_from_where_it_stands():
    data = SAMPLES[0].read_bytes()
    f = io.BytesIO(b"JUNK\r\n" + data)
    f.seek(6)
    assert sprintfilter.convert(f, to="trace") == sprintfilter.convert(data, to="trace")


def test_standard_input_and_bytes_agree():
    data = SAMPLES[0].read_bytes()
    import subprocess

    from conftest import SPRINTCAT
    piped = subprocess.run([SPRINTCAT, "--to", "trace", "-"], input=data, capture_output=True, check=True)
    assert sprintfilter.convert(data, to="trace").encode() == piped.stdout


def test_an_empty_document(tmp_path):
    empty = tmp_path / "empty.spr"
    empty.write_bytes(b"")
    _, expected, _ = sprintcat("--to", "trace", empty)
    assert sprintfilter.convert(b"", to="trace").encode() == expected
    assert sprintfilter.convert(b"") == ""


def test_a_missing_file_is_file_not_found_with_sprintcats_message(tmp_path):
    missing = tmp_path / "no-such.spr"
    with pytest.raises(FileNotFoundError) as caught:
        sprintfilter.convert(missing)
    assert str(caught.value) == sprintcat_message("--to", "trace", missing)
    assert caught.value.errno == 2


def test_a_directory_is_an_os_error_with_sprintcats_message(tmp_path):
    with pytest.raises(IsADirectoryError) as caught:
        sprintfilter.convert(tmp_path)
    assert str(caught.value) == sprintcat_message("--to", "trace", tmp_path)


def test_paragraphs_of_a_missing_file_fail_at_once(tmp_path):
    with pytest.raises(FileNotFoundError):
        sprintfilter.paragraphs(tmp_path / "no-such.spr")


def test_a_library_that_is_not_a_filter_is_refused_with_sprintcats_message():
    not_a_library = str(SAMPLES[0])
    with pytest.raises(sprintfilter.Error) as caught:
        sprintfilter.convert(b"", filter=not_a_library)
    assert str(caught.value) == sprintcat_message("--filter", not_a_library, SAMPLES[0])


def test_the_library_named_by_the_environment(monkeypatch, tmp_path):
    monkeypatch.setenv("SPRINTFILTER_LIBRARY", str(tmp_path / "libnone.so"))
    assert sprintfilter.default_filter_path() == str(tmp_path / "libnone.so")
    with pytest.raises(sprintfilter.Error, match="cannot load the filter library '.*libnone.so'"):
        sprintfilter.convert(b"")
    monkeypatch.delenv("SPRINTFILTER_LIBRARY")
    assert os.path.exists(sprintfilter.default_filter_path())


@pytest.mark.parametrize("option, value", [("--to", "bogus"), ("--encoding", "no-such-code-page")])
def test_an_unknown_form_or_encoding_is_a_value_error_with_sprintcats_words(option, value):
    keyword = {"--to": "to", "--encoding": "encoding"}[option]
    with pytest.raises(ValueError) as caught:
        sprintfilter.convert(SAMPLES[0], **{keyword: value})
    # sprintcat adds the option the value came from, and where to look.
    message = sprintcat_message(option, value, SAMPLES[0])
    message = message.replace(" for '" + option + "'", "").replace(" (see 'sprintcat --help')", "")
    assert str(caught.value) == message


@pytest.mark.parametrize("width", [9, 1001, -1])
def test_a_width_out_of_range_is_a_value_error(width):
    with pytest.raises(ValueError, match="width must be from 10 to 1000 columns, not " + str(width)):
        sprintfilter.convert(SAMPLES[0], width=width)


@pytest.mark.parametrize("source, why", [
    (42, "not int"),
    (io.StringIO("text"), "binary mode"),
])
def test_a_source_of_the_wrong_kind_is_a_type_error(source, why):
    with pytest.raises(TypeError, match=why):
        sprintfilter.convert(source)


def test_help_reads_well():
    doc = sprintfilter.__doc__
    assert "convert" in doc and "paragraphs" in doc and "sprintfilter.batch" in doc
    for name in sprintfilter.__all__:
        assert getattr(sprintfilter, name) is not None
    for function in (sprintfilter.convert, sprintfilter.paragraphs, sprintfilter.batch.convert_paths):
        assert function.__doc__ and function.__annotations__


def test_the_path_dash_is_standard_input(forms):
    import subprocess
    import sys

    from conftest import SPRINTCAT
    data = SAMPLES[0].read_bytes()
    for form in forms:
        piped = subprocess.run([SPRINTCAT, "--to", form, "-"], input=data, capture_output=True, check=True)
        code = "import sys, sprintfilter; r = sprintfilter.convert('-', to=%r); " \
               "sys.stdout.buffer.write(r if isinstance(r, bytes) else r.encode())" % form
        ours = subprocess.run([sys.executable, "-c", code], input=data, capture_output=True, check=True)
        assert ours.stdout == piped.stdout, form


def test_the_packages_are_bytes_that_zipfile_opens():
    sample = next(p for p in SAMPLES if p.name == "sample.spr")
    for form, part in (("odt", "content.xml"), ("docx", "word/document.xml")):
        package = sprintfilter.convert(sample, to=form)
        assert form in sprintfilter.BYTES_FORMS and package[:2] == b"PK", form
        import zipfile
        with zipfile.ZipFile(io.BytesIO(package)) as z:
            assert z.testzip() is None and b"Harbour Street" in z.read(part), form
        assert sprintfilter.MEDIA_TYPES[form].startswith("application/vnd."), form


# Documents whose straight reading hears less of the layout than a chunk start tells: an R
# after the I, a line with an I and no L or R, a later mark on a stop whose character changed.
PARAGRAPH_READING = [
    b"\x0bL5,I0,R15\r\naaaa bbbb cccc dddd\r\n",
    b"\x0bL10,R55\r\nAaa\r\n\x0bI5\r\nBbb\r\nCcc\r\n",
    b"\x0bT20 30\r\nA\x061\t.5\r\nB\x062\t,5\r\n",
]


@pytest.mark.parametrize("document", PARAGRAPH_READING)
def test_every_reading_renders_what_paragraphs_gives(document, forms):
    for form in forms:
        if form == "trace":
            continue  # the trace shows the reading asked for
        straight = sprintfilter.convert(document, to=form, title="t.spr")
        assert sprintfilter.convert(document, to=form, title="t.spr", stop_at_breaks=True) == straight, form
        assert sprintfilter.convert(document, to=form, title="t.spr", resume=True) == straight, form
    text = sprintfilter.convert(document).splitlines()
    for line, paragraph in zip(text, sprintfilter.paragraphs(document)):
        # A paragraph's first line starts at its left indent plus its first-line indent.
        layout = paragraph.layout
        assert len(line) - len(line.lstrip()) == (layout.left_indent + layout.first_indent) // 144, line
        assert line.split()[0] == paragraph.text.split()[0]


def test_python_m_sprintfilter_writes_a_package_to_a_file_and_never_to_a_terminal(tmp_path):
    import pty
    import subprocess
    import sys
    sample = next(p for p in SAMPLES if p.name == "sample.spr")
    out = tmp_path / "sample.docx"
    command = [sys.executable, "-m", "sprintfilter", "-t", "docx", str(sample)]
    subprocess.run(command + ["-o", str(out)], check=True)
    assert out.read_bytes() == sprintfilter.convert(sample, to="docx")
    leader, follower = pty.openpty()
    try:
        result = subprocess.run(command, stdout=follower, stderr=subprocess.PIPE, text=True)
    finally:
        os.close(leader)
        os.close(follower)
    assert result.returncode == 2
    assert result.stderr.startswith("python -m sprintfilter: the docx form is binary and is not written to a terminal")
    assert sprintfilter.BINARY_FORMS == ("odt", "docx")
