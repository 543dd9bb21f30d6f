# cases.py -- documents written here, byte by byte, for what the samples do not show a reader:
# each is converted and checked beside the samples, with its expectations in expectations.py.
import os

CASES = {
    # Raised and lowered text on lines the text form fills to the margin: the page must break
    # its lines where the text form does.
    "case-raised": b"Einstein's famous result E = mc\x112\x13, which everyone knows, says that x\x11123456\x13 grows"
                   b" fast and that y\x13123456\x11 does too, more or less; and a\x1110\x13 b\x1120\x13 c\x1130\x13"
                   b" d\x1140\x13 e\x1150\x13 f\x1160\x13 g\x1170\x13 h\x1180\x13 i\x1190\x13 end.\r\n",
    # Underlined runs that a justified line ends inside.
    "case-underline": b"\x0bI5,R30,J\r\nThe library lent many books and \x05eight per cent more than last\x0e year"
                      b" to its members, who \x05may now reserve\x0e titles by telephone.\r\n",
    # A page break inside an indented, justified paragraph: the part after it begins the page
    # without the first-line indent, and the line before it is not stretched.
    "case-pagebreak": b"\x0bI5,R30,J\r\nBefore the break the words run on to fill the lines to the margin and"
                      b" stop\x0cafter the break the paragraph goes on without a new indent on its first line.\r\n",
    # Rows whose last cell runs on past the margin, one of them to a stop past it: each on one
    # line, every cell on its column.
    "case-overrun": b"\x0bI0,R55,T8 30 50\r\nPart one\tAve verum corpus\tMozart\r\nPart two\tSerenade for strings\tElgar\r\n",
    # Stops aligned on a character that is not a full stop, on the end of the text, and on a
    # control byte.
    "case-aligned": b"\x0bI0,T20\r\nRate\x0612.5\t%\r\nTotal\x062,049.40\t\r\nWeight\x0612\t\x02 kg\r\n",
    # Two page breaks in a row: a page between them.
    "case-pages": b"a\r\n\x0c\x0cb\r\n",
    # A paragraph that begins with a page break keeps its first-line indent.
    "case-breakfirst": b"\x0bI5,L5\r\nfirst\r\n\x0cnext\r\n",
    # Stops far to the right, past what Word takes: the near ones keep their columns.
    "case-farstops": b"\x0bI0,T10 30 250 300\r\na\tb\tc\r\n",
    # A row that passes the margin before its last tab: it breaks where the text form breaks, and
    # its later tabs keep their stops.
    "case-overrun-row": b"\x0bI0,T13 26 39 52\r\nChristopher\tApartment 22B, The Towers, Riverside Walk\t555"
                        b"\tRetired engineer\tLikes long walks\r\n",
    # Words that hold a hyphen or a question mark, which the text form never breaks, where its
    # lines end near them; and a path longer than the line.
    "case-hyphens": b"\x0bI0,R36\r\nThe committee has kept the long-standing rules of the society for years, and the"
                    b" well-known path /usr/share/doc/many-packages/changelog-files/readme.txt is where the notes are;"
                    b" who-knows?why not.\r\n",
}

# What only the Markdown form must take care of: line art, empty paragraphs, and text a reader's
# typographic rules would change.
MARKDOWN_CASES = {
    # A box (one line with words in it, one empty paragraph inside it), shaded blocks set in by
    # spaces, and a line character in prose, which stays prose.
    "case-md-lineart": b"A box and a bar:\r\n\r\n\xda\xc4\xc4\xc4\xc4\xc4\xc4\xbf\r\n\xb3 Name \xb3\r\n"
                       b"\xc3\xc4\xc4\xc4\xc4\xc4\xc4\xb4\r\n\r\n\xc0\xc4\xc4\xc4\xc4\xc4\xc4\xd9\r\n"
                       b"   \xb0\xb0\xb1\xb1\xb2\xb2\xdb\xdb\xdc\xdd\xde\xdf\r\n\r\nA line \xb3 in prose stays prose.\r\n",
    # Empty, space-only and tab-only paragraphs: kept between paragraphs, not before the first
    # or after the last.
    "case-md-blank": b"\r\nfirst\r\n\r\nsecond\r\n   \r\n\t\r\n\t\r\nthird\r\n\t\t\r\n\r\n",
    # Quotes, dashes and dots in table cells, which the typographic rules reach too.
    "case-md-typography": b"'Quoted'\t--\tx...\r\n\"Double\"\t---\t:smile:\r\n",
}


def write_cases(work, cases=CASES):
    """Writes every case as NAME.spr in work; the paths by name."""
    paths = {}
    for name, data in cases.items():
        paths[name] = os.path.join(work, name + ".spr")
        with open(paths[name], "wb") as f:
            f.write(data)
    return paths
