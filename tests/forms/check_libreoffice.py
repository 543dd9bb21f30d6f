#!/usr/bin/env python3
# check_libreoffice.py -- every sample in a word-processor form (RTF, ODT or DOCX) opened by
# LibreOffice (headless, a profile of its own): converted to ODT, its paragraphs must carry the
# format lines' alignment, indents, line height and tab stops (decimal tabs on a full stop; on
# another character a right tab that puts the character on its stop), its runs the attributes, its
# page breaks a break before; converted to UTF-8 text, it must read the text form's words; printed
# to PDF, its pages must be the text form's, and the lines asked for must hold the text form's
# words on its columns (within one). The form's own parts must be well-formed XML, and a DOCX
# stop must lie where Word takes one.
#   check_libreoffice.py SPRINTCAT EXAMPLES_DIR WORK_DIR [FORM]     (FORM: rtf, the default, odt, docx)
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile
from collections import defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cases import write_cases  # noqa: E402
from common import Checks, first_difference, need, sprintcat, words  # noqa: E402
from expectations import EXPECTED  # noqa: E402

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "config": "urn:oasis:names:tc:opendocument:xmlns:config:1.0",
}
ALIGN = {"left": {"start", "left"}, "right": {"end", "right"}, "center": {"center"}, "justify": {"justify"}}
UNIT_TWIPS = {"in": 1440, "cm": 1440 / 2.54, "mm": 144 / 2.54, "pt": 20, "pc": 240}
PAGE_MARGIN_PT, COLUMN_PT = 72, 7.2  # the page's left margin, and Courier New's advance at 12 points
WORD_LAST_STOP_TWIPS = 31680  # the furthest a tab stop may stand in Word


def q(name):
    prefix, local = name.split(":")
    return f"{{{NS[prefix]}}}{local}"


def twips(length):
    m = re.fullmatch(r"(-?[0-9.]+)(in|cm|mm|pt|pc)", length or "0in")
    return float(m.group(1)) * UNIT_TWIPS[m.group(2)]


def convert(soffice, profile, target, outdir, files):
    env = dict(os.environ, LC_ALL="C.UTF-8")  # the decimal sign of decimal tabs is the locale's
    subprocess.run([soffice, "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
                    "--convert-to", target, "--outdir", outdir, *files],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, timeout=300)


class Document:
    """The paragraphs of an ODT file with their resolved styles."""

    def __init__(self, path):
        with zipfile.ZipFile(path) as z:
            content = ET.fromstring(z.read("content.xml"))
            styles = ET.fromstring(z.read("styles.xml"))
            settings = ET.fromstring(z.read("settings.xml")) if "settings.xml" in z.namelist() else None
        self.styles = {}
        for root in (styles, content):
            for s in root.iter(q("style:style")):
                self.styles[(s.get(q("style:family")), s.get(q("style:name")))] = s
        self.paragraphs = list(content.find(q("office:body")).iter(q("text:p")))
        # Tab positions count from the paragraph's indent unless the settings say otherwise.
        self.tabs_from_indent = True
        for item in settings.iter(q("config:config-item")) if settings is not None else ():
            if item.get(q("config:name")) == "TabsRelativeToIndent":
                self.tabs_from_indent = item.text == "true"

    def chain(self, family, name):
        while name and (family, name) in self.styles:
            s = self.styles[(family, name)]
            yield s
            name = s.get(q("style:parent-style-name"))

    def property(self, family, name, element, attribute):
        for s in self.chain(family, name):
            e = s.find(q(element))
            if e is not None and e.get(q(attribute)) is not None:
                return e.get(q(attribute))
        return None

    def tab_stops(self, name):
        """(position from the page margin in twips, type, character) of each stop."""
        origin = twips(self.property("paragraph", name, "style:paragraph-properties", "fo:margin-left")) if self.tabs_from_indent else 0
        for s in self.chain("paragraph", name):
            stops = s.find(q("style:paragraph-properties") + "/" + q("style:tab-stops"))
            if stops is not None:
                return [(origin + twips(t.get(q("style:position"))), t.get(q("style:type"), "left"), t.get(q("style:char")))
                        for t in stops]
        return []

    @staticmethod
    def text(element):
        parts = [element.text or ""]
        for child in element:
            if child.tag == q("text:tab"):
                parts.append("\t")
            elif child.tag == q("text:s"):
                parts.append(" " * int(child.get(q("text:c"), "1")))
            elif child.tag == q("text:line-break"):
                parts.append("\n")
            else:
                parts.append(Document.text(child))
            parts.append(child.tail or "")
        return "".join(parts)

    def find(self, prefix):
        return next((p for p in self.paragraphs if self.text(p).startswith(prefix)), None)

    def attributes(self, text):
        """The attributes on the first run (span, or whole paragraph) that holds exactly text."""
        for p in self.paragraphs:
            runs = [(s, s.get(q("text:style-name"))) for s in p.iter(q("text:span")) if self.text(s) == text]
            if not runs and self.text(p) == text:
                runs = [(p, None)]
            for element, span_style in runs:
                def prop(attribute):
                    value = self.property("text", span_style, "style:text-properties", attribute) if span_style else None
                    if value is None:
                        value = self.property("paragraph", p.get(q("text:style-name")), "style:text-properties", attribute)
                    return value
                got = set()
                if prop("fo:font-weight") == "bold":
                    got.add("bold")
                if prop("fo:font-style") == "italic":
                    got.add("italic")
                if prop("style:text-underline-style") not in (None, "none"):
                    got.add("double underline" if prop("style:text-underline-type") == "double" else "underline")
                if prop("fo:background-color") not in (None, "transparent"):
                    got.add("highlight")
                position = prop("style:text-position") or ""
                if position.startswith("super") or re.match(r"[1-9]", position):
                    got.add("superscript")
                if position.startswith("sub") or position.startswith("-"):
                    got.add("subscript")
                return got
        return None


