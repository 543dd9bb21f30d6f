#!/usr/bin/python3
"""batch_throughput.py -- documents per second through convert_paths on a local Dask cluster of
N worker processes, against sprintcat on the same corpus with N at once, in one run; and the
package's in-process MB/s against sprintcat's on one large document, and paragraphs()'s.

  PYTHONPATH=build/python /usr/bin/python3 python/bench/batch_throughput.py --build build --workers 4

sprintcat runs as ``sprintcat -O DIR -j N`` when it has a batch mode, else as N sprintcat
processes at a time, one per document. Each figure is the best of --repeat runs.
"""

import argparse
import concurrent.futures
import logging
import os
import pathlib
import random
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests"))
from corpus import generated_document  # noqa: E402

import sprintfilter  # noqa: E402
from sprintfilter.batch import convert_paths  # noqa: E402


def best(repeat, run):
    """The shortest of repeat timings of run(), in seconds."""
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def make_corpus(root, count):
    rng = random.Random(14)
    paths = []
    for i in range(count):
        path = root / ("doc%05d.spr" % i)
        path.write_bytes(generated_document(rng, rng.randint(5, 25)))
        paths.append(str(path))
    return paths


def sprintcat_has_batch(sprintcat):
    usage = subprocess.run([sprintcat, "--help"], capture_output=True, text=True).stdout
    return " -O " in usage or "-O DIR" in usage


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the build directory (sprintcat is there)")
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--documents", type=int, default=3000)
    parser.add_argument("--megabytes", type=int, default=50, help="size of the in-process document")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--to", default="text")
    parser.add_argument("--per-task", type=int, default=50, help="documents per task in the grouped run")
    args = parser.parse_args()
    sprintcat = str(pathlib.Path(args.build) / "sprintcat")
    if not stat.S_ISCHR(os.stat(os.devnull).st_mode):
        sys.exit(os.devnull + " is not a device (a regular file put in its place?): sprintcat's output would fill it")
    n = args.workers

    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        (scratch / "in").mkdir()
        paths = make_corpus(scratch / "in", args.documents)
        corpus_bytes = sum(os.path.getsize(p) for p in paths)
        out = scratch / "out"

        def fresh_out():
            shutil.rmtree(out, ignore_errors=True)
            out.mkdir()

        figures = []

        from distributed import Client, LocalCluster

        with LocalCluster(n_workers=n, threads_per_worker=1, processes=True, dashboard_address=":0",
                          silence_logs=logging.ERROR) as cluster, Client(cluster) as client:
            convert_paths(paths[:100], out, to=args.to, client=client)  # warm the workers

            def on_cluster():
                fresh_out()
                table = convert_paths(paths, out, to=args.to, client=client)
                assert all(row.status == "converted" for row in table)

            figures.append(("convert_paths, LocalCluster of %d worker processes" % n, best(args.repeat, on_cluster)))

            def on_cluster_grouped():
                fresh_out()
                table = convert_paths(paths, out, to=args.to, client=client, per_task=args.per_task)
                assert all(row.status == "converted" for row in table)

            figures.append(("  the same, %d documents per task" % args.per_task, best(args.repeat, on_cluster_grouped)))

        def threaded():
            fresh_out()
            table = convert_paths(paths, out, to=args.to)
            assert all(row.status == "converted" for row in table)

        figures.append(("convert_paths, threaded scheduler (no cluster)", best(args.repeat, threaded)))

        if sprintcat_has_batch(sprintcat):
            def batch():
                fresh_out()
                subprocess.run([sprintcat, "--to", args.to, "-O", str(out), "-j", str(n), *paths],
                               check=True, capture_output=True)

            figures.append(("sprintcat -O DIR -j %d" % n, best(args.repeat, batch)))
        else:
            def one(path):
                target = out / (pathlib.Path(path).stem + ".txt")
                subprocess.run([sprintcat, "--to", args.to, "-o", str(target), path], check=True)

            def processes():
                fresh_out()
                with concurrent.futures.ThreadPoolExecutor(n) as pool:
                    list(pool.map(one, paths))

            figures.append(("sprintcat, one process per document, %d at a time" % n, best(args.repeat, processes)))

        print("corpus: %d documents, %.1f MB, --to %s, %d cores on this machine"
              % (len(paths), corpus_bytes / 1e6, args.to, os.cpu_count()))
        for name, seconds in figures:
            print("  %-58s %8.0f documents/s  (%.2f s)" % (name, len(paths) / seconds, seconds))

        # In process: one large document, whole.
        big = scratch / "big.spr"
        rng = random.Random(1)
        with open(big, "wb") as f:
            while f.tell() < args.megabytes * 1_000_000:
                f.write(generated_document(rng, 200))
        size = big.stat().st_size
        print("one document of %.1f MB:" % (size / 1e6))
        # sprintcat's output thrown away, and kept in a file in memory (tmpfs) as convert keeps it.
        kept = pathlib.Path("/dev/shm" if os.path.isdir("/dev/shm") else scratch) / ("bench-%d.out" % os.getpid())
        for form in ("text", "trace"):
            package = best(args.repeat, lambda: sprintfilter.convert(big, to=form))
            with open(os.devnull, "wb") as null:
                thrown = best(args.repeat, lambda: subprocess.run([sprintcat, "--to", form, str(big)],
                                                                  stdout=null, check=True))
            written = best(args.repeat, lambda: subprocess.run([sprintcat, "--to", form, "-o", str(kept), str(big)],
                                                               check=True))
            out_size = kept.stat().st_size
            kept.unlink()
            print("  --to %-6s (%4.0f MB out) sprintfilter.convert %6.1f MB/s   sprintcat > /dev/null %6.1f MB/s"
                  "   sprintcat -o %s %6.1f MB/s"
                  % (form, out_size / 1e6, size / package / 1e6, size / thrown / 1e6, kept.parent, size / written / 1e6))
        pulled = best(args.repeat, lambda: sum(1 for _ in sprintfilter.paragraphs(big)))
        print("  sprintfilter.paragraphs %7.1f MB/s (one chunk per paragraph, as Python objects)"
              % (size / pulled / 1e6))


if __name__ == "__main__":
    main()
