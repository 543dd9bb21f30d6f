#!/usr/bin/env python3
# check_markdown.py -- every sample's Markdown read by a real CommonMark reader (pandoc -f
# commonmark_x) to HTML: its words are the text form's; the attributes are elements (strong, em,
# u, sup, sub, mark, u.double); centred and right-aligned paragraphs stand in their div, others
# in none; table rows are rows of one table, with the aligned columns right-aligned, or lines of
# one preformatted block; a page break is an hr before the text that begins the page; line art is
# the text form's lines in one preformatted block; empty paragraphs stay between paragraphs; and the
# reader's typographic rules (smart punctuation, emoji, fancy lists) change no character.
# The documents of cases.py are checked beside the samples.
#   check_markdown.py SPRINTCAT EXAMPLES_DIR
import os
import subprocess
import sys
import tempfile
from html.parser import HTMLParser

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import Checks, first_difference, need, sprintcat, words  # noqa: E402
from expectations import EXPECTED  # noqa: E402
from cases import CASES, MARKDOWN_CASES, write_cases  # noqa: E402

ATTRIBUTE_OF = {"strong": "bold", "b": "bold", "em": "italic", "i": "italic", "sup": "superscript",
                "sub": "subscript", "mark": "highlight"}
BLOCKS = {"p", "td", "th", "div", "pre", "li", "body"}


class Element:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent, self.children = tag, dict(attrs), parent, []

    def text(self):
        return "".join(c if isinstance(c, str) else c.text() for c in self.children)

    def iter(self):
        yield self
        for c in self.children:
            if isinstance(c, Element):
                yield from c.iter()

    def ancestors(self):
        e = self.parent
        while e is not None:
            yield e
            e = e.parent


class Tree(HTMLParser):
    VOID = {"br", "hr", "img", "meta", "link", "input", "col"}

    def __init__(self, html):
        super().__init__(convert_charrefs=True)
        self.root = self.at = Element("body", [], None)
        self.feed(html)

    def handle_starttag(self, tag, attrs):
        e = Element(tag, attrs, self.at)
        self.at.children.append(e)
        if tag not in self.VOID:
            self.at = e

    def handle_endtag(self, tag):
        e = self.at
        while e is not None and e.tag != tag:
            e = e.parent
        if e is not None and e.parent is not None:
            self.at = e.parent

    def handle_data(self, data):
        self.at.children.append(data)


def attributes_of(element):
    got = set()
    for e in [element, *element.ancestors()]:
        if e.tag in BLOCKS:
            break
        if e.tag == "u":
            got.add("double underline" if "double" in e.attrs.get("class", "") else "underline")
        elif e.tag in ATTRIBUTE_OF:
            got.add(ATTRIBUTE_OF[e.tag])
    return got


def block_of(element):
    return next((e for e in [element, *element.ancestors()] if e.tag in BLOCKS - {"div", "body"}), element)


def check_sample(checks, name, html, text):
    tree = Tree(html).root
    seen, wanted = words(tree.text()), words(text)
    checks.expect(seen == wanted, f"{name}: pandoc's page reads other words than the text form: {first_difference(seen, wanted)}")
    expected = EXPECTED.get(name, {})
    blocks = [e for e in tree.iter() if e.tag in ("p", "td", "th", "pre")]

    def find(prefix):
        return next((b for b in blocks if b.text().lstrip().startswith(prefix) or (b.tag == "pre" and prefix in b.text())), None)

    for text_wanted, attributes in expected.get("attributes", []):
        candidates = [e for e in tree.iter() if " ".join(e.text().split()) == text_wanted and e.tag not in BLOCKS]
        got = attributes_of(candidates[0]) if candidates else None
        checks.expect(got == attributes, f"{name}: {text_wanted!r} is {sorted(got) if got is not None else 'in no element of its own'}, expected {sorted(attributes)}")
    for prefix, align, *_ in expected.get("paragraphs", []):
        block = find(prefix)
        if block is None:
            checks.expect(False, f"{name}: paragraph {prefix!r} not found")
            continue
        divs = [e.attrs.get("align") for e in block.ancestors() if e.tag == "div"]
        want = {"center": ["center"], "right": ["right"]}.get(align, [])
        checks.expect(divs == want, f"{name}: paragraph {prefix!r} stands in divs aligned {divs}, expected {want}")
    for rows, char, stops in expected.get("columns", []):
        found = [find(prefix) for prefix in rows]
        if None in found:
            checks.expect(False, f"{name}: rows {rows}: {rows[found.index(None)]!r} not found")
            continue
        if all(b.tag == "pre" for b in found):
            checks.expect(len({id(b) for b in found}) == 1, f"{name}: rows {rows} are not in one preformatted block")
            continue
        rows_found = [b.parent for b in found]
        tables = {id(next(a for a in r.ancestors() if a.tag == "table")) for r in rows_found if r.tag == "tr"}
        checks.expect(all(r.tag == "tr" for r in rows_found) and len(tables) == 1, f"{name}: rows {rows} are not rows of one table")
        for row in rows_found:
            cells = [c for c in row.children if isinstance(c, Element) and c.tag in ("td", "th")]
            for cell in cells[1:]:
                if char in cell.text():
                    checks.expect("right" in cell.attrs.get("style", ""), f"{name}: the cell {cell.text()!r} aligned on {char!r} is not right-aligned")
    if "fenced" in expected:
        lines = text.split("\n")
        for first, last in expected["fenced"]:
            start = next((i for i, line in enumerate(lines) if line.startswith(first)), None)
            end = next((i for i, line in enumerate(lines) if line.startswith(last)), None)
            block = find(first)
            if start is None or end is None or block is None:
                checks.expect(False, f"{name}: line art {first!r} to {last!r} not found")
                continue
            got = block.text().rstrip("\n").split("\n")
            checks.expect(block.tag == "pre" and got == lines[start:end + 1],
                          f"{name}: line art in a {block.tag}, its lines {got!r}, expected {lines[start:end + 1]!r}")
    if "empty_paragraphs" in expected:
        order = [e for e in tree.iter() if e.tag in ("p", "pre", "table", "hr")]
        empty = [not e.text().strip() for e in order]
        counted = 0
        for before, after, count in expected["empty_paragraphs"]:
            ends = [find(before), find(after)]
            if None in ends:
                checks.expect(False, f"{name}: paragraph {[before, after][ends.index(None)]!r} not found")
                continue
            i, j = (order.index(e) for e in ends)
            between = order[i + 1:j]
            checks.expect(len(between) == count and all(empty[i + 1:j]),
                          f"{name}: between {before!r} and {after!r} stand {[e.text() for e in between]!r}, "
                          f"expected {count} empty paragraphs")
            counted += count
        checks.expect(sum(empty) == counted, f"{name}: {sum(empty)} empty paragraphs, expected {counted}")
    if "page_break_before" in expected:
        order = list(tree.iter())
        block = find(expected["page_break_before"])
        before = [e for e in order[:order.index(block)] if e.tag in ("hr", "p", "table", "pre")] if block else []
        checks.expect(bool(before) and before[-1].tag == "hr" or (len(before) > 1 and before[-2].tag == "hr" and before[-1].tag == "table"),
                      f"{name}: no thematic break before {expected['page_break_before']!r}")


