#!/usr/bin/env python3
# check_html.py -- every sample's HTML form opened in headless Chromium and read as a reader sees
# it: the words of the text form, the paragraphs' computed alignment, indents and line height,
# aligned columns whose characters stand at one x, the attributes' computed styles, print page
# breaks (and the pages it prints on), and nothing loaded from outside the page.
#   check_html.py SPRINTCAT EXAMPLES_DIR WORK_DIR [--screenshot SAMPLE PNG]
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Chromium  # noqa: E402
from common import Checks, first_difference, need, sprintcat, words  # noqa: E402
from expectations import EXPECTED  # noqa: E402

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
  for (const [text] of E.attributes || []) {
    const node = textNodes(page).find(n => n.data === text);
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
  return out;
})()
"""


def check_sample(browser, checks, name, html_path, text):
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
        checks.near(p["lineHeight"], height / 15, 0.5, f"{where}: line height (px)")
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
    if "page_break_before" in expected:
        pb = got["pageBreak"]
        checks.expect(pb is not None and pb["breakAfter"] == "page",
                      f"{name}: before {expected['page_break_before']!r} stands {pb}, not a print page break")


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
    samples = sorted(f[:-4] for f in os.listdir(examples) if f.endswith(".spr"))
    browser = Chromium(chromium)
    try:
        for name in samples:
            sample = os.path.join(examples, name + ".spr")
            html_path = os.path.join(work, name + ".html")
            sprintcat(program, "html", sample, html_path)
            check_sample(browser, checks, name, html_path, sprintcat(program, "text", sample))
        if screenshot:
            browser.open(os.path.join(work, screenshot[0] + ".html"), width=900, height=560)
            browser.screenshot(screenshot[1])
    finally:
        browser.close()
    checks.finish(f"HTML in Chromium, {len(samples)} samples")


if __name__ == "__main__":
    main()
