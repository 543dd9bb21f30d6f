#!/usr/bin/env bash
# memory.sh -- sprintcat's peak memory against the document's size: it streams, so the figure
# must not grow from 1 MB to 100 MB. Prints one line per form and size.
#   bash bench/memory.sh [BUILD_DIR]      (default: build; needs /usr/bin/time and python3)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
sprintcat=$build/sprintcat
[ -x "$sprintcat" ] || { echo "memory.sh: no $sprintcat; build it first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "memory.sh: needs /usr/bin/time (Debian: time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A report-like document: attributes, a format line every 20 paragraphs, an aligned column.
python3 - "$work" <<'PY'
import random, sys
random.seed(1)
words = b"the library lent books this year members may now reserve titles by telephone".split()
def document(size):
    out = bytearray(b"\x0bL5,R60,I3,J,Spacing 1li\r\n")
    n = 0
    while len(out) < size:
        line = b" ".join(random.choice(words) for _ in range(random.randint(20, 80)))
        out += b"\x02" + line[:10] + b"\x0e" + line[10:] + b"\r\n"
        n += 1
        if n % 20 == 0:
            out += b"\x0bL2,R62,I0,T10 20\r\nItem\x063,412\t.50\r\n"
    return bytes(out[:size])
for mb in (1, 100):
    open(f"{sys.argv[1]}/{mb}mb.spr", "wb").write(document(mb << 20))
PY

printf '%-6s %-6s %14s %10s\n' form size "peak RSS (KB)" "seconds"
for form in text trace; do
  for mb in 1 100; do
    /usr/bin/time -f '%M %e' -o "$work/time" "$sprintcat" --to $form -o "$work/out" "$work/${mb}mb.spr"
    read -r rss seconds <"$work/time"
    printf '%-6s %-6s %14s %10s\n' $form "${mb} MB" "$rss" "$seconds"
  done
done
# Standard input is spooled to a temporary file, not held in memory.
/usr/bin/time -f '%M %e' -o "$work/time" sh -c "\"$sprintcat\" - < \"$work/100mb.spr\" > \"$work/out\""
read -r rss seconds <"$work/time"
printf '%-6s %-6s %14s %10s\n' text "100 MB stdin" "$rss" "$seconds"
