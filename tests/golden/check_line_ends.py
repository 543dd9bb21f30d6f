#!/usr/bin/env python3
"""check_line_ends.py -- sprintcat on the examples with their CR LF line ends damaged as a transfer
damages them (the CRs removed, or every CR LF turned into CR): identified as such, read with CR LF
restored and one line on standard error saying so, every form and reading byte for byte the
golden of the undamaged example, through -o and an -O batch too; read as they stand (--force), a
document whose text all went into format lines is an error naming them, never an empty output.

    check_line_ends.py SPRINTCAT EXAMPLES GOLDEN WORK
"""
import os
import shutil
import subprocess
import sys

SPRINTCAT, EXAMPLES, GOLDEN, WORK = sys.argv[1:5]
FAILURES = []
NAMES = ["alignedtabs", "attributes", "formatlines", "forms", "sample"]
# (form, golden extension)
FORMS = [("text", "txt"), ("html", "html"), ("rtf", "rtf"), ("odt", "odt"), ("docx", "docx"),
         ("markdown", "md"), ("jsonl", "jsonl")]
READINGS = [[], ["--stop-at-breaks"], ["--stop-at-breaks", "--resume"]]
# How each damage is made, the verdict's words and the note's.
DAMAGES = [
    ("lf", lambda b: b.replace(b"\r", b""), "LF", "LF alone"),
    ("cr", lambda b: b.replace(b"\r", b"").replace(b"\n", b"\r"), "CR", "CR alone"),
]


def check(condition, what):
    if not condition:
        FAILURES.append(what)


def run(args, cwd):
    done = subprocess.run([SPRINTCAT, *args], capture_output=True, cwd=cwd)
    return done.returncode, done.stdout, done.stderr.decode(errors="replace")


def golden(name):
    with open(os.path.join(GOLDEN, name), "rb") as f:
        return f.read()


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    for kind, damage, into, were in DAMAGES:
        folder = os.path.join(WORK, kind)  # the examples' own names: the title comes from them
        os.makedirs(folder)
        for name in NAMES:
            with open(os.path.join(EXAMPLES, name + ".spr"), "rb") as f:
                damaged = damage(f.read())
            assert b"\r\n" not in damaged
            with open(os.path.join(folder, name + ".spr"), "wb") as f:
                f.write(damaged)
        for name in NAMES:
            spr = name + ".spr"
            note = "sprintcat: '%s': its line ends were %s; read with CR LF restored\n" % (spr, were)
            status, out, err = run(["--identify", spr], folder)
            check(status == 0 and out.decode().startswith(
                "%s: Sprint document, its CR LF line ends turned into %s (" % (spr, into)), (kind, name, out))
            cases = [(form, reading, golden(name + "." + extension)) for form, extension in FORMS for reading in READINGS]
            cases += [("trace", [], golden(name + ".trace")),
                      ("trace", ["--stop-at-breaks", "--resume"], golden(name + ".resume.trace"))]
            for form, reading, expected in cases:
                status, out, err = run(["--to", form, *reading, spr], folder)
                check((status, out, err) == (0, expected, note), (kind, name, form, reading, status, err))
            # -o: the same bytes in the file.
            output = os.path.join(folder, name + ".out")
            status, _, err = run(["--to", "html", "-o", output, spr], folder)
            written = open(output, "rb").read() if os.path.exists(output) else None
            check((status, written, err) == (0, golden(name + ".html"), note), (kind, name, "-o"))
            # Read as it stands, text lost into format lines is refused, never an empty success.
            status, out, err = run(["--force", spr], folder)
            if status != 0:
                check(status == 1 and "shows no text: " in err and " went into format lines, which are layout "
                      "(--show-format-lines shows them)\n" in err, (kind, name, "--force", err))
        # A batch: every output the golden, the note once for each document.
        batch = os.path.join(WORK, kind + "-out")
        status, _, err = run(["--to", "rtf", "-O", batch, "-j", "3", *[n + ".spr" for n in NAMES]], folder)
        check(status == 0 and err.count("read with CR LF restored") == len(NAMES), (kind, "batch", err))
        for name in NAMES:
            made = os.path.join(batch, name + ".rtf")
            check(os.path.exists(made) and open(made, "rb").read() == golden(name + ".rtf"), (kind, "batch", name))
    # The examples that lose all their text read as they stand, each named with its bytes.
    status, _, err = run(["--force", "sample.spr"], os.path.join(WORK, "cr"))
    check(status == 1 and err.startswith("sprintcat: 'sample.spr' shows no text: ") and
          err.endswith(" bytes went into format lines, which are layout (--show-format-lines shows them)\n"), err)
    status, out, _ = run(["--force", "--show-format-lines", "sample.spr"], os.path.join(WORK, "cr"))
    check(status == 0 and b"Harbour" in out, ("--show-format-lines", out))
    # A document of format lines alone shows nothing, rightly; Unix text stays refused.
    with open(os.path.join(WORK, "layout.spr"), "wb") as f:
        f.write(b"\x0bL5,R60,J C\r\n\x0bT4 8 12\r\n")
    check(run(["layout.spr"], WORK) == (0, b"", ""), "a document of format lines alone")
    with open(os.path.join(WORK, "unix.txt"), "wb") as f:
        f.write(b"one line\nanother line\n")
    check(run(["--identify", "unix.txt"], WORK)[0] == 3, "Unix text")
    for failure in FAILURES:
        print("FAILED:", failure)
    sys.exit(1 if FAILURES else 0)


if __name__ == "__main__":
    main()
