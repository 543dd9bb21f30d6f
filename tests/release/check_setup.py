#!/usr/bin/env python3
"""check_setup.py -- what people and the forge are told to run is there to run: the forge's
workflow (.github/workflows/ci.yml, read line by line: its jobs, their containers and every command
they run), the README's two set-up commands and .ci/run; and every Debian package that a stage's
skip message names is one that tests/install-deps.sh installs.

    check_setup.py SOURCE_DIR
"""
import re
import shlex
import subprocess
import sys
from pathlib import Path

TOP = Path(sys.argv[1]).resolve()
WORKFLOW = TOP / ".github" / "workflows" / "ci.yml"
INTERPRETERS = {"bash", "sh", "python3"}
# Debian 12's unversioned metapackage, which names the versioned package the list installs.
SAME_PACKAGE = {"libclang-rt-dev": "libclang-rt-14-dev"}
PROBLEMS = []


def problem(text):
    PROBLEMS.append(text)


def check_command(where, command):
    """Each simple command of a shell line: one that starts with a path runs a file of the tree (or
    of a build folder that the line's `cmake -B` makes), and a script given to an interpreter is a
    file of the tree."""
    made = tuple(folder.rstrip("/") + "/" for folder in re.findall(r"-B\s*(\S+)", command))
    for simple in re.split(r"&&|\|\||[;|]", command):
        try:
            words = shlex.split(simple)
        except ValueError:
            problem(f"{where}: cannot read {simple!r}")
            continue
        while words and re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*=.*", words[0]):
            words.pop(0)  # VAR=value before the command
        if not words:
            continue
        script = None
        if words[0] in INTERPRETERS and len(words) > 1 and not words[1].startswith("-"):
            script = words[1]
        elif "/" in words[0] and not words[0].startswith(("/", "$")):
            script = words[0]
        if script is not None and not script.startswith(made) and not (TOP / script).is_file():
            problem(f"{where}: runs {script}, which is not in the tree")


def workflow_jobs():
    """The workflow's jobs, line by line: {name: {"container": str, "runs": [command], "uses": [action],
    "if": str, "paths": [str]}}, with a block `run: |` read whole. The file is kept to what this reads."""
    jobs, job, block, block_indent, in_jobs = {}, None, None, 0, False
    for number, line in enumerate(WORKFLOW.read_text().splitlines(), 1):
        indent = len(line) - len(line.lstrip())
        text = line.strip()
        if block is not None:
            if text and indent <= block_indent:
                block = None
            else:
                if text and not text.startswith("#"):
                    job["runs"].append((number, text))
                continue
        if not text or text.startswith("#"):
            continue
        if indent == 2 and text.endswith(":") and in_jobs:
            job = jobs.setdefault(text[:-1], {"container": None, "runs": [], "uses": [], "if": "", "paths": []})
            continue
        if indent == 0:
            in_jobs = text == "jobs:"
            job = None
            continue
        if job is None:
            continue
        key, _, value = text.lstrip("- ").partition(":")
        value = value.strip()
        if key == "run":
            if value in ("|", ">"):
                block, block_indent = [], indent
            else:
                job["runs"].append((number, value))
        elif key == "uses":
            job["uses"].append((number, value))
        elif key == "container" and value:
            job["container"] = value
        elif key == "if":
            job["if"] = value
        elif key == "path":
            job["paths"].append(value)
    return jobs


