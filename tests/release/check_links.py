#!/usr/bin/env python3
"""check_links.py -- every relative link in the tree's Markdown pages (the READMEs, docs/, bench/results/,
the CHANGELOG) names a file of the tree, and every #anchor a heading of the page it points into
(GitHub's heading ids)."""
import re, sys
from pathlib import Path

top = Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
skipped = {"node_modules", ".git"}
pages = sorted(p for p in top.rglob("*.md") if not skipped & set(p.relative_to(top).parts)
               and not p.relative_to(top).parts[0].startswith("build") and p.relative_to(top).parts[0] != "dist")
link = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)\)")

def anchors(page):
    ids, counts, fence = set(), {}, False
    for line in page.read_text().splitlines():
        if line.startswith("```"):
            fence = not fence
            continue
        m = None if fence else re.match(r"#{1,6} +(.*)", line)
        if m:
            slug = re.sub(r"[^\w\- ]", "", m.group(1).strip().lower()).replace(" ", "-")
            n = counts.get(slug, 0); counts[slug] = n + 1
            ids.add(slug if n == 0 else f"{slug}-{n}")
    return ids

problems, checked = [], 0
for page in pages:
    text = re.sub(r"```.*?```", "", page.read_text(), flags=re.S)
    text = re.sub(r"`[^`\n]*`", "", text)
    for target in link.findall(text):
        if re.match(r"[a-z]+:", target):
            continue
        checked += 1
        path, _, anchor = target.partition("#")
        dest = (page.parent / path).resolve() if path else page
        where = f"{page.relative_to(top)}: {target}"
        if not dest.exists():
            problems.append(f"{where}: no such file")
        elif anchor and dest.suffix == ".md" and anchor not in anchors(dest):
            problems.append(f"{where}: no heading #{anchor}")
for p in problems:
    print(p)
print(f"{len(pages)} pages, {checked} relative links, {len(problems)} broken")
sys.exit(1 if problems else 0)
