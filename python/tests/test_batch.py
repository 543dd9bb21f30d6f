# test_batch.py -- convert_paths on Dask's local threaded scheduler: every output whole and equal
# to convert()'s, every failure a row with sprintcat's message, nothing half-written left.
import os
import random
import shutil
import subprocess

import pytest

import sprintfilter
from sprintfilter import batch
from sprintfilter.batch import Result, convert_paths, output_path
from conftest import SAMPLES, SPRINTCAT, generated_document, sprintcat_message


# Files that are not Sprint documents, each refused with its reason.
NOT_DOCUMENTS = [
    ("picture.spr", b"\x89PNG\r\n\x1a\n" + bytes(range(256))),
    ("letter.spr", "\ufeffDear Sir,\r\n".encode("utf-16-le")),
    ("notes.spr", b"one\ntwo\nthree\n"),
]


@pytest.fixture
def corpus(tmp_path):
    """(good paths, {bad path: (status, message)})."""
    rng = random.Random(7)
    source = tmp_path / "in"
    source.mkdir()
    good = []
    for i in range(120):
        path = source / ("doc%03d.spr" % i)
        path.write_bytes(generated_document(rng, rng.randint(0, 30)))
        good.append(str(path))
    missing = str(source / "missing.spr")
    folder = source / "folder.spr"
    folder.mkdir()
    bad = {missing: ("failed", sprintcat_message(missing)), str(folder): ("failed", sprintcat_message(folder))}
    for name, content in NOT_DOCUMENTS:
        path = source / name
        path.write_bytes(content)
        bad[str(path)] = ("refused", sprintcat_message(path).replace("--force", "force=True"))
    return good, bad


def check(table, good, bad, out_dir, to):
    by_path = {row.path: row for row in table}
    assert len(by_path) == len(table) == len(good) + len(bad)
    for path in good:
        row = by_path[path]
        assert row == Result(path, "converted", None, output_path(path, out_dir, to)), row
        with open(row.output, "rb") as f:
            written = f.read()
        expected = sprintfilter.convert(path, to=to)
        assert written == (expected if isinstance(expected, bytes) else expected.encode())
    for path, (status, message) in bad.items():
        assert by_path[path] == Result(path, status, message, None)
        assert not os.path.exists(output_path(path, out_dir, to))
    # Only the outputs: no temporary file of any document is left.
    assert sorted(os.listdir(out_dir)) == sorted(os.path.basename(output_path(p, out_dir, to)) for p in good)


@pytest.mark.parametrize("to, per_task", [(form, 1) for form in sprintfilter.FORMS] + [("text", 7)])
def test_the_threaded_scheduler_converts_every_document(corpus, tmp_path, to, per_task):
    good, bad = corpus
    paths = good[:60] + list(bad) + good[60:]
    table = convert_paths(paths, tmp_path / "out", to=to, per_task=per_task)
    assert [row.path for row in table] == paths  # in the order given
    check(table, good, bad, str(tmp_path / "out"), to)


def test_forced_the_files_that_are_not_documents_convert_too(corpus, tmp_path):
    good, bad = corpus
    refused = [path for path, (status, _) in bad.items() if status == "refused"]
    table = convert_paths(refused, tmp_path / "out", force=True)
    assert [row.status for row in table] == ["converted"] * len(refused)
    for row in table:
        with open(row.output, encoding="utf-8") as f:
            assert f.read() == sprintfilter.convert(row.path, force=True)


def test_an_output_that_cannot_be_written_fails_alone(tmp_path):
    out = tmp_path / "out"
    (out / "sample.txt").mkdir(parents=True)  # a folder where the output should go
    paths = [str(s) for s in SAMPLES]
    table = convert_paths(paths, out)
    failed = [row for row in table if row.status != "converted"]
    assert len(failed) == 1 and failed[0].path.endswith("sample.spr")
    assert failed[0].error.startswith("cannot write '" + str(out / "sample.txt") + "': ")
    assert sorted(os.listdir(out)) == sorted(os.path.basename(output_path(p, out)) for p in paths)


