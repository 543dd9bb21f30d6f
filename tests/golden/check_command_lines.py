#!/usr/bin/env python3
"""check_command_lines.py -- sprintcat's command lines as people pipe converters together: a table
of command lines with the output and exit status each must give, some with standard input or
output on a terminal (a pseudo-terminal), some with NO_COLOR; then the text form's --wrap and
--width on documents written here.

    check_command_lines.py SPRINTCAT EXAMPLES GOLDEN WORK
"""
import os
import pty
import re
import shutil
import subprocess
import sys

SPRINTCAT, EXAMPLES, GOLDEN, WORK = sys.argv[1:5]
FAILURES = []


def golden(name):
    with open(os.path.join(GOLDEN, name), "rb") as f:
        return f.read()


def example(name):
    return os.path.join(EXAMPLES, name)


def run(args, stdin=b"", env=None, terminal=()):
    """sprintcat's (exit status, stdout, stderr); terminal names the streams ("stdin", "stdout")
    that are a pseudo-terminal instead of a pipe. Output read from a terminal has its line ends
    as the terminal gives them (CR LF), so a case on a terminal output checks patterns only."""
    environment = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
    environment.update(env or {})
    master = slave = None
    if terminal:
        master, slave = pty.openpty()
    stdin_arg = slave if "stdin" in terminal else subprocess.PIPE
    stdout_arg = slave if "stdout" in terminal else subprocess.PIPE
    p = subprocess.Popen([SPRINTCAT, *args], stdin=stdin_arg, stdout=stdout_arg, stderr=subprocess.PIPE,
                         env=environment, cwd=WORK)
    if slave is not None:
        os.close(slave)
    if "stdin" not in terminal:
        p.stdin.write(stdin)
        p.stdin.close()
    out = b""
    if "stdout" in terminal:
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal's other end closed
                break
            if not chunk:
                break
            out += chunk
    else:
        out = p.stdout.read()
    err = p.stderr.read().decode()
    status = p.wait()
    if master is not None:
        os.close(master)
    return status, out, err


def check(name, args, status, stdout=None, stderr=None, stdin=b"", env=None, terminal=(), files=None):
    """One case: the exit status, stdout exactly (bytes) or by pattern (str), stderr by pattern
    (none expected when not given), and the files it must leave in WORK with their contents."""
    for leftover in os.listdir(WORK):
        path = os.path.join(WORK, leftover)
        shutil.rmtree(path) if os.path.isdir(path) else os.unlink(path)
    got_status, out, err = run(args, stdin, env, terminal)
    shown = "sprintcat " + " ".join(args)
    problems = []
    if got_status != status:
        problems.append(f"exit status {got_status}, not {status}")
    if isinstance(stdout, bytes) and out != stdout:
        problems.append(f"stdout differs: {out[:300]!r}... not {stdout[:300]!r}...")
    if isinstance(stdout, str) and not re.search(stdout, out.decode("utf-8", "replace"), re.S):
        problems.append(f"stdout {out[:300]!r} does not match {stdout!r}")
    if stdout is None and out:
        problems.append(f"stdout should be empty, is {out[:300]!r}")
    if stderr is None and err:
        problems.append(f"unexpected stderr {err!r}")
    if stderr is not None and not (re.search(stderr, err) and err.count("\n") == 1):
        problems.append(f"stderr {err!r} is not one line matching {stderr!r}")
    for file_name, content in (files or {}).items():
        path = os.path.join(WORK, file_name)
        if not os.path.exists(path):
            problems.append(f"left no {file_name}")
        elif open(path, "rb").read() != content:
            problems.append(f"{file_name} differs from what was expected")
    if files is not None:
        extra = sorted(set(os.listdir(WORK)) - set(files))
        if extra:
            problems.append(f"left {extra} besides")
    for problem in problems:
        FAILURES.append(f"{name}: {shown}: {problem}")


