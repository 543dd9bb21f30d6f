# test_line_ends.py -- the examples with their CR LF line ends damaged (the CRs removed, or every
# CR LF turned into CR): identify() says so, and convert(), convert_paths() and paragraphs() read
# them with CR LF restored, warning once, to exactly what the undamaged examples give; read as
# they stand, a document whose text all went into format lines is an error, never empty.
import io
import warnings

import pytest

import sprintfilter
from sprintfilter.batch import convert_paths

DAMAGES = [
    ("LF", lambda b: b.replace(b"\r", b""), "LF alone"),
    ("CR", lambda b: b.replace(b"\r", b"").replace(b"\n", b"\r"), "CR alone"),
]


@pytest.fixture(scope="module", params=DAMAGES, ids=[d[0] for d in DAMAGES])
def damaged(request, samples, tmp_path_factory):
    """(what they were turned into, the note's words, [(undamaged path, damaged path)])."""
    into, damage, were = request.param
    folder = tmp_path_factory.mktemp("damaged-" + into)  # the examples' own names: titles come from them
    pairs = []
    for sample in samples:
        path = folder / sample.name
        path.write_bytes(damage(sample.read_bytes()))
        assert b"\r\n" not in path.read_bytes()
        pairs.append((sample, path))
    return into, were, pairs


def restored(call, were, name):
    """call()'s result, checking it warned once that the document was read with CR LF restored."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = call()
    notes = [str(w.message) for w in caught if issubclass(w.category, sprintfilter.RestoredLineEnds)]
    assert notes == ["%s: its line ends were %s; read with CR LF restored" % (name, were)], notes
    return result


def test_identify_says_what_the_line_ends_were_turned_into(damaged):
    into, _, pairs = damaged
    for sample, path in pairs:
        verdict = sprintfilter.identify(path)
        assert verdict.sprint and verdict.line_ends_turned_into == into, verdict
        assert sprintfilter.identify(path.read_bytes()) == verdict
        assert sprintfilter.identify(sample).line_ends_turned_into == ""


def test_every_form_converts_to_the_undamaged_documents_bytes(damaged, forms):
    _, were, pairs = damaged
    for sample, path in pairs:
        for form in forms:
            expected = sprintfilter.convert(sample, to=form)
            quoted = "'%s'" % path
            assert restored(lambda: sprintfilter.convert(path, to=form), were, quoted) == expected, (path, form)
            data = path.read_bytes()
            assert restored(lambda: sprintfilter.convert(data, to=form), were, "the document") == \
                sprintfilter.convert(sample.read_bytes(), to=form), (path, form)
        written = io.BytesIO()
        restored(lambda: sprintfilter.convert(path, to="odt", output=written), were, "'%s'" % path)
        assert written.getvalue() == sprintfilter.convert(sample, to="odt")
        pieces = restored(lambda: list(sprintfilter.paragraphs(path)), were, "'%s'" % path)
        assert pieces == list(sprintfilter.paragraphs(sample))


def test_a_batch_converts_them_as_the_undamaged(damaged, tmp_path):
    _, were, pairs = damaged
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", sprintfilter.RestoredLineEnds)
        table = convert_paths([str(path) for _, path in pairs], tmp_path / "out", to="html")
    for (sample, _), row in zip(pairs, table):
        assert row.status == "converted", row
        with open(row.output, encoding="utf-8") as f:
            assert f.read() == sprintfilter.convert(sample, to="html")


def test_text_lost_into_format_lines_is_an_error_never_empty(damaged):
    _, _, pairs = damaged
    refused = 0
    for _, path in pairs:
        try:
            text = sprintfilter.convert(path, force=True)  # read as it stands
        except sprintfilter.Error as e:
            refused += 1
            assert " shows no text: " in str(e) and str(e).endswith(
                " bytes went into format lines, which are layout (show_format_lines=True shows them)"), e
            with pytest.raises(sprintfilter.Error):
                list(sprintfilter.paragraphs(path, force=True))
            assert "Harbour" in sprintfilter.convert(path, force=True, show_format_lines=True) or \
                path.name != "sample.spr"
        else:
            assert text.strip() != "", path
    assert refused >= 3  # formatlines, forms and sample lose every word
    # Format lines alone show nothing, rightly.
    assert sprintfilter.convert(b"\x0bL5,R60,J C\r\n\x0bT4 8 12\r\n") == ""
