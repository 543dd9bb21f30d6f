#!/usr/bin/env python3
# check_zip.py -- the ZIP packages: the writer's own sample (built with zlib and without) and every
# sample document as ODT and DOCX, each tested by unzip -t and read whole by Python's zipfile;
# ODF's mimetype first, stored, without an extra field, as ODF requires; every XML part well formed;
# equal layouts sharing one named style; no package written to a terminal.
#   check_zip.py SPRINTCAT EXAMPLES_DIR WORK_DIR ZIP_SAMPLE...
import os
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import Checks, need, sprintcat  # noqa: E402

PARTS = {
    "odt": ["mimetype", "META-INF/manifest.xml", "meta.xml", "content.xml", "styles.xml"],
    "docx": ["[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "word/_rels/document.xml.rels",
             "word/settings.xml", "word/document.xml", "word/styles.xml"],
}
LINES = "".join(f"line {n}\n" for n in range(50000)).encode()


def unzip_test(checks, unzip, path):
    result = subprocess.run([unzip, "-tq", path], capture_output=True, text=True)
    checks.expect(result.returncode == 0 and "No errors detected" in result.stdout,
                  f"unzip -t {path}: {result.stdout.strip()} {result.stderr.strip()}")


def check_writer(checks, unzip, program, work):
    name = os.path.basename(program)
    path = os.path.join(work, name + ".zip")
    with open(path, "wb") as f:
        crc = subprocess.run([program], stdout=f, stderr=subprocess.PIPE, check=True, text=True).stderr.strip()
    checks.expect(crc == "cbf43926", f"{name}: CRC-32 of '123456789' is {crc}, not cbf43926")
    unzip_test(checks, unzip, path)
    with zipfile.ZipFile(path) as z:
        checks.expect(z.testzip() is None, f"{name}: zipfile finds a bad entry")
        names = [i.filename for i in z.infolist()]
        checks.expect(names == ["first.txt", "empty.txt", "dir/best.txt", "dir/stored.txt"], f"{name}: entries {names}")
        contents = {"first.txt": b"stored with its sizes\n", "empty.txt": b"", "dir/best.txt": LINES, "dir/stored.txt": LINES}
        for entry, want in contents.items():
            checks.expect(z.read(entry) == want, f"{name}: {entry} does not read back as written")
        checks.expect(z.getinfo("dir/stored.txt").compress_type == zipfile.ZIP_STORED, f"{name}: dir/stored.txt is not stored")
        best = z.getinfo("dir/best.txt").compress_type
        want = zipfile.ZIP_STORED if name.endswith("_stored") else zipfile.ZIP_DEFLATED
        checks.expect(best == want, f"{name}: dir/best.txt has method {best}, expected {want}")


def check_package(checks, unzip, path, form):
    unzip_test(checks, unzip, path)
    with zipfile.ZipFile(path) as z:
        checks.expect(z.testzip() is None, f"{path}: zipfile finds a bad entry")
        infos = z.infolist()
        names = [i.filename for i in infos]
        checks.expect(sorted(names) == sorted(PARTS[form]), f"{path}: entries {names}")
        for info in infos:
            if info.filename.endswith(".xml") or info.filename.endswith(".rels"):
                try:
                    ET.fromstring(z.read(info))
                except ET.ParseError as e:
                    checks.expect(False, f"{path}: {info.filename} is not well-formed XML: {e}")
        if form == "odt":
            first = infos[0]
            checks.expect(first.filename == "mimetype" and first.compress_type == zipfile.ZIP_STORED
                          and first.header_offset == 0 and first.extra == b"", f"{path}: mimetype is not first, stored, bare")
            with open(path, "rb") as f:
                head = f.read(30 + 8 + 39)
            checks.expect(head[30:] == b"mimetypeapplication/vnd.oasis.opendocument.text",
                          f"{path}: the package does not start with its media type at byte 38")


def check_terminal_refused(checks, program, sample):
    """A package is never written to a terminal: sprintcat refuses, with one line, before any byte."""
    import pty
    leader, follower = pty.openpty()
    try:
        result = subprocess.run([program, "--to", "odt", sample], stdout=follower, stderr=subprocess.PIPE, text=True)
        os.set_blocking(leader, False)
        try:
            written = os.read(leader, 4096)
        except BlockingIOError:
            written = b""
    finally:
        os.close(leader)
        os.close(follower)
    checks.expect(result.returncode == 2 and result.stderr.startswith("sprintcat: the odt form is binary and is not written to a terminal")
                  and result.stderr.count("\n") == 1 and written == b"",
                  f"sprintcat --to odt onto a terminal: exit {result.returncode}, {result.stderr!r}, {len(written)} bytes written")


def check_shared_styles(checks, program, work):
    """300 paragraphs in two layouts, the first again after the second: two paragraph styles."""
    first = b"\x0bI2,L5,R60\r\n" + b"Some words here.\r\n" * 100
    second = b"\x0bI4,L10,R55\r\n" + b"Other words.\r\n" * 100
    document = os.path.join(work, "two-layouts.spr")
    with open(document, "wb") as f:
        f.write(first + second + first)
    for form, part, pattern in (("odt", "styles.xml", rb'style:family="paragraph" style:parent-style-name="Standard"'),
                                ("docx", "word/styles.xml", rb'w:styleId="Layout')):
        path = os.path.join(work, f"two-layouts.{form}")
        sprintcat(program, form, document, path)
        with zipfile.ZipFile(path) as z:
            count = z.read(part).count(pattern)
        checks.expect(count == 2, f"{form}: {count} paragraph styles for two layouts, not 2")


def main():
    program, examples, work, *writers = sys.argv[1:]
    unzip = need("unzip", "unzip")
    os.makedirs(work, exist_ok=True)
    checks = Checks()
    for writer in writers:
        check_writer(checks, unzip, writer, work)
    samples = sorted(f[:-4] for f in os.listdir(examples) if f.endswith(".spr"))
    check_terminal_refused(checks, program, os.path.join(examples, "sample.spr"))
    check_shared_styles(checks, program, work)
    for form in PARTS:
        for name in samples:
            path = os.path.join(work, f"{name}.{form}")
            sprintcat(program, form, os.path.join(examples, name + ".spr"), path)
            check_package(checks, unzip, path, form)
    checks.finish(f"ZIP packages: the writer built {len(writers)} ways, {len(samples)} samples as ODT and DOCX")


if __name__ == "__main__":
    main()