def command_lines():
    sample, aligned = example("sample.spr"), example("alignedtabs.spr")
    attributes = example("attributes.spr")
    data = open(sample, "rb").read()
    usage = 2
    # Standard input: when no FILE is given and it is not a terminal, as cat and pandoc read it.
    check("stdin without FILE", [], 0, golden("sample.txt"), stdin=data)
    check("stdin without FILE, trace", ["-ttrace"], 0, golden("sample.trace"), stdin=data)
    check("stdin a terminal", [], usage, stderr=r"^sprintcat: no FILE given, and standard input is a terminal",
          terminal=("stdin",))
    check("stdin by name on a terminal's place", ["-"], 0, golden("sample.txt"), stdin=data)
    # Several FILEs: one after another, each its own document.
    check("two FILEs", [aligned, sample], 0, golden("alignedtabs.txt") + golden("sample.txt"))
    check("two FILEs, trace", ["--to=trace", sample, sample], 0, golden("sample.trace") * 2)
    check("two FILEs and standard input", [sample, "-"], 0, golden("sample.txt") * 2, stdin=data)
    check("two FILEs into one -o", ["-o", "both.txt", aligned, sample], 0,
          files={"both.txt": golden("alignedtabs.txt") + golden("sample.txt")})
    check("a missing FILE among others", [sample, "no-such.spr", sample], 1, golden("sample.txt") * 2,
          stderr=r"^sprintcat: cannot open 'no-such.spr': ")
    check("a missing FILE among others, -o", ["-o", "both.txt", sample, "no-such.spr"], 1,
          stderr=r"^sprintcat: cannot open 'no-such.spr': ", files={})
    for form in ("html", "rtf", "odt", "docx"):
        check(f"two FILEs, {form}", ["-t", form, sample, sample], usage,
              stderr=rf"^sprintcat: the {form} form makes one page of one document: several FILEs go with '-O DIR'")
    # Short options with their values joined, long ones with '=', abbreviations, options after FILEs.
    check("-tFORM", ["-thtml", sample], 0, golden("sample.html"))
    check("-tFORM -oOUT", ["-thtml", "-oout.html", sample], 0, files={"out.html": golden("sample.html")})
    check("--to=FORM", ["--to=rtf", sample], 0, golden("sample.rtf"))
    check("options after FILE", [sample, "--to", "trace"], 0, golden("sample.trace"))
    check("abbreviated option", ["--to", "trace", "--stop", "--res", sample], 0, golden("sample.resume.trace"))
    check("-- before a FILE that starts with '-'", ["--", "-"], 0, golden("sample.txt"), stdin=data)
    check("ambiguous abbreviation", ["--list"], usage,
          stderr=r"^sprintcat: ambiguous option '--list' \(--list-forms, --list-encodings\)")
    check("value to an option without one", ["--force=yes", sample], usage,
          stderr=r"^sprintcat: option '--force' takes no value")
    check("unknown short option", ["-x", sample], usage, stderr=r"^sprintcat: unknown option '-x'")
    check("short option without its value", [sample, "-t"], usage, stderr=r"^sprintcat: option '-t' needs a value")
    # The form from -o's extension, when --to does not name one.
    for extension, form_golden in ((".html", "sample.html"), (".rtf", "sample.rtf"), (".trace", "sample.trace"),
                                   (".txt", "sample.txt"), (".HTML", "sample.html"), (".out", "sample.txt"),
                                   (".odt", "sample.odt"), (".docx", "sample.docx"), (".md", "sample.md"),
                                   (".jsonl", "sample.jsonl")):
        check(f"form from -o x{extension}", ["-o", "x" + extension, sample], 0, files={"x" + extension: golden(form_golden)})
    check("a package onto a terminal", ["-t", "odt", sample], usage,
          stderr=r"^sprintcat: the odt form is binary and is not written to a terminal", terminal=("stdout",))
    check("two FILEs, markdown and jsonl", ["-t", "jsonl", sample, sample], 0, golden("sample.jsonl") * 2)
    check("--to over -o's extension", ["--to", "trace", "-o", "x.html", sample], 0, files={"x.html": golden("sample.trace")})
    # Colour: on a terminal by default, never with NO_COLOR set (unless asked for by name).
    check("colour on a terminal", [attributes], 0, "\x1b\\[0;1m", terminal=("stdout",))
    check("NO_COLOR on a terminal", [attributes], 0, r"^[^\x1b]*$", env={"NO_COLOR": "1"}, terminal=("stdout",))
    check("NO_COLOR empty is unset", [attributes], 0, "\x1b\\[0;1m", env={"NO_COLOR": ""}, terminal=("stdout",))
    check("NO_COLOR and --color=always", ["--color=always", attributes], 0, "\x1b\\[0;1m", env={"NO_COLOR": "1"})
    check("NO_COLOR and --color", ["--color", attributes], 0, "\x1b\\[0;1m", env={"NO_COLOR": "1"})
    # The text form's line widths: refused values.
    check("--width below the line minimum", ["--width", "9", sample], usage,
          stderr=r"^sprintcat: option '--width' needs a number of columns from 10 to 1000, not '9'")
    check("--width not a number", ["--width=wide", sample], usage,
          stderr=r"^sprintcat: option '--width' needs a number of columns from 10 to 1000, not 'wide'")
    check("--wrap unknown", ["--wrap=never", sample], usage, stderr=r"^sprintcat: unknown value 'never' for '--wrap' \(auto or none\)")
    check("--width wider than the document", ["--width", "200", sample], 0, golden("sample.txt"))
    check("--wrap=auto is the default", ["--wrap=auto", sample], 0, golden("sample.txt"))
    check("--keep-folders without -O", ["--keep-folders", sample], usage, stderr=r"^sprintcat: '--keep-folders' goes with '-O DIR'")


