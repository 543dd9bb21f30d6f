#!/usr/bin/env python3
# check_many_layouts.py -- ODT and DOCX of a document with more layouts than the style book keeps
# in memory (its budget lowered through SPRINTFILTER_STYLE_MEMORY): every paragraph's style holds
# the properties it holds when the book keeps them all, and LibreOffice opens the package and
# reads the text form's words.
#   check_many_layouts.py SPRINTCAT WORK_DIR
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
from check_libreoffice import convert  # noqa: E402
from common import Checks, first_difference, need, sprintcat, words  # noqa: E402
from write_layouts import layouts  # noqa: E402

SIZE = 60_000          # about a thousand paragraphs, most of a layout of their own
LOWERED = 40_000       # bytes of styles in memory: a few dozen, the rest spilled
ODT_NS = {"text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
          "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
          "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0"}
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"

# Each form: its body's part, its styles' part, and how to find the paragraphs' style names and
# each style by name, whose properties are its children as bytes.
FORMS = {
    "odt": ("content.xml", "styles.xml",
            lambda body: [p.get(f"{{{ODT_NS['text']}}}style-name") for p in body.iter(f"{{{ODT_NS['text']}}}p")],
            lambda styles: {s.get(f"{{{ODT_NS['style']}}}name"): s for s in styles.iter(f"{{{ODT_NS['style']}}}style")}),
    "docx": ("word/document.xml", "word/styles.xml",
             lambda body: [p.find(f"{W}pPr/{W}pStyle").get(f"{W}val") for p in body.iter(f"{W}p")],
             lambda styles: {s.get(f"{W}styleId"): s.find(f"{W}pPr") for s in styles.iter(f"{W}style")}),
}


def paragraph_properties(path, form):
    """Each paragraph's style properties, in order, and the number of styles."""
    body_part, styles_part, style_names, styles_by_name = FORMS[form]
    with zipfile.ZipFile(path) as z:
        body, styles = ET.fromstring(z.read(body_part)), ET.fromstring(z.read(styles_part))
    named = styles_by_name(styles)
    properties = [b"".join(ET.tostring(child) for child in named[name]) for name in style_names(body)]
    return properties, len(named)


def main():
    program, work = sys.argv[1:3]
    soffice = need("soffice", "libreoffice-writer-nogui")
    os.makedirs(work, exist_ok=True)
    source = os.path.join(work, "layouts.spr")
    with open(source, "wb") as f:
        f.write(layouts(SIZE, seed=31, again=0.3, numbered=True))
    checks = Checks()
    spilled = []
    for form in FORMS:
        kept, lowered = os.path.join(work, f"kept-{form}.{form}"), os.path.join(work, f"spilled-{form}.{form}")
        sprintcat(program, form, source, kept)
        env = dict(os.environ, SPRINTFILTER_STYLE_MEMORY=str(LOWERED))
        subprocess.run([program, "--to", form, source, "-o", lowered], check=True, env=env)
        kept_properties, kept_styles = paragraph_properties(kept, form)
        lowered_properties, lowered_styles = paragraph_properties(lowered, form)
        checks.expect(lowered_styles > kept_styles, f"{form}: {lowered_styles} styles with the budget lowered, "
                      f"{kept_styles} without: the budget was never passed")
        checks.expect(len(kept_properties) > 900, f"{form}: only {len(kept_properties)} paragraphs")
        differ = [i for i, (a, b) in enumerate(zip(kept_properties, lowered_properties)) if a != b]
        checks.expect(len(kept_properties) == len(lowered_properties) and not differ,
                      f"{form}: paragraph {differ[:1]} has other properties with the styles spilled")
        spilled.append(lowered)
    converted = os.path.join(work, "libreoffice")
    profile = tempfile.mkdtemp(prefix="sprintcat-libreoffice-")
    try:
        convert(soffice, profile, "txt:Text (encoded):UTF8", converted, spilled)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    wanted = words(sprintcat(program, "text", source))
    for path in spilled:
        txt = os.path.join(converted, os.path.splitext(os.path.basename(path))[0] + ".txt")
        if not os.path.exists(txt):
            checks.expect(False, f"{path}: LibreOffice did not open it")
            continue
        with open(txt, encoding="utf-8-sig") as f:
            seen = words(f.read())
        checks.expect(seen == wanted, f"{path}: LibreOffice's text differs from the text form's: {first_difference(seen, wanted)}")
    checks.finish("ODT and DOCX with their styles spilled")


if __name__ == "__main__":
    main()
