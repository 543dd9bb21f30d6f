"""forms.py -- every rendered form's speed and peak memory beside the text form's, in one run.

    python3 bench/forms.py --build build-bench [--size BYTES] [--rounds N]

Over the same benchmark documents (mixed: paragraphs, format lines and tables as a working
document has them; tables: rows on aligned tabs), sprintcat --to FORM for the text form and each
of the others, output to /dev/null, every command once per round, in turn, the order turned by
one each round (paired.py). A form's MB/s is the document's size over its median time; its ratio
to the text form is the median of its per-round ratios. Peak memory is /usr/bin/time's maximum
resident set for each form at 1 MiB and at --size, also taken in turn.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import paired  # noqa: E402

KINDS = ["mixed", "tables"]
FORMS = ["text", "html", "rtf", "odt", "docx", "markdown", "jsonl"]


def peak_kib(command: list) -> int:
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True)
    return int(result.stderr.strip().splitlines()[-1])


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--size", type=int, default=50 << 20)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--cpu", type=int, help="the one core every command runs on")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    sprintcat = os.path.join(build, "sprintcat")
    writer = os.path.join(build, "bench", "write_document")
    work = tempfile.mkdtemp(prefix="sprint-forms-")
    try:
        docs = {}
        for kind in KINDS:
            for size in (1 << 20, args.size):
                path = os.path.join(work, f"{kind}-{size}.spr")
                subprocess.run([writer, kind, str(size), path], check=True)
                docs[kind, size] = path
        commands = {f"{kind} {form}": f"{sprintcat} --to {form} {docs[kind, args.size]} > /dev/null"
                    for kind in KINDS for form in FORMS}
        print(f"== {len(commands)} commands, {args.rounds} rounds, documents of {args.size / (1 << 20):.0f} MiB",
              flush=True)
        with paired.pinned(args.cpu):
            t = paired.measure(commands, args.rounds)
        print(f"\n{'document':8s} {'form':9s} {'median s':>9s} {'MB/s':>7s} {'/ text':>7s}")
        for kind in KINDS:
            mb = os.path.getsize(docs[kind, args.size]) / 1e6
            for form in FORMS:
                seconds = statistics.median(t[f"{kind} {form}"])
                ratio = paired.ratio(t, f"{kind} {form}", f"{kind} text")
                print(f"{kind:8s} {form:9s} {seconds:9.3f} {mb / seconds:7.1f} {ratio:7.2f}")

        print("\npeak memory (KiB), the forms in turn for each document")
        sizes = (1 << 20, args.size)
        print(f"{'document':8s} {'form':9s}" + "".join(f"{s / (1 << 20):>10.0f} MiB" for s in sizes))
        peaks = {}
        for kind in KINDS:
            for size in sizes:
                for form in FORMS:
                    peaks[kind, size, form] = peak_kib([sprintcat, "--to", form, "-o", "/dev/null", docs[kind, size]])
        for kind in KINDS:
            for form in FORMS:
                print(f"{kind:8s} {form:9s}" + "".join(f"{peaks[kind, s, form]:14d}" for s in sizes))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
