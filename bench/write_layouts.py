"""write_layouts.py -- a document in which nearly every paragraph has a layout of its own, for the
word forms' memory: each a format line of random indents and twelve random stops, then one line.

    python3 bench/write_layouts.py BYTES FILE [--seed N] [--again SHARE]

Every layout is new, so a form that keeps each distinct layout it met holds them all; the text
form holds none. With --again, that share of the paragraphs takes a layout met before instead,
one of the last few or any earlier one, half and half. The same seed gives the same bytes.
"""

import argparse
import random

STOPS = 12
LATEST = 8  # the layouts a repeat counts as the last few


def layouts(size: int, seed: int = 1, again: float = 0.0, numbered: bool = False) -> bytes:
    """numbered: each paragraph's text is its number, from 1, where it is otherwise x."""
    rng = random.Random(seed)
    out = bytearray()
    met = []
    count = 0
    while True:
        count += 1
        if met and rng.random() < again:
            line = rng.choice(met[-LATEST:]) if rng.random() < 0.5 else rng.choice(met)
        else:
            left = rng.randint(0, 20)
            right = rng.randint(left + 30, 79)
            indent = rng.randint(0, 10)
            stops = sorted(rng.sample(range(1, 78), STOPS))
            line = b"\x0bL%d,R%d,I%d,T%s\r\n" % (left, right, indent, b" ".join(b"%d" % s for s in stops))
            if again:
                met.append(line)
        record = line + (b"%d" % count if numbered else b"x") + b"\r\n"
        if len(out) + len(record) > size:  # whole records only
            return bytes(out)
        out += record


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("size", type=int, help="the document's size in bytes")
    parser.add_argument("file")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--again", type=float, default=0.0, help="the share of paragraphs in a layout met before")
    args = parser.parse_args()
    with open(args.file, "wb") as f:
        f.write(layouts(args.size, args.seed, args.again))


if __name__ == "__main__":
    main()
