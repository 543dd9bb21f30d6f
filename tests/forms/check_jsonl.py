#!/usr/bin/env python3
# check_jsonl.py -- every sample's JSON Lines, read straight, resumed, with format lines shown and
# in another code page: each line valid against docs/sprintcat-jsonl.schema.json, the document
# first and the end last, the paragraphs numbered in order, the end's counts those of the lines,
# the runs' text the text form's words, the bytes above 127 those of the text.
#   check_jsonl.py SPRINTCAT EXAMPLES_DIR SCHEMA
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import SKIP, Checks, first_difference, words  # noqa: E402

READINGS = [[], ["--resume"], ["--show-format-lines"], ["--encoding", "CP850"]]
ITEM_TEXT = {"tab": "\t", "pageBreak": "\f"}


def validator(schema_path):
    try:
        import jsonschema
    except ImportError:
        if os.environ.get("CI") == "true":
            print("FAILED: Python's jsonschema is missing (Debian package python3-jsonschema), and CI needs this test")
            sys.exit(1)
        print("skipped: Python's jsonschema is missing (Debian package python3-jsonschema)")
        sys.exit(SKIP)
    with open(schema_path) as f:
        schema = json.load(f)
    cls = jsonschema.validators.validator_for(schema)
    cls.check_schema(schema)
    return cls(schema)


def check(checks, check_schema, program, sample, options):
    where = f"{os.path.basename(sample)} {' '.join(options)}".strip()
    run = lambda *args: subprocess.run([program, *args, sample], capture_output=True, check=True).stdout.decode("utf-8")  # noqa: E731
    lines = run("--to", "jsonl", *options).splitlines()
    objects = [json.loads(line) for line in lines]
    for n, o in enumerate(objects):
        for error in check_schema.iter_errors(o):
            checks.expect(False, f"{where}: line {n + 1}: {error.message} at {list(error.absolute_path)}")
    checks.expect(objects[0].get("type") == "document" and objects[-1].get("type") == "end",
                  f"{where}: the document is not first or the end not last")
    head, end, paragraphs = objects[0], objects[-1], objects[1:-1]
    checks.expect(head.get("name") == os.path.basename(sample), f"{where}: the name is {head.get('name')!r}")
    checks.expect(head.get("codePage") == (options[1] if options[:1] == ["--encoding"] else "CP437"),
                  f"{where}: the code page is {head.get('codePage')!r}")
    index = -1
    for p in paragraphs:
        want = index if p.get("continuesPrevious") else index + 1
        checks.expect(p.get("type") == "paragraph" and p.get("index") == want, f"{where}: paragraph {p.get('index')} after {index}")
        index = p.get("index", index)
    checks.expect(end.get("paragraphs") == index + 1, f"{where}: the end counts {end.get('paragraphs')} paragraphs, the lines {index + 1}")
    breaks = sum(1 for p in paragraphs for i in p["items"] if i["type"] == "pageBreak")
    checks.expect(end.get("pageBreaks") == breaks, f"{where}: the end counts {end.get('pageBreaks')} page breaks, the lines {breaks}")
    text = "\n".join("".join(i.get("text", ITEM_TEXT.get(i["type"], "")) for i in p["items"]) for p in paragraphs)
    seen, wanted = words(text), words(run("--to", "text", *options))
    checks.expect(seen == wanted, f"{where}: the runs' words differ from the text form's: {first_difference(seen, wanted)}")
    if not options:
        with open(sample, "rb") as f:
            data = f.read()
        # Bytes above 127 that the text holds: in a sample, every such byte is text.
        high = sorted({b for b in data if b >= 128})
        checks.expect(end.get("bytesAbove127") == high, f"{where}: bytes above 127 {end.get('bytesAbove127')}, the file has {high}")


def main():
    program, examples, schema = sys.argv[1:]
    check_schema = validator(schema)
    checks = Checks()
    samples = sorted(os.path.join(examples, f) for f in os.listdir(examples) if f.endswith(".spr"))
    for sample in samples:
        for options in READINGS:
            check(checks, check_schema, program, sample, options)
    checks.finish(f"JSON Lines against the schema, {len(samples)} samples, {len(READINGS)} readings each")


if __name__ == "__main__":
    main()
