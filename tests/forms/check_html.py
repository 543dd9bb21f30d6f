#!/usr/bin/env python3
# check_html.py -- every sample's HTML form opened in headless Chromium and read as a reader sees
# it: the words of the text form, the paragraphs' computed alignment, indents and line height,
# aligned columns whose characters stand at one x, the attributes' computed styles, print page
# breaks (and the pages it prints on), and nothing loaded from outside the page.
#   check_html.py SPRINTCAT EXAMPLES_DIR WORK_DIR [--screenshot SAMPLE PNG]
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Chromium  # noqa: E402
from cases import write_cases  # noqa: E402
from common import SCRIPT_CHARACTERS, Checks, first_difference, need, sprintcat, words  # noqa: E402
from expectations import EXPECTED  # noqa: E402

SCREEN_LEADING = 1.2  # the screen opens the document's line height this much; print keeps it

MEASURE = r"""
(() => {
  const E = %s;
  const page = document.querySelector('.page');
  const probe = document.createElement('span');
  probe.style.cssText = 'display:inline-block;width:100ch';
  page.appendChild(probe);
  const ch = probe.getBoundingClientRect().width / 100;
  probe.remove();
  const origin = page.getBoundingClientRect().left + parseFloat(getComputedStyle(page).paddingLeft);
  const ps = [...page.querySelectorAll('p')];
  const find = prefix => ps.find(p => p.innerText.startsWith(prefix));
  const textNodes = root => {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    const nodes = [];
    while (walker.nextNode()) nodes.push(walker.currentNode);
    return nodes;
  };
  const out = {ch, text: document.body.innerText, paragraphs: [], columns: [], attributes: [], pageBreak: null,
               outside: document.querySelectorAll('script, link, img, iframe, object, embed').length +
                        performance.getEntriesByType('resource').length};
  for (const [prefix] of E.paragraphs || []) {
    const p = find(prefix);
    if (!p) { out.paragraphs.push(null); continue; }
    const s = getComputedStyle(p);
    out.paragraphs.push({align: s.textAlign, marginLeft: parseFloat(s.marginLeft), marginRight: parseFloat(s.marginRight),
                         textIndent: parseFloat(s.textIndent), lineHeight: parseFloat(s.lineHeight)});
  }
  for (const [rows, char] of E.columns || []) {
    out.columns.push(rows.map(prefix => {
      const p = find(prefix);
      if (!p) return null;
      const xs = [];
      for (const node of textNodes(p)) {
        for (let i = node.data.indexOf(char); i >= 0; i = node.data.indexOf(char, i + 1)) {
          const range = document.createRange();
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          xs.push(range.getBoundingClientRect().left - origin);
        }
      }
      return xs;
    }));
  }
  // A run's text node, or the first of the element that holds the run whole (a run of prose with
  // a line drawn along it keeps its single spaces in .gap elements of their own).
  const runNode = text => textNodes(page).find(n => n.data === text) || (() => {
    const e = [...page.querySelectorAll('p *')].find(e => e.textContent === text && !e.classList.contains('gap'));
    return e && textNodes(e)[0];
  })();
  for (const [text] of E.attributes || []) {
    const node = runNode(text);
    if (!node) { out.attributes.push(null); continue; }
    const got = [];
    const own = getComputedStyle(node.parentElement);
    if (parseInt(own.fontWeight) >= 700) got.push('bold');
    if (own.fontStyle === 'italic') got.push('italic');
    for (let e = node.parentElement; e && e.tagName !== 'P'; e = e.parentElement) {
      const s = getComputedStyle(e);
      if (s.textDecorationLine.includes('underline'))
        got.push(s.textDecorationStyle === 'double' ? 'double underline' : 'underline');
      if (e.tagName === 'MARK' && s.backgroundColor !== 'rgba(0, 0, 0, 0)') got.push('highlight');
      if (s.verticalAlign === 'super') got.push('superscript');
      if (s.verticalAlign === 'sub') got.push('subscript');
    }
    out.attributes.push(got);
  }
  if (E.page_break_before) {
    const p = find(E.page_break_before);
    const before = p && p.previousElementSibling;
    out.pageBreak = before ? {tag: before.tagName, breakAfter: getComputedStyle(before).breakAfter} : null;
  }
  // Where lines break: the paragraph is set narrower, and the characters' lines compared.
  const top = (node, i) => {
    const range = document.createRange();
    range.setStart(node, i);
    range.setEnd(node, i + 1);
    return range.getBoundingClientRect().top;
  };
  const locate = text => {
    for (const node of textNodes(page)) {
      const i = node.data.indexOf(text);
      if (i >= 0) return [node, i];
    }
    return [null, -1];
  };
  const narrowed = (node, width, measure) => {
    const p = node.parentElement.closest('p');
    const saved = p.style.cssText;
    p.style.width = width + 'ch';
    p.style.marginRight = '0';
    const result = measure();
    p.style.cssText = saved;
    return result;
  };
  if (E.soft_hyphen) {
    const [before, after, width] = E.soft_hyphen;
    const [node, i] = locate(before + '\u00ad' + after);
    out.softHyphen = node && narrowed(node, width, () => ({
      firstLine: top(node, i), wordStart: top(node, i + before.length - 1), wordEnd: top(node, i + before.length + 2)}));  // the second: the first reports the line before
  }
  out.hardSpaces = (E.hard_spaces || []).map(text => {
    const [node, i] = locate(text);
    if (!node) return null;
    const parted = [];
    for (let width = 10; width <= 60; ++width)
      narrowed(node, width, () => { if (top(node, i) !== top(node, i + text.length - 1)) parted.push(width); });
    return parted;
  });
  // The page's lines, in order: a character starts a new line when it stands lower than the
  // line's first by more than half a line; raised and lowered characters, which stand off the
  // line, go with the line they follow. With each line, its words and the column (x over ch
  // from the page's text edge) where each starts, and whether it is justified (its spaces are
  // the browser's own); and every character that stands outside the page's box, on any sample.
  out.lines = [];
  out.lineWords = [];
  out.lineJustified = [];
  out.outsidePage = [];
  const box = page.getBoundingClientRect();
  for (const p of ps) {
    const step = parseFloat(getComputedStyle(p).lineHeight) / 2;
    const justified = getComputedStyle(p).textAlign === 'justify';
    let lineTop = null, line = '', wordsOfLine = [], inWord = false;
    for (const node of textNodes(p)) {
      for (let i = 0; i < node.data.length; ++i) {
        const c = node.data[i];
        const rects = (() => { const r = document.createRange(); r.setStart(node, i); r.setEnd(node, i + 1); return r.getClientRects(); })();
        const blank = /\s/.test(c) || c === '\u00ad';
        if (!blank && rects.length) {
          const r = rects[0];
          if (r.left < box.left - 0.5 || r.right > box.right + 0.5) out.outsidePage.push([c, r.left - origin]);
          if (!node.parentElement.closest('sup, sub')) {
            if (lineTop === null) lineTop = r.top;
            else if (r.top > lineTop + step) {
              out.lines.push(line); out.lineWords.push(wordsOfLine); out.lineJustified.push(justified);
              line = '', wordsOfLine = [], inWord = false, lineTop = r.top;
            }
          }
          if (!inWord) wordsOfLine.push(['', (r.left - origin) / ch]);
          wordsOfLine[wordsOfLine.length - 1][0] += c;
        }
        if (c !== '\u00ad') inWord = !blank;
        line += c;
      }
    }
    out.lines.push(line); out.lineWords.push(wordsOfLine); out.lineJustified.push(false);
  }
  // Where an underline or a mark ends on each of its lines, against its last character there.
  if (E.no_line_into_spaces) {
    out.lineIntoSpaces = [];
    for (const e of page.querySelectorAll('u, mark')) {
      const lineOf = r => Math.round((r.top + r.bottom) / 2);
      const drawn = new Map(), inked = new Map();
      for (const r of e.getClientRects()) drawn.set(lineOf(r), Math.max(drawn.get(lineOf(r)) ?? -1e9, r.right));
      for (const node of textNodes(e))
        for (let i = 0; i < node.data.length; ++i) {
          if (node.data[i] === ' ') continue;
          const range = document.createRange(); range.setStart(node, i); range.setEnd(node, i + 1);
          const r = range.getBoundingClientRect();
          inked.set(lineOf(r), Math.max(inked.get(lineOf(r)) ?? -1e9, r.right));
        }
      for (const [line, right] of drawn) {
        const last = inked.get(line);
        if (last !== undefined && right - last > 0.5 * ch) out.lineIntoSpaces.push([e.textContent, right - last]);
      }
    }
  }
  return out;
})()
"""

