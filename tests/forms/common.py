# common.py -- what the page-form tests share: running sprintcat, the text form's words, and the
# one-line skip when the program a test needs is not installed.
import os
import re
import subprocess
import sys

SKIP = 77  # the test's SKIP_RETURN_CODE


def need(program, package):
    """The program's path; without it, skip (or, on CI, fail) with one plain line."""
    import shutil
    path = shutil.which(program)
    if path:
        return path
    if os.environ.get("CI") == "true":
        print(f"FAILED: {program} is missing (Debian package {package}), and CI needs this test")
        sys.exit(1)
    print(f"skipped: {program} is missing (Debian package {package})")
    sys.exit(SKIP)


def sprintcat(program, form, sample, out_path=None):
    """The form's output: text, or with out_path written there (a package is bytes) and returned as bytes."""
    command = [program, "--to", form, sample]
    if out_path:
        subprocess.run(command + ["-o", out_path], check=True)
        with open(out_path, "rb") as f:
            return f.read()
    return subprocess.run(command, capture_output=True, check=True).stdout.decode("utf-8")


# The text form shows raised and lowered digits and + - = ( ) as Unicode super- and subscript
# characters, where a page has them as <sup> and <sub> (or \super and \sub) text.
SCRIPT_CHARACTERS = str.maketrans("\u2070\u00b9\u00b2\u00b3\u2074\u2075\u2076\u2077\u2078\u2079\u207a\u207b\u207c\u207d\u207e"
                                  "\u2080\u2081\u2082\u2083\u2084\u2085\u2086\u2087\u2088\u2089\u208a\u208b\u208c\u208d\u208e",
                                  "0123456789+-=()" * 2)


def words(text):
    """What a reader reads: the words, whatever spaces, tabs, line and page breaks stand between;
    super- and subscript characters read as the digits and signs they raise or lower."""
    return text.replace("\u00ad", "").replace("\ufeff", "").translate(SCRIPT_CHARACTERS).split()


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, ok, message):
        if not ok:
            self.failures.append(message)

    def near(self, actual, expected, tolerance, message):
        self.expect(abs(actual - expected) <= tolerance, f"{message}: {actual:.2f}, expected {expected:.2f}")

    def finish(self, name):
        for f in self.failures:
            print(f"FAILED: {f}")
        if self.failures:
            sys.exit(1)
        print(f"{name}: all checks passed")


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"word {i}: {x!r} against {y!r} (after {' '.join(a[max(0, i - 4):i])!r})"
    return f"{len(a)} words against {len(b)}"
