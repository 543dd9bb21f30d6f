# test_paragraphs.py -- paragraphs(): layout and attributed runs as plain objects, pulled one at
# a time from the open file.
import io
import pickle

import pytest

import sprintfilter
from sprintfilter import Paragraph, Run
from conftest import EXAMPLES, SAMPLES


def texts(source, **keywords):
    return [p.text for p in sprintfilter.paragraphs(source, **keywords)]


@pytest.mark.parametrize("sample", SAMPLES, ids=lambda p: p.name)
def test_the_three_kinds_of_source_give_the_same_paragraphs(sample):
    from_path = list(sprintfilter.paragraphs(sample))
    assert from_path and all(isinstance(p, Paragraph) for p in from_path)
    assert list(sprintfilter.paragraphs(sample.read_bytes())) == from_path
    with open(sample, "rb") as f:
        assert list(sprintfilter.paragraphs(f)) == from_path


def test_the_sample_report():
    paragraphs = list(sprintfilter.paragraphs(EXAMPLES / "sample.spr"))
    title = paragraphs[0]
    assert title.text == "Harbour Street Lending Library"
    assert title.layout.alignment == "centre"
    assert [r.attributes for r in title.runs] == [frozenset({"bold"})]
    body = next(p for p in paragraphs if p.text.startswith("The library lent"))
    assert body.layout.alignment == "justify"
    assert (body.layout.first_indent, body.layout.left_indent, body.layout.right_margin) == (720, 0, 8640)
    assert body.layout.line_height == 360
    assert "café" in "".join(p.text for p in paragraphs)  # byte 130 through code page 437
    assert not any(p.continues_next or p.continues_previous for p in paragraphs)


def test_runs_of_every_kind_with_their_attributes():
    [p] = sprintfilter.paragraphs(b"a\x02b\x15c\x0e\td\x0e\x1ce\x1ef\x0cg\r\n")
    assert [(r.kind, r.text, sorted(r.attributes)) for r in p.runs] == [
        ("text", "a", []),
        ("text", "b", ["bold"]),
        ("text", "c", ["bold", "italic"]),
        ("tab", "\t", ["bold"]),
        ("text", "d", ["bold"]),
        ("hard space", "\u00a0", []),
        ("text", "e", []),
        ("soft hyphen", "\u00ad", []),
        ("text", "f", []),
        ("page break", "\f", []),
        ("text", "g", []),
    ]


def test_format_lines_are_layout_unless_asked_for():
    # The L after the I reaches the host only when the next chunk restates the line, which is
    # the paragraph after it: paragraphs() reads chunk by chunk.
    document = b"One\r\n\x0bI2,L10,J R\r\nTwo\r\n"
    plain = list(sprintfilter.paragraphs(document))
    assert [p.text for p in plain] == ["One", "Two"]
    assert (plain[0].layout.alignment, plain[1].layout.alignment) == ("left", "right")
    assert (plain[1].layout.left_indent, plain[1].layout.first_indent) == (10 * 144, 2 * 144)
    assert texts(document, show_format_lines=True) == ["One", "I2,L10,J", "Two"]  # the echo the filter shows


def test_aligned_tab_stops_in_the_layout():
    tables = [p for p in sprintfilter.paragraphs(EXAMPLES / "alignedtabs.spr") if any(t.aligned for t in p.layout.tabs)]
    assert tables, "alignedtabs.spr has aligned stops"
    stop = next(t for t in tables[0].layout.tabs if t.aligned)
    assert stop.align_char == ord(".") and stop.position % 144 == 0
    assert len(tables[0].layout.tabs) == 30


def test_the_encoding_decodes_the_text():
    assert texts(b"caf\x82\r\n") == ["café"]
    assert texts(b"caf\xe9\r\n", encoding="latin1") == ["café"]
    assert texts(b"bell\x7f\r\n") == ["bell\ufffd"]  # a control character never passes as such
    with pytest.raises(ValueError, match="unknown encoding 'nope'"):
        sprintfilter.paragraphs(b"", encoding="nope")


def test_a_paragraph_longer_than_the_layer_holds_comes_in_stretches():
    long_text = b"word " * 40000  # 200 000 bytes
    stretches = list(sprintfilter.paragraphs(b"before\r\n" + long_text + b"\r\nafter\r\n"))
    assert stretches[0].text == "before" and stretches[-1].text == "after"
    middle = stretches[1:-1]
    assert len(middle) > 1
    assert [(p.continues_previous, p.continues_next) for p in middle] == (
        [(False, True)] + [(True, True)] * (len(middle) - 2) + [(True, False)])
    assert "".join(p.text for p in middle) == long_text.decode()


def test_the_file_is_read_as_the_iteration_goes(tmp_path):
    # Far past the filter's read window, the file is changed after the first paragraph came:
    # a reader that had taken it whole would give the old text.
    path = tmp_path / "doc.spr"
    lines = [b"first\r\n"] + [b"%07d old\r\n" % i for i in range(20000)]
    path.write_bytes(b"".join(lines))
    iterator = sprintfilter.paragraphs(path)
    assert next(iterator).text == "first"
    with open(path, "r+b") as f:
        f.seek(len(lines[0]) + 19000 * len(lines[1]))
        f.write(b"".join(b"%07d new\r\n" % i for i in range(19000, 20000)))
    rest = [p.text for p in iterator]
    assert len(rest) == 20000
    assert rest[0] == "0000000 old" and rest[-1] == "0019999 new"


def test_an_iterator_left_unfinished_frees_its_instance():
    # Every open document holds one of the host layer's 4096 routine slots until it goes.
    for _ in range(5000):
        iterator = sprintfilter.paragraphs(b"one\r\ntwo\r\n")
        assert next(iterator).text == "one"
        del iterator
    assert texts(b"still\r\n") == ["still"]


def test_paragraphs_are_plain_values():
    [p] = sprintfilter.paragraphs(b"\x02bold\x0e\r\n")
    assert pickle.loads(pickle.dumps(p)) == p
    assert p.runs == (Run("text", "bold", frozenset({"bold"})),)
    with pytest.raises(AttributeError):
        p.layout.alignment = "right"


def test_every_attribute_of_the_table_has_its_name():
    seen = set()
    for p in sprintfilter.paragraphs(EXAMPLES / "attributes.spr"):
        for run in p.runs:
            seen |= run.attributes
    assert seen == set(sprintfilter.ATTRIBUTES)
    assert len(sprintfilter.ATTRIBUTES) == 7 and "bold" in sprintfilter.ATTRIBUTES