# The page as a screen shows it and as it prints: a viewport, no sideways scrolling on a window
# narrower than the page with its padding, light text on a dark ground when the reader asks for
# dark, and the document's own line heights in print.
SCREEN = r"""
(() => {
  const page = document.querySelector('.page');
  const colour = c => c.match(/[0-9.]+/g).slice(0, 3).map(Number).reduce((a, b) => a + b, 0) / 3;
  return {viewport: !!document.querySelector('meta[name=viewport][content*="width=device-width"]'),
          sideways: document.documentElement.scrollWidth - document.documentElement.clientWidth,
          ground: colour(getComputedStyle(page).backgroundColor), ink: colour(getComputedStyle(page).color),
          lineHeights: [...page.querySelectorAll('p')].map(p => parseFloat(getComputedStyle(p).lineHeight))};
})()
"""


def check_sample(browser, checks, name, html_path, text_form):
    text = text_form
    browser.open(html_path)
    expected = EXPECTED.get(name, {})
    got = browser.evaluate(MEASURE % json.dumps(expected, default=sorted))
    ch = got["ch"]
    seen, wanted = words(got["text"]), words(text)
    checks.expect(seen == wanted, f"{name}: the page's words differ from the text form's: {first_difference(seen, wanted)}")
    checks.expect(got["outside"] == 0, f"{name}: the page loads or runs something from outside itself")
    for (prefix, align, left, margin, first, height), p in zip(expected.get("paragraphs", []), got["paragraphs"]):
        if p is None:
            checks.expect(False, f"{name}: no paragraph starts with {prefix!r}")
            continue
        where = f"{name}: paragraph {prefix!r}"
        checks.expect(p["align"] == align, f"{where}: text-align {p['align']}, expected {align}")
        checks.near(p["marginLeft"], left * ch, 0.5, f"{where}: left indent (px)")
        checks.near(p["marginRight"], (65 - margin) * ch, 0.5, f"{where}: right indent (px)")
        checks.near(p["textIndent"], first * ch, 0.5, f"{where}: first-line indent (px)")
        checks.near(p["lineHeight"], height / 15 * SCREEN_LEADING, 0.5, f"{where}: line height on screen (px)")
    for (rows, char, stops), xs_of_rows in zip(expected.get("columns", []), got["columns"]):
        for prefix, xs in zip(rows, xs_of_rows):
            where = f"{name}: row {prefix!r}"
            if xs is None or len(xs) < len(stops):
                checks.expect(False, f"{where}: expected {len(stops)} {char!r}, found {xs}")
                continue
            for x, stop in zip(xs, stops):
                checks.near(x, stop * ch, 1.0, f"{where}: x of {char!r} on the stop at column {stop} (px)")
    for (text, attributes), found in zip(expected.get("attributes", []), got["attributes"]):
        if found is None:
            checks.expect(False, f"{name}: no run holds exactly {text!r}")
            continue
        checks.expect(set(found) == attributes, f"{name}: {text!r} is shown {sorted(set(found))}, expected {sorted(attributes)}")
    if "soft_hyphen" in expected:
        sh = got.get("softHyphen")
        checks.expect(sh is not None and sh["firstLine"] == sh["wordStart"] < sh["wordEnd"],
                      f"{name}: the soft hyphen in {expected['soft_hyphen'][:2]} does not break the line there: {sh}")
    for text, parted in zip(expected.get("hard_spaces", []), got["hardSpaces"]):
        checks.expect(parted == [], f"{name}: {text!r} is parted at the hard space in widths {parted} (ch)")
    if "printed_pages" in expected:
        pages = browser.printed_pages()
        checks.expect(pages == expected["printed_pages"], f"{name}: prints on {pages} pages, expected {expected['printed_pages']}")
    if expected.get("lines"):
        page_lines = [words(line) for line in got["lines"] if words(line)]
        text_lines = [words(line) for line in text_form.split("\n") if words(line)]
        checks.expect(page_lines == text_lines,
                      f"{name}: the page breaks its lines elsewhere than the text form:\n  page {page_lines}\n  text {text_lines}")
    if expected.get("word_columns"):
        # A justified line's spaces are the browser's, spread otherwise: its words alone are compared.
        page_words = [([(words(w)[0], x) for w, x in line if words(w)], justified)
                      for line, justified in zip(got["lineWords"], got["lineJustified"])]
        spread = [justified for line, justified in page_words if line]
        page_words = [line for line, _ in page_words if line]
        text_words = [[(m.group().translate(SCRIPT_CHARACTERS), m.start()) for m in re.finditer(r"\S+", line.replace("\f", " "))]
                      for line in text_form.split("\n")]
        text_words = [line for line in text_words if line]
        checks.expect([[w for w, _ in line] for line in page_words] == [[w for w, _ in line] for line in text_words],
                      f"{name}: the page's lines hold other words than the text form's:\n  page {page_words}\n  text {text_words}")
        for page_line, text_line, justified in zip(page_words, text_words, spread):
            for (word, x), (_, column) in zip(page_line, text_line):
                checks.expect(justified or abs(x - column) <= 1, f"{name}: {word!r} stands at column {x:.1f}, the text form's {column}")
    for c, x in got["outsidePage"][:5]:
        checks.expect(False, f"{name}: {c!r} at column {x / ch:.1f} stands outside the page's box")
    for run, overrun in got.get("lineIntoSpaces") or []:
        checks.expect(False, f"{name}: the line under {run!r} runs {overrun:.1f} px on past its last word")
    if "page_break_before" in expected:
        pb = got["pageBreak"]
        checks.expect(pb is not None and pb["breakAfter"] == "page",
                      f"{name}: before {expected['page_break_before']!r} stands {pb}, not a print page break")