# ---- --wrap and --width on documents of known shape.
WORDS = ("the quick brown fox jumps over the lazy dog while the library lends books to every member " * 4).split()


def paragraph(words=WORDS):
    return " ".join(words).encode() + b"\r\n"


def document():
    """Margins at 60; a plain paragraph, one indented by 8 (first line by 12), a centred and a
    right-aligned line, a word of 45 letters, and a table row with stops past column 40."""
    return (b"\x0bL0,R60\r\n" + paragraph()
            + b"\x0bL8,I4,R60\r\n" + paragraph()
            + b"\x0bL0,R60,J C\r\n" + b"A centred title\r\n"
            + b"\x0bL0,R60,J R\r\n" + b"Right aligned\r\n"
            + b"\x0bL0,R60\r\n" + b"x" * 45 + b" end\r\n"
            + b"\x0bL0,R60,T10 20 40 55\r\n" + b"Item\tone\ttwo\tthree\tfour\r\n")


def lines_of(args, data):
    status, out, err = run(args, data)
    if status != 0:
        FAILURES.append(f"sprintcat {' '.join(args)}: exit status {status}: {err}")
        return []
    return out.decode("utf-8").split("\n")[:-1]


def widths():
    data = document()
    default = lines_of([], data)
    if not default:
        return
    # --wrap=none: one line per paragraph, its words as they wrap by default.
    unwrapped = lines_of(["--wrap=none"], data)
    if len(unwrapped) != 6:
        FAILURES.append(f"--wrap=none: {len(unwrapped)} lines, not one per paragraph (6): {unwrapped}")
    elif unwrapped[0].split() != WORDS or unwrapped[1].split() != WORDS:
        FAILURES.append(f"--wrap=none: the paragraphs' words differ: {unwrapped[:2]}")
    elif not unwrapped[1].startswith(" " * 12 + "the"):
        FAILURES.append(f"--wrap=none: the indented paragraph lost its first-line indent: {unwrapped[1]!r}")
    if max(len(line) for line in default) <= 60 and len(default) <= 6:
        FAILURES.append(f"the default does not wrap the document: {default}")

    for width in (30, 16, 10):
        lines = lines_of(["--width", str(width)], data)
        if not lines:
            continue
        table = next((l for l in lines if l.startswith("Item")), None)
        long_word = next((l for l in lines if "x" * 10 in l), None)
        for line in lines:
            if len(line) > width and line not in (table, long_word):
                FAILURES.append(f"--width {width}: a line passes column {width}: {line!r}")
        # The words as the document has them; the word longer than the line runs on whole, on a
        # line of its own start, as by default.
        if long_word is None or not long_word.startswith("x" * 45):
            FAILURES.append(f"--width {width}: the word longer than the line does not run on whole: {long_word!r}")
        tokens = [w for l in lines if l != table for w in l.split()]
        if tokens != WORDS * 2 + ["A", "centred", "title", "Right", "aligned", "x" * 45, "end"]:
            FAILURES.append(f"--width {width}: the words differ from the document's: {lines}")
        if table is None or table.split() != ["Item", "one", "two", "three", "four"] or table.index("three") != 40:
            FAILURES.append(f"--width {width}: the table row does not run on with its stops: {table!r}")
        # The indented paragraph keeps its indents while they leave 10 columns.
        count, at = 0, 0  # the indented paragraph starts after the first paragraph's words
        while count < len(WORDS):
            count += len(lines[at].split())
            at += 1
        first = lines[at]
        first_indent, indent = min(12, width - 10), min(8, width - 10)
        if len(first) - len(first.lstrip()) != first_indent:
            FAILURES.append(f"--width {width}: the indented paragraph's first line {first!r} does not start at {first_indent}")
        following = lines[lines.index(first) + 1]
        if len(following) - len(following.lstrip()) != indent:
            FAILURES.append(f"--width {width}: the indented paragraph's second line {following!r} does not start at {indent}")
        centred = next(l for l in lines if "centred" in l)
        right = next(l for l in lines if "aligned" in l)
        if width >= 15:
            if centred.strip() != "A centred title" or len(centred) - len(centred.lstrip()) != (width - 15) // 2:
                FAILURES.append(f"--width {width}: the centred line is not centred within {width}: {centred!r}")
            if len(right) != width:
                FAILURES.append(f"--width {width}: the right-aligned line does not end at {width}: {right!r}")


def main():
    os.makedirs(WORK, exist_ok=True)
    command_lines()
    widths()
    for failure in FAILURES:
        print("FAILED: " + failure)
    if FAILURES:
        return 1
    print("every command line as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
