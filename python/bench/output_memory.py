#!/usr/bin/python3
"""output_memory.py -- the peak memory of convert() over documents of two sizes: returning the
output, writing it to a path (output=PATH) and to a binary file (output=FILE). Each conversion
runs in a process of its own. Reported: its peak resident size (ru_maxrss), which counts the
pages of the document the file stream maps, and its peak anonymous memory (RssAnon, sampled
every millisecond), which is what the conversion itself holds.

  PYTHONPATH=build/python /usr/bin/python3 python/bench/output_memory.py --sizes 1,100
"""

import argparse
import os
import pathlib
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests"))
from corpus import generated_document  # noqa: E402

CHILD = r"""
import resource, sys, threading, time, sprintfilter
document, how, target = sys.argv[1:4]
peak, done = [0], threading.Event()
def sample():
    while not done.is_set():
        for line in open("/proc/self/status"):
            if line.startswith("RssAnon:"):
                peak[0] = max(peak[0], int(line.split()[1]))
        time.sleep(0.001)
sampler = threading.Thread(target=sample)
sampler.start()
if how == "returned":
    result = sprintfilter.convert(document)
elif how == "path":
    sprintfilter.convert(document, output=target)
else:
    with open(target, "wb") as f:
        sprintfilter.convert(document, output=f)
done.set()
sampler.join()
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, peak[0])
"""


def write_document(path, megabytes):
    rng = random.Random(5)
    with open(path, "wb") as f:
        while f.tell() < megabytes * 1_000_000:
            f.write(generated_document(rng, 40))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sizes", default="1,100", help="document sizes in MB, comma-separated")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="output_memory.") as work:
        for size in (int(s) for s in args.sizes.split(",")):
            document = os.path.join(work, "doc%d.spr" % size)
            write_document(document, size)
            for how in ("returned", "path", "file"):
                target = os.path.join(work, "out.txt")
                done = subprocess.run([sys.executable, "-c", CHILD, document, how, target],
                                      capture_output=True, text=True, check=True)
                rss, anonymous = (int(n) / 1024 for n in done.stdout.split())
                print("%4d MB document, output %-8s: %6.1f MB peak resident, %6.1f MB peak anonymous"
                      % (size, how, rss, anonymous), flush=True)


if __name__ == "__main__":
    main()