def check_screen(browser, checks, name, html_path):
    browser.open(html_path, width=700, height=600)  # wider than 65ch, narrower than the page with 1in each side
    screen = browser.evaluate(SCREEN)
    checks.expect(screen["viewport"], f"{name}: no viewport meta tag")
    checks.expect(screen["sideways"] <= 0, f"{name}: a 700 px window scrolls sideways by {screen['sideways']} px")
    checks.expect(screen["ground"] > screen["ink"], f"{name}: the light page is not dark ink on a light ground")
    browser.call("Emulation.setEmulatedMedia", session=browser.session,
                 features=[{"name": "prefers-color-scheme", "value": "dark"}])
    dark = browser.evaluate(SCREEN)
    checks.expect(dark["ground"] < 64 and dark["ink"] > 160,
                  f"{name}: with dark asked for, the page's ground is {dark['ground']:.0f} and its ink {dark['ink']:.0f} (of 255)")
    browser.call("Emulation.setEmulatedMedia", session=browser.session, media="print", features=[])
    printed = browser.evaluate(SCREEN)
    browser.call("Emulation.setEmulatedMedia", session=browser.session, media="", features=[])
    for on_screen, in_print in zip(screen["lineHeights"], printed["lineHeights"]):
        checks.near(on_screen, in_print * SCREEN_LEADING, 0.5, f"{name}: line height on screen against print (px)")
    checks.expect(min(printed["lineHeights"]) >= 16 - 0.5, f"{name}: a printed line is under 12pt")


def main():
    args = sys.argv[1:]
    screenshot = None
    if "--screenshot" in args:
        i = args.index("--screenshot")
        screenshot = (args[i + 1], args[i + 2])
        del args[i:i + 3]
    program, examples, work = args
    chromium = need("chromium", "chromium")
    os.makedirs(work, exist_ok=True)
    checks = Checks()
    samples = {f[:-4]: os.path.join(examples, f) for f in sorted(os.listdir(examples)) if f.endswith(".spr")}
    samples.update(write_cases(work))
    browser = Chromium(chromium)
    try:
        for name, sample in samples.items():
            html_path = os.path.join(work, name + ".html")
            sprintcat(program, "html", sample, html_path)
            check_sample(browser, checks, name, html_path, sprintcat(program, "text", sample))
        check_screen(browser, checks, "sample", os.path.join(work, "sample.html"))
        if screenshot:
            browser.open(os.path.join(work, screenshot[0] + ".html"), width=900, height=560)
            browser.screenshot(screenshot[1])
    finally:
        browser.close()
    checks.finish(f"HTML in Chromium, {len(samples)} samples and cases")


if __name__ == "__main__":
    main()
