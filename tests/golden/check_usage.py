#!/usr/bin/env python3
"""check_usage.py -- sprintcat's --help and its manual page cannot drift apart: every option and
every form one names, the other names too.

    check_usage.py SPRINTCAT MANUAL

The options are read from the option lines of --help ("  -t, --to FORM ...") and from the
manual's tagged paragraphs (".TP" then ".BR \\-t ", " \\-\\-to ..."); the forms are those
`sprintcat --list-forms` prints, each of which both must name.
"""
import re
import subprocess
import sys


def help_options(text):
    options = set()
    for line in text.splitlines():
        if re.match(r"^  -", line):
            head = re.split(r"\s{2,}", line.strip())[0]  # "-t, --to FORM"
            options.update(re.findall(r"(?<![\w-])(--?[A-Za-z][-A-Za-z]*)", head))
    return options


def manual_options(text):
    options = set()
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(".TP") and i + 1 < len(lines):
            tag = lines[i + 1].replace("\\-", "-")
            if re.match(r"^\.B[IR]?\s+-", tag):
                options.update(re.findall(r"(?<![\w-])(--?[A-Za-z][-A-Za-z]*)", tag))
    return options


def main():
    sprintcat, manual_path = sys.argv[1:3]
    usage = subprocess.run([sprintcat, "--help"], capture_output=True, text=True, check=True).stdout
    forms = subprocess.run([sprintcat, "--list-forms"], capture_output=True, text=True, check=True).stdout.split()
    manual = open(manual_path, encoding="utf-8").read()
    in_help, in_manual = help_options(usage), manual_options(manual)
    problems = []
    if not in_help or not in_manual:
        problems.append(f"found no options: {len(in_help)} in --help, {len(in_manual)} in the manual")
    for option in sorted(in_help - in_manual):
        problems.append(f"--help names {option}, the manual page does not")
    for option in sorted(in_manual - in_help):
        problems.append(f"the manual page names {option}, --help does not")
    plain_manual = re.sub(r"\\f[BIRP]|\\-", lambda m: "-" if m.group() == "\\-" else "", manual)
    for form in forms:
        if not re.search(rf"\b{re.escape(form)}\b", usage):
            problems.append(f"--help does not name the form {form}")
        if not re.search(rf"^\.B[IR]?\s+{re.escape(form)}\b", plain_manual, re.M):
            problems.append(f"the manual page does not describe the form {form} (a .B {form} line)")
    for problem in problems:
        print("FAILED: " + problem)
    if problems:
        return 1
    print(f"--help and the manual page agree: {len(in_help)} options, {len(forms)} forms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
