# test_cluster.py -- convert_paths on a real distributed.LocalCluster with worker processes: a
# generated corpus of a few thousand documents, bad ones among them, every row and every output
# checked.
import logging
import os
import random

import pytest
from distributed import Client, LocalCluster

import sprintfilter
from sprintfilter.batch import Result, convert_paths, output_path
from conftest import generated_document, sprintcat_message

DOCUMENTS = 3000


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=4, threads_per_worker=2, processes=True, dashboard_address=":0",
                      silence_logs=logging.ERROR) as cluster, Client(cluster) as c:
        yield c


@pytest.fixture(scope="module")
def corpus(tmp_path_factory):
    """(root, paths in a mixed order, {good path: None}, {bad path: (status, message)})."""
    root = tmp_path_factory.mktemp("corpus")
    rng = random.Random(2026)
    expected, bad = {}, {}
    for i in range(DOCUMENTS):
        folder = root / ("box%02d" % (i % 20))
        folder.mkdir(exist_ok=True)
        path = folder / ("doc%04d.spr" % i)
        path.write_bytes(generated_document(rng, rng.randint(0, 25)))
        expected[str(path)] = None
    for i in range(60):
        missing = str(root / "gone" / ("lost%02d.spr" % i))
        bad[missing] = ("failed", sprintcat_message(missing))
    for i in range(15):
        folder = root / "box00" / ("folder%02d.spr" % i)
        folder.mkdir()
        bad[str(folder)] = ("failed", sprintcat_message(folder))
    # Not Sprint documents: a binary file, UTF-16 text, text with LF line ends.
    for i in range(60):
        path = root / ("box%02d" % (i % 20)) / ("other%02d.spr" % i)
        path.write_bytes([rng.randbytes(500), ("\ufeffline %d\r\n" % i).encode("utf-16-le"),
                          b"one\ntwo\nthree %d\n" % i][i % 3])
        bad[str(path)] = ("refused", sprintcat_message(path).replace("--force", "force=True"))
    paths = list(expected) + list(bad)
    rng.shuffle(paths)
    return root, paths, expected, bad


@pytest.mark.parametrize("to, per_task", [("text", 1), ("trace", 1), ("text", 37)])
def test_a_local_cluster_converts_the_corpus(client, corpus, tmp_path, to, per_task):
    root, paths, good, bad = corpus
    out = tmp_path / "out"
    assert len(client.scheduler_info()["workers"]) == 4
    table = convert_paths(paths, out, to=to, client=client, relative_to=root, per_task=per_task)
    assert [row.path for row in table] == paths
    for row in table:
        if row.path in bad:
            assert row == Result(row.path, *bad[row.path], None)
            continue
        assert row == Result(row.path, "converted", None, output_path(row.path, out, to, root)), row
        with open(row.output, "rb") as f:
            assert f.read() == sprintfilter.convert(row.path, to=to).encode(), row.path
    written = sorted(os.path.join(d, f) for d, _, files in os.walk(out) for f in files)
    assert written == sorted(row.output for row in table if row.output is not None)
    assert sum(row.status == "converted" for row in table) == DOCUMENTS


def test_the_scheduler_address_is_enough(client, corpus, tmp_path):
    root, paths, good, bad = corpus
    some = [p for p in paths if p in good][:50] + list(bad)
    table = convert_paths(some, tmp_path / "out", client=client.scheduler.address, relative_to=root)
    assert [row.status for row in table] == ["converted"] * 50 + [status for status, _ in bad.values()]


def test_a_task_that_takes_its_worker_down_is_a_failed_row(tmp_path):
    # The scheduler gives up on a task at once when its worker dies, instead of trying it on
    # every other worker in turn.
    import dask

    aborting = os.environ["SPRINTFILTER_ABORTING_FILTER"]
    documents = []
    for i in range(3):
        documents.append(str(tmp_path / ("doc%d.spr" % i)))
        with open(documents[-1], "wb") as f:
            f.write(b"text\r\n")
    # A file of the user's whose name looks like a temporary of the output: never touched.
    (tmp_path / "out").mkdir()
    (tmp_path / "out" / "doc0.txt.ABCDEF").write_bytes(b"the user's")
    with dask.config.set({"distributed.scheduler.allowed-failures": 0}):
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0",
                          silence_logs=logging.CRITICAL) as cluster, Client(cluster) as c:
            table = convert_paths(documents, tmp_path / "out", client=c, filter=aborting)
            assert [(row.path, row.status, row.output) for row in table] == [(d, "failed", None) for d in documents]
            # The scheduler's own words on the lost workers, not a wait that ran out.
            assert all(row.error.startswith("the task failed: KilledWorker: ") and "died" in row.error
                       for row in table), table
            assert os.listdir(tmp_path / "out") == ["doc0.txt.ABCDEF"], "no temporary left, the user's file kept"
            # The workers come back: the next batch converts.
            table = convert_paths(documents, tmp_path / "again", client=c)
            assert [row.status for row in table] == ["converted"] * 3


def test_a_document_retried_after_its_worker_was_lost_leaves_nothing_behind(tmp_path, monkeypatch):
    # The filter takes its worker down at the first document only; the scheduler tries the task
    # again on another worker, which converts it. The temporary the lost worker left beside the
    # output is gone, and no other file in that folder is touched.
    monkeypatch.setenv("SPRINTFILTER_ABORT_ONCE", str(tmp_path / "aborted-once"))
    monkeypatch.setenv("SPRINTFILTER_REAL_FILTER", os.environ["SPRINTFILTER_REAL_FILTER"])
    document = tmp_path / "doc.spr"
    document.write_bytes(b"text\r\n")
    out = tmp_path / "out"
    out.mkdir()
    (out / ".doc.txt.XXXXXX").write_bytes(b"a file of the user's that looks like a temporary")
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0",
                      silence_logs=logging.CRITICAL) as cluster, Client(cluster) as c:
        [row] = convert_paths([str(document)], out, client=c, filter=os.environ["SPRINTFILTER_ABORTING_ONCE_FILTER"])
    assert (tmp_path / "aborted-once").exists(), "the first worker was not lost"
    assert row == Result(str(document), "converted", None, str(out / "doc.txt"))
    assert sorted(os.listdir(out)) == [".doc.txt.XXXXXX", "doc.txt"]
    assert (out / "doc.txt").read_bytes() == sprintfilter.convert(document).encode()