def test_outputs_that_would_collide_are_refused_rows_as_sprintcat_refuses_them(tmp_path):
    (tmp_path / "a").mkdir()
    (tmp_path / "b").mkdir()
    for folder in "ab":
        (tmp_path / folder / "same.spr").write_bytes(b"x\r\n")
    paths = [str(tmp_path / "a" / "same.spr"), str(tmp_path / "b" / "same.spr"), str(SAMPLES[0])]
    table = convert_paths(paths, tmp_path / "out")
    out = str(tmp_path / "out" / "same.txt")
    assert [row.status for row in table] == ["converted", "refused", "converted"]
    assert table[1] == Result(paths[1], "refused", "cannot convert '" + paths[1] + "': its output '" + out
                              + "' is that of '" + paths[0] + "'", None)
    assert (tmp_path / "out" / "same.txt").read_text() == "x\n"  # the first one's, untouched
    # sprintcat -O refuses the second in the same words.
    done = subprocess.run([SPRINTCAT, "-O", str(tmp_path / "cli"), paths[0], paths[1]], capture_output=True, text=True)
    assert done.returncode == 1
    assert ("sprintcat: " + table[1].error.replace(str(tmp_path / "out"), str(tmp_path / "cli"))) in done.stderr
    # Their folders kept apart, both convert.
    table = convert_paths(paths[:2], tmp_path / "kept", relative_to=tmp_path)
    assert [row.status for row in table] == ["converted", "converted"]
    assert (tmp_path / "kept" / "a" / "same.txt").read_text() == "x\n"
    assert (tmp_path / "kept" / "b" / "same.txt").exists()


def test_an_output_that_is_its_document_is_refused(tmp_path):
    document = tmp_path / "notes.txt"
    document.write_bytes(open(SAMPLES[0], "rb").read())
    before = document.read_bytes()
    [row] = convert_paths([str(document)], tmp_path)
    assert row == Result(str(document), "refused", "cannot convert '" + str(document) + "': its output '"
                         + str(document) + "' is the file itself", None)
    assert document.read_bytes() == before


def test_rows_as_they_finish(corpus, tmp_path):
    good, bad = corpus
    paths = good[:30] + list(bad) + good[:1]  # the last one's output is the first one's
    rows = convert_paths(paths, tmp_path / "out", as_completed=True, per_task=4)
    assert not isinstance(rows, list) and iter(rows) is rows
    table = list(rows)
    assert table[0].status == "refused" and table[0].path == good[0]  # refused before any work
    assert sorted(row.path for row in table) == sorted(paths)
    check([r for r in table[1:]], good[:30], bad, str(tmp_path / "out"), "text")


@pytest.mark.parametrize("count, threads, expected", [(3000, 8, 94), (3000, 15, 50), (10, 15, 1), (0, 4, 1)])
def test_per_task_by_default_four_tasks_a_thread(count, threads, expected, monkeypatch):
    class Client:  # as distributed.Client answers nthreads()
        def nthreads(self):
            return {"w%d" % i: 1 for i in range(threads)}
    assert batch._per_task(count, Client()) == expected
    monkeypatch.setattr(os, "cpu_count", lambda: threads)
    assert batch._per_task(count, None) == expected


@pytest.mark.parametrize("keywords, message", [
    ({"to": "bogus"}, "unknown output form 'bogus'"),
    ({"encoding": "nope"}, "unknown encoding 'nope'"),
    ({"per_task": 0}, "per_task must be 1 or more"),
])
def test_a_bad_form_or_encoding_is_refused_before_any_work(tmp_path, keywords, message):
    with pytest.raises(ValueError, match=message):
        convert_paths([str(SAMPLES[0])], tmp_path / "out", **keywords)
    assert not (tmp_path / "out").exists()


def test_no_paths_no_work(tmp_path):
    assert convert_paths([], tmp_path / "out") == []


def _sprintcat_batch(root, out, paths, *options):
    """sprintcat -O out's messages for paths, run in root: its lines but the summary, each without
    'sprintcat: ' and without the '(converting FILE)' it adds after an output's failure (a row names
    its document)."""
    done = subprocess.run([SPRINTCAT, "-O", out, *options, *paths], cwd=root, capture_output=True, text=True)
    lines = done.stderr.splitlines()[:-1]
    assert all(line.startswith("sprintcat: ") for line in lines), done.stderr
    return sorted(line[len("sprintcat: "):].split(" (converting '")[0] for line in lines)


