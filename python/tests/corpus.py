# corpus.py -- small Sprint documents made at random, for the batch tests and the benchmark.
import random

# Pieces of Sprint documents: text, attributes on and off (2 bold, 5 underline, 21 italic, 14
# pops the newest), tabs, hard spaces and soft hyphens, page breaks, format lines, 8-bit text.
_PIECES = [
    b"The quick brown fox jumps over the lazy dog. ",
    b"Members may reserve titles by telephone, ",
    b"\x02bold\x0e ", b"\x05under\x0e ", b"\x15italic\x0e ", b"\x02\x15both\x0e\x0e ",
    b"\tcolumn\t", b"hard\x1cspace ", b"soft\x1ehyphen ", b"caf\x82 ", b"\x0c",
    b"1,234.50\t", b"x" * 90 + b" ",
]
_FORMAT_LINES = [b"\x0bI5,R60,J\r\n", b"\x0bL10,R55,Spacing 0.5cm\r\n", b"\x0bJ C,Spacing 1.5li\r\n",
                 b"\x0bSpacing 4mm,T8 30 50\r\n", b"\x0b\r\n", b"\x0bJ R\r\n"]


def generated_document(rng: random.Random, paragraphs: int) -> bytes:
    """A small document of random pieces, now and then a format line."""
    out = []
    for _ in range(paragraphs):
        if rng.random() < 0.2:
            out.append(rng.choice(_FORMAT_LINES))
        out.extend(rng.choice(_PIECES) for _ in range(rng.randint(0, 12)))
        out.append(b"\r\n")
    return b"".join(out)