def check_workflow():
    if not WORKFLOW.is_file():
        problem(f"no {WORKFLOW}")
        return
    text = WORKFLOW.read_text()
    on = re.search(r"^on:\n((?:[ \t]+.*\n|\n)*)", text, re.M)
    if not on or not re.search(r"^\s+push:", on.group(1), re.M) or not re.search(r"tags:.*v\*", on.group(1)):
        problem("ci.yml: not run on every push and on version tags (v*)")
    jobs = workflow_jobs()
    commands = [c for job in jobs.values() for _, c in job["runs"]]
    if not any(re.search(r"\bbash \.ci/run\b", c) for c in commands):
        problem("ci.yml: no job runs .ci/run")
    releasing = [name for name, job in jobs.items() if any("release/make.sh" in c for _, c in job["runs"])]
    if not releasing:
        problem("ci.yml: no job makes the release (release/make.sh)")
    for name in releasing:
        if "refs/tags/v" not in jobs[name]["if"]:
            problem(f"ci.yml: job {name} releases on pushes that are not version tags")
        if not any("release@" in u for _, u in jobs[name]["uses"]):
            problem(f"ci.yml: job {name} attaches dist/ to no release")
        make = (TOP / "release" / "make.sh").read_text()
        for path in jobs[name]["paths"]:
            if path.split("/")[0] not in ("dist",) and path not in make:
                problem(f"ci.yml: job {name} publishes {path}, which release/make.sh does not make")
    for name, job in jobs.items():
        if job["runs"] and job["container"] != "debian:bookworm":
            problem(f"ci.yml: job {name} runs commands outside a debian:bookworm container")
        for number, command in job["runs"]:
            check_command(f"ci.yml:{number}", command)
        for number, action in job["uses"]:
            if action.startswith("./"):
                if not (TOP / action).exists():
                    problem(f"ci.yml:{number}: uses {action}, which is not in the tree")
            elif not re.fullmatch(r"[\w.-]+/[\w.-]+(/[\w./-]+)?@[\w.-]+", action):
                problem(f"ci.yml:{number}: {action!r} names no action at a version (owner/name@ref)")


def listed_packages(set_name):
    listed = subprocess.run(["bash", str(TOP / "tests" / "install-deps.sh"), "--list", set_name],
                            capture_output=True, text=True, check=True)
    return set(listed.stdout.split())


def check_setup_lines():
    readme = (TOP / "README.md").read_text()
    for label, set_name in (("main job", "main"), ("every test", "all")):
        lines = re.findall(rf"^- {label}: `([^`]+)`$", readme, re.M)
        if len(lines) != 1:
            problem(f"README.md: {len(lines)} lines '- {label}: `...`', not one")
            continue
        check_command(f"README.md ({label})", lines[0])
        if f"tests/install-deps.sh {set_name}" not in lines[0]:
            problem(f"README.md ({label}): does not install its packages with tests/install-deps.sh {set_name}")
    ci_run = (TOP / ".ci" / "run").read_text()
    for line in ci_run.splitlines():
        if line.strip() and not line.lstrip().startswith("#"):
            check_command(".ci/run", line)
    if "bash tests/install-deps.sh all" not in ci_run or "bash tests/run-all.sh" not in ci_run:
        problem(".ci/run: does not install with tests/install-deps.sh all and then run tests/run-all.sh")
    main, every = listed_packages("main"), listed_packages("all")
    if not main <= every:
        problem(f"install-deps.sh: all lacks {sorted(main - every)} of main")


def check_named_packages():
    """A skip or a configure message that names Debian packages names ones the list installs."""
    every = listed_packages("all")
    package = re.compile(r"[a-z0-9][a-z0-9.+-]+")
    sources = [p for p in TOP.rglob("*") if p.is_file() and (p.suffix in (".sh", ".py", ".cmake") or p.name == "CMakeLists.txt")]
    for path in sources:
        relative = path.relative_to(TOP)
        if relative.parts[0] in ("bench", ".git") or "node_modules" in relative.parts or relative.parts[0].startswith("build"):
            continue
        for named in re.findall(r"\(Debian: ([^)\n]*)\)|\((?:Debian )?package ([^)\n]*)\)", path.read_text(errors="replace")):
            if "$" in named[0] + named[1]:
                continue  # worked out by the script as it runs
            for part in (named[0] or named[1]).split(";"):
                for word in re.split(r"[,\s]+", part.rpartition(":")[2].strip()):
                    if package.fullmatch(word) and SAME_PACKAGE.get(word, word) not in every:
                        problem(f"{relative}: names the package {word}, which tests/install-deps.sh all does not install")


check_workflow()
check_setup_lines()
check_named_packages()
for text in PROBLEMS:
    print("check_setup: " + text, file=sys.stderr)
sys.exit(1 if PROBLEMS else 0)