def _layout_clash(out):
    return ["a/same.spr", "b/same.spr"]


def _layout_own_output_first(out):
    # The first is the output the second would write: both are refused, and the first is kept.
    shutil.copyfile(SAMPLES[0], out / "same.txt")
    return [str(out / "same.txt"), "b/same.spr"]


def _layout_linked_folder(out):
    # A folder under the output directory that leads out of it is never written through.
    (out / "a").symlink_to(out.parent / "elsewhere")
    return ["a/same.spr"]


@pytest.mark.parametrize("layout, keep_folders", [(_layout_clash, False), (_layout_own_output_first, False),
                                                  (_layout_linked_folder, True)])
def test_a_batch_refuses_what_sprintcat_refuses_in_its_words(tmp_path, monkeypatch, layout, keep_folders):
    for folder in "ab":
        (tmp_path / folder).mkdir()
        shutil.copyfile(SAMPLES[0], tmp_path / folder / "same.spr")
    (tmp_path / "elsewhere").mkdir()
    monkeypatch.chdir(tmp_path)
    (tmp_path / "cli").mkdir()
    (tmp_path / "py").mkdir()
    cli_paths, py_paths = layout(tmp_path / "cli"), layout(tmp_path / "py")
    cli = _sprintcat_batch(tmp_path, "cli", cli_paths, *(["--keep-folders"] if keep_folders else []))
    table = convert_paths(py_paths, "py", relative_to="." if keep_folders else None)
    py = sorted(row.error for row in table if row.status != "converted")
    assert py and py == [m.replace("/cli/", "/py/").replace("'cli", "'py") for m in cli]
    assert not os.listdir(tmp_path / "elsewhere")
    for path in cli_paths + py_paths:  # no document is touched
        assert open(path, "rb").read() == SAMPLES[0].read_bytes()


def test_outputs_are_named_as_sprintcat_names_them(tmp_path, monkeypatch):
    names = ["a.b.spr", "..spr", ".hidden", "noext", "x.", "sub/deep/r.spr", "sub/r.spr"]
    for name in names:
        (tmp_path / name).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / name).write_bytes(SAMPLES[0].read_bytes())
    # sub/r.spr again, by a way round and by an absolute path: its output is taken, so both are refused.
    paths = names + ["sub/./deep/../r.spr", str(tmp_path / "sub" / "r.spr")]
    monkeypatch.chdir(tmp_path)
    cli_messages = _sprintcat_batch(tmp_path, "cli", paths, "--keep-folders")
    table = convert_paths(paths, "py", relative_to=tmp_path)

    def tree(top):
        return sorted(os.path.relpath(os.path.join(folder, f), top) for folder, _, files in os.walk(top) for f in files)
    assert tree("py") == tree("cli") and "..txt" in tree("py")  # "..spr" is "." and ".spr"
    refusals = sorted(row.error for row in table if row.status != "converted")
    assert len(refusals) == 2 and refusals == [m.replace("'cli", "'py") for m in cli_messages]
    converted = [row for row in table if row.status == "converted"]
    assert len(converted) == len(names)
    assert [row.output for row in converted] == [output_path(row.path, "py", relative_to=tmp_path) for row in converted]


def test_a_document_outside_relative_to_is_a_refused_row(tmp_path):
    (tmp_path / "kept").mkdir()
    inside, outside = str(tmp_path / "kept" / "in.spr"), str(SAMPLES[0])
    (tmp_path / "kept" / "in.spr").write_bytes(SAMPLES[0].read_bytes())
    table = convert_paths([inside, outside], tmp_path / "out", relative_to=tmp_path / "kept")
    assert [row.status for row in table] == ["converted", "refused"]
    assert table[1].error == ("cannot convert '" + outside + "': it is not under '" + str(tmp_path / "kept")
                              + "', so relative_to has no folder for it in '" + str(tmp_path / "out") + "'")
    with pytest.raises(ValueError, match="is not under"):
        output_path(outside, tmp_path / "out", relative_to=tmp_path / "kept")
