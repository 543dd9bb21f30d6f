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
    with dask.config.set({"distributed.scheduler.allowed-failures": 0}):
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0",
                          silence_logs=logging.CRITICAL) as cluster, Client(cluster) as c:
            table = convert_paths(documents, tmp_path / "out", client=c, filter=aborting)
            assert [(row.path, row.status, row.output) for row in table] == [(d, "failed", None) for d in documents]
            assert all(row.error.startswith("the task failed: ") for row in table), table
            assert os.listdir(tmp_path / "out") == []
            # The workers come back: the next batch converts.
            table = convert_paths(documents, tmp_path / "again", client=c)
            assert [row.status for row in table] == ["converted"] * 3
