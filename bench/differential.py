"""differential.py -- two builds of sprintcat, byte for byte the same output on generated documents.

    python3 bench/differential.py OLD_SPRINTCAT NEW_SPRINTCAT [--count N] [--seed S]

The speed work must not change one output byte: this converts the benchmark documents (written by
the new build's bench/write_document when it is beside it) and N random documents (text, every
control byte, format lines with every key, aligned-tab marks, high bytes, very long and very short
paragraphs) to every rendered form, under several option sets, with both builds, and reports each
difference; then the same documents as one batch per form (-O DIR -j 8, into a directory where an
output to replace, a link that is refused, a second FILE of one output name and a FILE that would
be its own output wait), every output's name, mode and bytes and the run's messages compared.
Exit status 1 when any output differs.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile

FORMS = ["text", "html", "rtf", "odt", "docx", "markdown", "jsonl", "trace"]  # the packages are reproducible: entries dated 1980
OPTION_SETS = [[], ["--color=always"], ["--encoding", "CP1252"], ["--encoding", "CP037"], ["--show-format-lines"], ["--wrap=none"],
               ["--width", "40"], ["--width", "23", "--color=always"], ["--width", "31", "--encoding", "CP037"]]

WORDS = [b"the", b"filter", b"reads", b"a", b"document", b"3,412.50", b"12", b"(x+1)", b"\x82t\xe9", b"\x9c",
         b"supercalifragilisticexpialidociousandthensomemore", b"-", b"=", b"\\{}", b"<&>\"'"]
FORMAT_KEYS = [b"L5", b"R60", b"I3", b"I-2", b"J", b"J C", b"J R", b"J F", b"Spacing 2li", b"Spacing 1.5li",
               b"Spacing 18pt", b"T4 8 12", b"T10 20 30 40", b"T5", b"L0", b"R200", b"L70", b"I40"]
CONTROLS = [2, 5, 21, 17, 19, 24, 23, 14, 9, 6, 12, 30, 28, 13, 10]
# Bytes that fall inside a word: soft hyphens, hard spaces, attribute steps, tabs and aligned-tab marks.
INSIDE_WORD = [30, 30, 30, 28, 17, 19, 14, 2, 21, 9, 6]


def marked_word(rng: random.Random) -> bytes:
    """A word with marks inside it: syllables between soft hyphens and other controls, or a raised
    or lowered run of digits (or of letters, which keep their form)."""
    if rng.random() < 0.3:
        step = rng.choice([b"\x11", b"\x13"])
        run = rng.choice([b"2", b"10", b"(n+1)", b"3,412", b"x", b"12345678901234567890"])
        return rng.choice(WORDS[:4]) + step + run + (b"\x13" if step == b"\x11" else b"\x11")
    out = bytearray()
    for s in range(rng.randint(2, 9)):
        if s:
            out.append(rng.choice(INSIDE_WORD))
        out += rng.choice([b"con", b"sid", b"er", b"a", b"tion", b"\x82", b"12", b"-", b"supercali"])
    return bytes(out)


def table_row(rng: random.Random) -> bytes:
    """A row of numbers on aligned stops (byte 6 before each), some of them too wide for their
    column or ending at the margin."""
    out = bytearray(rng.choice([b"Item 12", b"", b"a", b"Accounts of the quarter"]))
    for _ in range(rng.randint(1, 6)):
        out.append(6)
        out += rng.choice([b"", b"7", b"8191", b"3,412", b"1 234", b"12345678901234567890123"])
        out += b"\t" + rng.choice([b".80", b"", b".5 x", b"-", b". .", b"\x82"])
    return bytes(out)


def random_document(rng: random.Random) -> bytes:
    out = bytearray()
    for _ in range(rng.randint(1, 60)):
        pick = rng.random()
        if pick < 0.05:
            out += table_row(rng) + b"\r\n"
            continue
        if pick < 0.12:
            keys = rng.sample(FORMAT_KEYS, rng.randint(0, 4))
            out += b"\x0b" + b",".join(keys) + b"\r\n"
            continue
        words = rng.choice([1, 3, 10, 40, 150])
        for w in range(words):
            if w:
                out += b" " * rng.choice([1, 1, 1, 2, 5])
            r = rng.random()
            if r < 0.15:
                out.append(rng.choice(CONTROLS))
            elif r < 0.2:
                out.append(rng.randrange(128, 256))
            out += marked_word(rng) if rng.random() < 0.12 else rng.choice(WORDS)
        if rng.random() < 0.3:
            out.append(14)
        out += rng.choice([b"\r\n", b"\r\n", b"\r", b"\x0c\r\n", b"\r\n\r\n"])
    return bytes(out)


def convert(sprintcat: str, path: str, form: str, options: list) -> bytes:
    done = subprocess.run([sprintcat, "--to", form, "--force", *options, path], capture_output=True)
    return done.stdout + b"\0status " + str(done.returncode).encode() + b"\0" + done.stderr.replace(
        os.path.dirname(path).encode(), b"DIR")


def batch(sprintcat: str, paths: list, form: str, work: str) -> bytes:
    """The batch of paths into a fresh directory, as bytes to compare: the status, the messages
    (their order is the threads'), and each file left there with its mode and contents."""
    out = os.path.join(work, "batch-out")
    subprocess.run(["rm", "-rf", out], check=True)
    os.mkdir(out)
    extension = {"text": ".txt", "markdown": ".md"}.get(form, "." + form)
    replaced = os.path.join(out, os.path.splitext(os.path.basename(paths[-1]))[0] + extension)
    with open(replaced, "wb") as f:
        f.write(b"the output of a run before")
    os.chmod(replaced, 0o640)
    os.symlink(paths[0], os.path.join(out, os.path.splitext(os.path.basename(paths[1]))[0] + extension))
    twin = os.path.join(work, "twin", os.path.basename(paths[2]))
    os.makedirs(os.path.dirname(twin), exist_ok=True)
    subprocess.run(["cp", paths[2], twin], check=True)
    itself = os.path.join(out, "itself" + extension)  # a FILE whose output it would be
    subprocess.run(["cp", paths[3], itself], check=True)
    done = subprocess.run([sprintcat, "--to", form, "--force", "-O", out, "-j", "8", *paths, twin, itself],
                          capture_output=True)
    record = [b"status " + str(done.returncode).encode()]
    record += sorted(done.stderr.replace(work.encode(), b"WORK").splitlines())
    for name in sorted(os.listdir(out)):
        path = os.path.join(out, name)
        info = os.lstat(path)
        record.append(f"{name} {info.st_mode:o}".encode())
        if os.path.isfile(path) and not os.path.islink(path):
            with open(path, "rb") as f:
                record.append(f.read())
    return b"\0".join(record)


def where_they_differ(old: bytes, new: bytes, around: int) -> str:
    """The first byte at which two outputs differ, and each one's bytes around it."""
    at = next((i for i, (a, b) in enumerate(zip(old, new)) if a != b), min(len(old), len(new)))
    return f"at byte {at}: {old[max(0, at - around):at + around]!r} / {new[max(0, at - around):at + around]!r}"


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--seed", type=int, default=23)
    parser.add_argument("--size", type=int, default=300000, help="bytes of each benchmark document")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    writer = os.path.join(os.path.dirname(os.path.abspath(args.new)), "bench", "write_document")
    differences = 0
    checked = 0
    with tempfile.TemporaryDirectory() as work:
        paths = []
        if os.path.exists(writer):
            for kind in ("plain", "attributes", "tables", "formatlines", "mixed", "tiny"):
                path = os.path.join(work, kind + ".spr")
                subprocess.run([writer, kind, str(args.size), path], check=True)
                paths.append(path)
        for i in range(args.count):
            path = os.path.join(work, f"random{i:04d}.spr")
            with open(path, "wb") as f:
                f.write(random_document(rng))
            paths.append(path)
        for n, path in enumerate(paths):
            for form in FORMS:
                for options in OPTION_SETS if n % 5 == 0 or n < 6 else [[]]:
                    if form != "text" and options and options[0].startswith(("--wrap", "--width", "--color")) or \
                            form == "trace" and options:
                        continue
                    old, new = convert(args.old, path, form, options), convert(args.new, path, form, options)
                    checked += 1
                    if old != new:
                        differences += 1
                        print(f"DIFFERS: {os.path.basename(path)} --to {form} {' '.join(options)} "
                              f"{where_they_differ(old, new, 40)}")
                        if differences == 1:
                            keep = os.path.join(tempfile.gettempdir(), "differential-" + os.path.basename(path))
                            with open(path, "rb") as f, open(keep, "wb") as g:
                                g.write(f.read())
                            print(f"  kept as {keep}")
        for form in FORMS:
            old, new = batch(args.old, paths, form, work), batch(args.new, paths, form, work)
            checked += 1
            if old != new:
                differences += 1
                print(f"DIFFERS: the batch --to {form} {where_they_differ(old, new, 60)}")
    print(f"{checked} outputs compared ({len(FORMS)} of them batches of {len(paths) + 2} documents), {differences} differ")
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    main()
