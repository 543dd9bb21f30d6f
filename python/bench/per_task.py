#!/usr/bin/python3
"""per_task.py -- convert_paths's wall time over one corpus at several per_task, and at the
default it picks, on the threaded scheduler or a LocalCluster; the figures behind the default.

  PYTHONPATH=build/python /usr/bin/python3 python/bench/per_task.py --scheduler distributed --workers 4 --threads 2

Each figure is the best of --repeat runs into an empty folder.
"""

import argparse
import logging
import pathlib
import random
import shutil
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests"))
from corpus import generated_document  # noqa: E402

from sprintfilter import batch  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--scheduler", choices=("threads", "distributed"), default="threads")
    parser.add_argument("--workers", type=int, default=4, help="LocalCluster worker processes")
    parser.add_argument("--threads", type=int, default=2, help="threads per worker")
    parser.add_argument("--documents", type=int, default=3000)
    parser.add_argument("--per-task", default="1,10,25,50,100,200,375", help="comma-separated")
    parser.add_argument("--repeat", type=int, default=2)
    args = parser.parse_args()

    root = pathlib.Path(tempfile.mkdtemp(prefix="per_task."))
    rng = random.Random(14)
    paths = []
    for i in range(args.documents):
        path = root / ("doc%05d.spr" % i)
        path.write_bytes(generated_document(rng, rng.randint(5, 25)))
        paths.append(str(path))
    client = cluster = None
    if args.scheduler == "distributed":
        from distributed import Client, LocalCluster

        logging.getLogger("distributed").setLevel(logging.ERROR)
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=args.threads, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        default = batch._per_task(len(paths), client)
        for per_task in [int(n) for n in args.per_task.split(",")] + [None]:
            times = []
            for _ in range(args.repeat):
                out = root / "out"
                shutil.rmtree(out, ignore_errors=True)
                start = time.perf_counter()
                rows = batch.convert_paths(paths, out, client=client, per_task=per_task)
                times.append(time.perf_counter() - start)
                assert all(row.status == "converted" for row in rows)
            shown = "default (%d)" % default if per_task is None else str(per_task)
            print("%s: per_task %s: %.2f s" % (args.scheduler, shown, min(times)), flush=True)
    finally:
        if client is not None:
            client.close()
            cluster.close()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