def pdf_pages(path):
    """The printed pages, each a list of lines from the top, each a list of (column, word)."""
    out = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, check=True).stdout
    root = ET.fromstring(re.sub(rb"<!DOCTYPE[^>]*>", b"", out))
    pages = []
    for page in root.iter("{http://www.w3.org/1999/xhtml}page"):
        lines = defaultdict(list)
        for w in page.iter("{http://www.w3.org/1999/xhtml}word"):
            column = (float(w.get("xMin")) - PAGE_MARGIN_PT) / COLUMN_PT
            lines[round(float(w.get("yMin")))].append((column, w.text or ""))
        pages.append([sorted(words) for _, words in sorted(lines.items())])
    return pages


def text_lines(text):
    """The text form's lines with words, each a list of (column, word), page by page."""
    pages = []
    for page in text.rstrip("\n").split("\f"):
        pages.append([[(m.start(), m.group()) for m in re.finditer(r"\S+", line)] for line in page.split("\n") if line.strip()])
    return pages


def check_print(checks, name, pdf, text, expected):
    printed, wanted = pdf_pages(pdf), text_lines(text)
    if expected.get("pages"):
        checks.expect(len(printed) == len(wanted), f"{name}: {len(printed)} printed pages, the text form has {len(wanted)}")
    prefixes = expected.get("rows")
    if prefixes is None:
        return
    lines = [line for page in printed for line in page]
    for line in (line for page in wanted for line in page):
        words = [w for _, w in line]
        if prefixes is not True and not any(" ".join(words).startswith(p) for p in prefixes):
            continue
        match = next((got for got in lines if [w for _, w in got] == words), None)
        if match is None:
            near = next((got for got in lines if got and got[0][1] == words[0]), None)
            checks.expect(False, f"{name}: no printed line reads {' '.join(words)!r}; the line with its first word: "
                                 f"{[w for _, w in near] if near else 'none'}")
            continue
        lines.remove(match)
        for (column, word), (got, _) in zip(line, match):
            checks.expect(abs(got - column) <= 1, f"{name}: {word!r} printed at column {got:.1f}, the text form's {column}")


def check_parts(checks, name, path, form):
    """The form's own XML parts well formed (no character XML forbids); DOCX stops where Word takes them."""
    if form == "rtf":
        return
    with zipfile.ZipFile(path) as z:
        for part in z.namelist():
            if not part.endswith(".xml"):
                continue
            try:
                root = ET.fromstring(z.read(part))
            except ET.ParseError as e:
                checks.expect(False, f"{name}: {part} is not well-formed XML: {e}")
                continue
            if form == "odt":
                chars = [t.get(q("style:char")) for t in root.iter(q("style:tab-stop")) if t.get(q("style:char")) is not None]
                odd = [c for c in chars if not c.isprintable() or "\ufffd" in c]
                checks.expect(not odd, f"{name}: {part} has stops aligned on {odd[:5]}")
            if form == "docx":
                w = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
                far = [t.get(w + "pos") for t in root.iter(w + "tab") if int(t.get(w + "pos") or 0) > WORD_LAST_STOP_TWIPS]
                checks.expect(not far, f"{name}: {part} has stops past {WORD_LAST_STOP_TWIPS} twips: {far[:5]}")


