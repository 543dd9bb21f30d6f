# write_seeds.py -- writes the seed corpus of the fuzz targets into corpus/<target>/ (run: python3 write_seeds.py).
#
# Every seed is one behaviour byte (see fuzz_host.h) and a small Sprint document of our own; the
# resume seeds carry a save block and an offset between the two.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def doc(*pieces):
    out = bytearray()
    for p in pieces:
        out += p.encode("latin-1") if isinstance(p, str) else bytes([p])
    return bytes(out)


DOCUMENTS = {
    "plain": doc("Hello, world", 13, 10, "Second paragraph", 13, 10, "last", 255),
    "attributes": doc("Ab", 2, "c", 14, 13, 10, 15, 2, "x", 14, 17, 17, 19, 19, 19, 2, 2, 2, 2, 2, 2, 2, 2, 23,
                      14, 14, 21, 5, 24, "y", 14, 14, 14, 19, 2, 17, 14, 13),
    "controls": bytes(range(32)) + doc("tab", 9, "page", 12, 28, 30, 31, 13, 10),
    "format_line": doc("before", 13, 10, 11, "L10,R60,I5,J C,Spacing 2li,T4 8 12", 13, 10, "Text", 9, "after", 13, 10,
                       "more", 13, 10),
    "format_keys": doc(11, "I5 L10", 13, 10, "a", 13, 11, "JR", 10, "b", 13, 11, "T10 5", 13, 10, 11,
                       "Spacing 700li,T5 10,L3", 13, 10, 11, "T,", 10, 11, "spacing   12pt,I3", 10, 11, "J", 10,
                       "x", 10, 11, "Spacing 1.257cm,T1234 5 x  ", 13, 10, "c", 13, 11, "L5"),
    "aligned_tabs": doc("Total", 6, "12", 9, ".50", 13, "x", 6, "a", 9, "b", 6, "c", 9, "d", 13, 10, 6, "no tab", 6,
                        13, 11, "T8", 10, 6, "q", 13, 9, "r", 13, "A", 6, "B", 9),
    "many_marks": doc(*([6, 9, "x"] * 34), 13, 10),
}

# Longer than two read windows: format lines and marks on both sides of the window edges.
line = doc("The quick brown fox ", 2, "jumps", 14, " over the lazy dog.", 13, 10)
big = bytearray()
big += doc(11, "L5,R70,T3 6,Spacing 1.5li", 13, 10)
while len(big) < 2040:
    big += line
big += doc(6, "x", 9, ".5", 13, 11, "I2,JR", 13, 10)
while len(big) < 4100:
    big += line
big += doc(6, "end", 9)
DOCUMENTS["long"] = bytes(big)

# Past findings, kept as seeds so that every replay runs them again (the fuzzers' own findings are
# kept as they came, as corpus/<target>/finding_*, which this script leaves alone):
# - a format line far longer than a chunk start reads again, then a chunk per byte: each chunk
#   start once read the whole line again, so the work grew with the line's length times the chunks;
# - a stream that over-reports also at the end of its data: the end never came.
REGRESSIONS = {
    "long_format_line": (doc(11, "A" * 12000, 10) + bytes([13]) * 1000, [0x00, 0x04]),
    "over_report_at_end": (DOCUMENTS["format_line"], [0x04, 0x05]),
}

# Faithful with whole reads; 1-byte reads; 2047-byte reads with the break bit; over-reporting
# with Read failing from its 1st call; Seek failing from its 2nd; Tell failing from its 40th.
BEHAVIOURS = [0x00, 0x01, 0x83, 0x0C, 0x30, 0x78]


def save_block(format_line_pos=0xFFFFFFFF, flags=bytes(7), guard=0, alignment=1, stack=bytes(8), depth=0,
               aligned=0, height=240, first=0):
    block = struct.pack("<I7sBB8sBhhHI4s", format_line_pos, flags, guard, alignment, stack, 0, depth, aligned,
                        height, first, bytes(4))
    assert len(block) == 36
    return block


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    for name, text in DOCUMENTS.items():
        for behaviour in BEHAVIOURS:
            for target in ("read_through", "read_chunks"):
                write(target, "%s_%02x" % (name, behaviour), bytes([behaviour]) + text)

    for name, (text, behaviours) in REGRESSIONS.items():
        for behaviour in behaviours:
            for target in ("read_through", "read_chunks"):
                write(target, "%s_%02x" % (name, behaviour), bytes([behaviour]) + text)

    fmt = DOCUMENTS["format_line"]
    blocks = {
        "opening": save_block(),
        "in_format_line": save_block(format_line_pos=fmt.index(11) + 1, flags=bytes([1, 0, 0, 1, 0, 0, 1]),
                                     stack=bytes([2, 12, 3, 0, 0, 0, 0, 0]), depth=3, aligned=2, height=480),
        "hostile": save_block(format_line_pos=3, flags=bytes([7] * 7), guard=9, alignment=200,
                              stack=bytes([99] * 8), depth=32767, aligned=30, height=65535, first=0xFFFFFFFF),
        "negative": save_block(depth=-5, aligned=-1, alignment=0),
        "all_ones": b"\xff" * 36,
    }
    offsets = {"start": 0, "middle": 9, "past_end": 100000, "top": 0xFFFFFFFF}
    for block_name, block in blocks.items():
        for offset_name, offset in offsets.items():
            for behaviour, doc_name in ((0x00, "format_line"), (0x81, "aligned_tabs"), (0x30, "format_line")):
                data = bytes([behaviour]) + block + struct.pack("<I", offset) + DOCUMENTS[doc_name]
                write("resume", "%s_%s_%s_%02x" % (block_name, offset_name, doc_name, behaviour), data)


if __name__ == "__main__":
    main()
