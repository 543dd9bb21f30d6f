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


def words(text):
    """What a reader reads: the words, whatever spaces, tabs, line and page breaks stand between."""
    return text.replace("\u00ad", "").replace("\ufeff", "").split()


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