# Paragraphs that Markdown would read as mark-up if their characters were not escaped: each must
# come back from pandoc as one paragraph with exactly its text.
MARKUP = [
    "# not a heading", "1. not a list", "2) nor this", "- nor this", "+ nor this", "* nor this",
    "> not a quote", "    not code", "```", "~~~", "---", "===", ": not a definition", "::: not a div",
    "`not code`", "*not emphasis*", "**nor this**", "_nor this_", "__nor this__", "[not a link](x)",
    "![not an image](x)", "<b>not HTML</b>", "<!-- not a comment -->", "&amp; not an entity",
    "a | b | c", "~~not struck~~", "$not maths$", "H~2~O and x^2^", "{#not .attributes}", "a\\b\\",
    "<https://not.a.link>", "[^not a footnote]", "trailing spaces   ",
    # What the typographic rules would change: quotes, dashes, dots, emoji names, fancy list markers.
    "a --- b -- c - d ----", "\"double\" and 'single', it's", "and so on... or....", ":smile: and :+1:, 10:30:45",
    "i. roman", "iv) roman", "a) alpha", "z. letter", "(1) paren", "(a) paren", "(ii) paren",
]


def check_markup(checks, program, pandoc):
    document = "".join(line + "\r\n" for line in MARKUP).encode()
    markdown = subprocess.run([program, "--to", "markdown", "-"], input=document, capture_output=True, check=True).stdout
    html = subprocess.run([pandoc, "-f", "commonmark_x", "-t", "html"], input=markdown, capture_output=True, check=True).stdout.decode()
    tree = Tree(html).root
    kids = [c for c in tree.children if isinstance(c, Element)]
    checks.expect(all(k.tag == "p" and not any(isinstance(c, Element) for c in k.children) for k in kids),
                  f"mark-up: pandoc reads elements into the escaped text: {html[:400]!r}")
    got = [" ".join(k.text().split()) for k in kids]
    want = [" ".join(line.split()) for line in MARKUP]
    checks.expect(got == want, f"mark-up: pandoc reads {first_difference(got, want)}")
    plain = subprocess.run([pandoc, "-f", "commonmark_x", "-t", "plain", "--wrap=none"], input=markdown,
                           capture_output=True, check=True).stdout.decode()
    got = [" ".join(p.split()) for p in plain.split("\n\n")]
    checks.expect(got == want, f"mark-up: pandoc's plain text reads {first_difference(got, want)}")


def main():
    program, examples = sys.argv[1:]
    pandoc = need("pandoc", "pandoc")
    checks = Checks()
    check_markup(checks, program, pandoc)
    samples = {f[:-4]: os.path.join(examples, f) for f in os.listdir(examples) if f.endswith(".spr")}
    with tempfile.TemporaryDirectory(prefix="markdown-cases-") as work:
        samples.update(write_cases(work))
        samples.update(write_cases(work, MARKDOWN_CASES))
        for name, sample in sorted(samples.items()):
            markdown = sprintcat(program, "markdown", sample)
            html = subprocess.run([pandoc, "-f", "commonmark_x", "-t", "html"], input=markdown, capture_output=True,
                                  text=True, check=True).stdout
            check_sample(checks, name, html, sprintcat(program, "text", sample))
    checks.finish(f"Markdown through pandoc, {len(samples)} samples and cases")


if __name__ == "__main__":
    main()