def check_sample(checks, name, odt, txt, text):
    with open(txt, encoding="utf-8-sig") as f:
        seen, wanted = words(f.read()), words(text)
    checks.expect(seen == wanted, f"{name}: LibreOffice's text differs from the text form's: {first_difference(seen, wanted)}")
    doc = Document(odt)
    expected = EXPECTED.get(name, {})
    for prefix, align, left, margin, first, height in expected.get("paragraphs", []):
        p = doc.find(prefix)
        where = f"{name}: paragraph {prefix!r}"
        if p is None:
            checks.expect(False, f"{where}: not found")
            continue
        style = p.get(q("text:style-name"))
        props = lambda a: doc.property("paragraph", style, "style:paragraph-properties", a)  # noqa: E731
        got_align = props("fo:text-align") or "start"
        checks.expect(got_align in ALIGN[align], f"{where}: fo:text-align {got_align}, expected {align}")
        checks.near(twips(props("fo:margin-left")), left * 144, 2, f"{where}: left indent (twips)")
        checks.near(twips(props("fo:margin-right")), (65 - margin) * 144, 2, f"{where}: right indent (twips)")
        checks.near(twips(props("fo:text-indent")), first * 144, 2, f"{where}: first-line indent (twips)")
        checks.near(twips(props("fo:line-height")), height, 2, f"{where}: line height (twips, exact)")
    for rows, char, stops in expected.get("columns", []):
        for prefix in rows:
            p = doc.find(prefix)
            where = f"{name}: row {prefix!r}"
            if p is None:
                checks.expect(False, f"{where}: not found")
                continue
            tabs = doc.tab_stops(p.get(q("text:style-name")))
            runs = [run for run in doc.text(p).split("\t")[1:] if char in run]
            for stop, run in zip(stops, runs):
                if char == ".":
                    want = (stop * 144, "char", char)
                else:  # a right tab where the run ends, with the character on the stop
                    want = (stop * 144 + (len(run) - run.index(char)) * 144, "right", None)
                ok = any(abs(t[0] - want[0]) <= 2 and t[1] == want[1] and (want[2] is None or t[2] == want[2]) for t in tabs)
                checks.expect(ok, f"{where}: no {want[1]} tab stop at {want[0]:.0f} twips for {run!r}; stops are {tabs}")
            checks.expect(len(runs) >= len(stops), f"{where}: {len(runs)} runs hold {char!r}, expected {len(stops)}")
    for text, attributes in expected.get("attributes", []):
        got = doc.attributes(text)
        checks.expect(got == attributes, f"{name}: {text!r} carries {sorted(got) if got is not None else 'nothing (no such run)'}, expected {sorted(attributes)}")
    if "page_break_before" in expected:
        p = doc.find(expected["page_break_before"])
        brk = p is not None and doc.property("paragraph", p.get(q("text:style-name")), "style:paragraph-properties", "fo:break-before")
        checks.expect(brk == "page", f"{name}: no page break before {expected['page_break_before']!r}")


def main():
    program, examples, work = sys.argv[1:4]
    form = sys.argv[4] if len(sys.argv) > 4 else "rtf"
    soffice = need("soffice", "libreoffice-writer-nogui")
    converted = os.path.join(work, "libreoffice")  # never the sources' directory: ODT goes to ODT
    os.makedirs(converted, exist_ok=True)
    samples = {f[:-4]: os.path.join(examples, f) for f in sorted(os.listdir(examples)) if f.endswith(".spr")}
    samples.update(write_cases(work))
    sources, texts = [], {}
    need("pdftotext", "poppler-utils")
    for name, sample in samples.items():
        sources.append(os.path.join(work, name + "." + form))
        sprintcat(program, form, sample, sources[-1])
        texts[name] = sprintcat(program, "text", sample)
    profile = tempfile.mkdtemp(prefix="sprintcat-libreoffice-")
    try:
        # One start of LibreOffice per target for all the samples: each start costs seconds.
        convert(soffice, profile, "odt", converted, sources)
        convert(soffice, profile, "txt:Text (encoded):UTF8", converted, sources)
        convert(soffice, profile, "pdf", converted, sources)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    checks = Checks()
    for name, source in zip(samples, sources):
        check_sample(checks, name, os.path.join(converted, name + ".odt"), os.path.join(converted, name + ".txt"), texts[name])
        check_print(checks, name, os.path.join(converted, name + ".pdf"), texts[name], EXPECTED.get(name, {}))
        check_parts(checks, name, source, form)
    checks.finish(f"{form.upper()} in LibreOffice, {len(samples)} samples and cases")


if __name__ == "__main__":
    main()
