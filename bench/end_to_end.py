"""end_to_end.py -- sprintcat end to end beside its floors, every figure from one interleaved run.

    python3 bench/end_to_end.py --build build-bench [--size BYTES] [--rounds N] [--jobs N] [--batch-only]

The floors, over the same document: tr -d '\\000-\\037' (one pass over the bytes), iconv from
CP437 to UTF-8 (a pass that decodes them), cat, and the host floor (bench/null_host: sprintcat's
loading and file stream, routines that do nothing), both straight and in the chunked reading the
rendered forms use. Every command of every document runs once per round, in turn, the order
turned by one each round (paired.py); a ratio is the median over the rounds of its per-round
ratio. The batch (2000 small documents, -j 1 against -j N, beside the floor of the same files
written the same way with no conversion) is a second interleaved set; --batch-only runs it alone.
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

KINDS = ["plain", "mixed", "tables", "tiny"]  # tiny: a million paragraphs of 100 bytes per 100 MB
FORMS = ["text", "html", "rtf"]
BATCH_DOCUMENTS = 2000
BATCH_DOCUMENT_SIZE = 20 * 1024

# The targets: (what, limit, at most or at least).
TEXT_OVER_TR = 3.0
TEXT_OVER_HOST = 1.4  # where the host floor of the rendering's reading is above 2.5 x tr
FORM_OVER_TEXT = 1.3
TABLE_OVER_PLAIN = 2.0
PYTHON_OVER_SPRINTCAT = 1.3
BATCH_SHARE = 0.6  # of the jobs' count, as the speed-up of -j N over -j 1


def sh_quote(text: str) -> str:
    return "'" + text.replace("'", "'\\''") + "'"


verdicts = []  # each target's, met or not


def line(what: str, value: float, limit: float = None, at_most: bool = True, note: str = "") -> None:
    if limit is None:
        print(f"  {what:52s} {value:7.2f}  {note}")
        return
    met = value <= limit if at_most else value >= limit
    verdicts.append(met)
    sign = "<=" if at_most else ">="
    print(f"  {what:52s} {value:7.2f}  (target {sign} {limit:g}: {'met' if met else 'MISSED'}) {note}")


def batch(args, build: str, work: str) -> None:
    """BATCH_DOCUMENTS small documents, --to text -O into an empty directory, with -j 1 and -j N,
    beside two floors: the same files written the same way with no conversion (batch_floor: what
    the directory allows), and the conversion alone to /dev/null, N processes of BATCH_DOCUMENTS / N
    documents at once against one process of all (xargs -P N: what the machine's cores allow).
    Each command is run as it is, its file names listed by Python: the shell's start and its
    expanding of 2000 names are no part of what is measured. Each run starts from no directory,
    the previous run's removed and the removal on disk (sync), so that no run pays for another's."""
    sprintcat = os.path.join(build, "sprintcat")
    writer = os.path.join(build, "bench", "write_document")
    floor = os.path.join(build, "bench", "batch_floor")
    source = os.path.join(work, "batch")
    os.mkdir(source)
    one = os.path.join(work, "one.spr")
    subprocess.run([writer, "mixed", str(BATCH_DOCUMENT_SIZE), one], check=True)
    names = [os.path.join(source, f"doc{i:04d}.spr") for i in range(BATCH_DOCUMENTS)]
    for name in names:
        shutil.copyfile(one, name)
    out = os.path.join(work, "out")
    commands = {}
    for jobs in (1, args.jobs):
        commands[f"-j {jobs}"] = [sprintcat, "--to", "text", "-O", out, "-j", str(jobs)] + names
    have_floor = os.path.exists(floor)
    if have_floor:
        for jobs in (1, args.jobs):
            commands[f"floor -j {jobs}"] = [floor, out, str(jobs)] + names
    listed = os.path.join(work, "batch-names")
    with open(listed, "w") as f:
        f.write("\n".join(names) + "\n")
    for jobs in (1, args.jobs):
        commands[f"alone x {jobs}"] = ["xargs", "-P", str(jobs), "-n", str(-(-len(names) // jobs)), "-a", listed,
                                       sprintcat, "--to", "text"]
    before = f"rm -rf {sh_quote(out)} && sync"
    t = paired.measure(commands, args.rounds, before=before, quiet=True)

    # What was measured converted every document: one output each, as from a single conversion.
    subprocess.run(["sh", "-c", before], check=True)
    done = subprocess.run(commands[f"-j {args.jobs}"], stderr=subprocess.PIPE, check=True)
    summary = done.stderr.decode().strip()
    expected = subprocess.run([sprintcat, "--to", "text", names[0]], stdout=subprocess.PIPE, check=True).stdout
    outputs = sorted(os.listdir(out))
    with open(os.path.join(out, outputs[0]), "rb") as first:
        if (summary != f"{BATCH_DOCUMENTS} converted, 0 refused, 0 failed" or len(outputs) != BATCH_DOCUMENTS
                or first.read() != expected):
            sys.exit(f"end_to_end.py: the batch did not convert every document ({summary!r}, {len(outputs)} outputs)")

    med = lambda name: statistics.median(t[name])  # noqa: E731
    print(f"\nbatch of {BATCH_DOCUMENTS} documents of {BATCH_DOCUMENT_SIZE // 1024} KiB, --to text -O, into an "
          f"empty directory: -j 1 {med('-j 1'):.3f} s, -j {args.jobs} {med(f'-j {args.jobs}'):.3f} s")
    if have_floor:
        print(f"  the floor, the same files written the same way with no conversion: -j 1 {med('floor -j 1'):.3f} s, "
              f"-j {args.jobs} {med(f'floor -j {args.jobs}'):.3f} s")
        line(f"batch floor: -j 1 / -j {args.jobs}", paired.ratio(t, "floor -j 1", f"floor -j {args.jobs}"),
             note="(what the directory allows)")
    print(f"  the conversion alone, to /dev/null, one process of all: {med('alone x 1'):.3f} s, {args.jobs} processes "
          f"at once: {med(f'alone x {args.jobs}'):.3f} s")
    line(f"conversion alone: 1 process / {args.jobs} at once", paired.ratio(t, "alone x 1", f"alone x {args.jobs}"),
         note="(what the cores allow)")
    line(f"batch: -j 1 / -j {args.jobs} (speed-up)", paired.ratio(t, "-j 1", f"-j {args.jobs}"),
         BATCH_SHARE * args.jobs, at_most=False)


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--size", type=int, default=50 << 20)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--cpu", type=int, help="the one core every single-document command runs on (the batch uses all)")
    parser.add_argument("--batch-only", action="store_true", help="only the batch (-j 1 against -j N)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    sprintcat = os.path.join(build, "sprintcat")
    library = os.path.join(build, "libsprintfilter.so.1")
    null_host = os.path.join(build, "bench", "null_host")
    writer = os.path.join(build, "bench", "write_document")
    work = tempfile.mkdtemp(prefix="sprint-bench-")
    try:
        if args.batch_only:
            batch(args, build, work)
            print(f"\nthe batch's target: {'met' if all(verdicts) else 'not met'}")
            return
        docs = {}
        for kind in KINDS:
            docs[kind] = os.path.join(work, kind + ".spr")
            subprocess.run([writer, kind, str(args.size), docs[kind]], check=True)
        sizes = {k: os.path.getsize(p) for k, p in docs.items()}

        commands = {}
        for kind, path in docs.items():
            q = sh_quote(path)
            commands[f"{kind} tr"] = f"tr -d '\\000-\\037' < {q}"
            commands[f"{kind} iconv"] = f"iconv -f CP437 -t UTF-8 < {q}"
            commands[f"{kind} cat"] = f"cat {q}"
            commands[f"{kind} host"] = f"{null_host} --filter {library} {q}"
            commands[f"{kind} host chunks"] = f"{null_host} --filter {library} --stop-at-breaks {q}"
            for form in FORMS:
                commands[f"{kind} {form}"] = f"{sprintcat} --to {form} {q}"
        commands["mixed trace"] = f"{sprintcat} --to trace {sh_quote(docs['mixed'])}"
        python = os.path.join(build, "python")
        have_python = os.path.exists(os.path.join(python, "sprintfilter", "__init__.py"))
        if have_python:
            # In process: to a str, and to a file as it goes (output=), against sprintcat -o.
            written = os.path.join(work, "written.out")
            # The call timed in its process (the interpreter's start and the import, some 0.1 s, are
            # timed apart): "in process" is the call.
            start = f"SPRINTFILTER_LIBRARY={library} PYTHONPATH={python} python3 -c "
            commands["python start and import"] = start + "\"import sprintfilter\""
            for form in ("text", "trace"):
                run = (start + "\"import sprintfilter, sys, time; t = time.perf_counter(); "
                       f"sprintfilter.convert({docs['mixed']!r}, to='{form}'")
                timed = "; print('seconds:', time.perf_counter() - t, file=sys.stderr)\""
                commands[f"mixed python {form}"] = run + ")" + timed
                commands[f"mixed python {form} output="] = run + f", output={written!r})" + timed
                commands[f"mixed {form} -o"] = f"{sprintcat} --to {form} -o {written} {sh_quote(docs['mixed'])}"
        print(f"== {len(commands)} commands, {args.rounds} rounds, documents of {args.size / (1 << 20):.0f} MiB",
              flush=True)
        # The outputs written to a file start from no file: replacing the previous round's (up to a
        # gigabyte) costs the freeing of its pages, which lands on whichever command comes next.
        with paired.pinned(args.cpu):
            t = paired.measure(commands, args.rounds, before=f"rm -f {sh_quote(written)}" if have_python else None)

        print("\nmedian seconds")
        columns = ["tr", "iconv", "cat", "host", "host chunks"] + FORMS
        print(f"{'document':10s}" + "".join(f"{c:>12s}" for c in columns))
        for kind in KINDS:
            print(f"{kind:10s}" + "".join(f"{statistics.median(t[kind + ' ' + c]):12.3f}" for c in columns))
        print(f"mixed trace {statistics.median(t['mixed trace']):.3f} s")

        r = lambda a, b: paired.ratio(t, a, b)  # noqa: E731
        print("\nratios (median of the per-round ratios)")
        print("floors")
        for kind in KINDS:
            line(f"{kind}: iconv / tr", r(f"{kind} iconv", f"{kind} tr"))
            line(f"{kind}: host floor / tr", r(f"{kind} host", f"{kind} tr"))
            line(f"{kind}: host floor, chunked / straight", r(f"{kind} host chunks", f"{kind} host"))
        print("the text form")
        for kind in KINDS:
            line(f"{kind}: text / tr", r(f"{kind} text", f"{kind} tr"),
                 TEXT_OVER_TR if kind in ("plain", "mixed") else None)
            floor = r(f"{kind} host chunks", f"{kind} tr")
            line(f"{kind}: text / host floor (chunked)", r(f"{kind} text", f"{kind} host chunks"),
                 TEXT_OVER_HOST if floor > 2.5 else None, note=f"(that floor: {floor:.2f} x tr)")
        per_byte = statistics.median(
            (a / sizes["tables"]) / (b / sizes["plain"]) for a, b in zip(t["tables text"], t["plain text"]))
        line("tables / plain, text form, per byte", per_byte, TABLE_OVER_PLAIN)
        print("HTML and RTF")
        for kind in KINDS:
            for form in ("html", "rtf"):
                line(f"{kind}: {form} / text", r(f"{kind} {form}", f"{kind} text"), FORM_OVER_TEXT)
        if have_python:
            print("Python")
            print(f"  python3 starting and importing sprintfilter: {statistics.median(t['python start and import']):.3f} s"
                  " (not in the ratios below: each times its convert call)")
            for form in ("text", "trace"):
                line(f"mixed: convert(to='{form}', output=FILE) / sprintcat --to {form} -o FILE",
                     r(f"mixed python {form} output=", f"mixed {form} -o"), PYTHON_OVER_SPRINTCAT)
                line(f"mixed: convert(to='{form}'), a str / sprintcat --to {form} > /dev/null",
                     r(f"mixed python {form}", f"mixed {form}" if form == "trace" else "mixed text"))

        batch(args, build, work)
        print(f"\nevery end-to-end target: {'met' if all(verdicts) else 'not all met'}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
