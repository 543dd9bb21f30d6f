# expectations.py -- what a reader must find in each sample's page, taken from its format lines
# as a chunk start announces them, which is how the forms read: «I5,R60» has its right margin.
#   paragraphs: text the paragraph starts with, alignment, left indent, right margin and
#               first-line indent in columns from the page's left edge, line height in twips
#   columns:    rows (by the text they start with), the alignment character, and the column of
#               the stop on which its first, second, ... occurrence in each row stands
#   attributes: text standing alone in a run, and the attributes on it
#   page_break_before: text of the paragraph that a page break comes before
#   pages:       the word processor prints as many pages as the text form has
#   rows:        the word processor prints these lines of the text form (those that start with
#                one of the texts; True: every line) with its words, each on its column (within one)
#   printed_pages: the number of pages the HTML page prints on
#   soft_hyphen: the two halves of a word a soft hyphen may break, and a paragraph width
#                (columns) at which the line breaks there
#   hard_spaces: words joined by a hard space, which no width of the paragraph may part
#   lines:       the page's lines hold the text form's words, line by line (HTML)
#   word_columns: and each word starts within one column of where the text form's starts (HTML)
#   no_line_into_spaces: no underline or mark runs on past a line's last word (HTML)
#   fenced:      the text form's lines from the one that starts with the first text to the one that
#                starts with the second, exactly and in order, as the lines of one <pre> (Markdown)
#   empty_paragraphs: the paragraphs that start with the first and second text, and the number of
#                empty paragraphs between them; no others are empty (Markdown)
EXPECTED = {
    "sample": {
        "paragraphs": [
            ("Harbour Street", "center", 0, 65, 0, 240),
            ("The library lent", "justify", 0, 60, 5, 360),
            ("Spending", "left", 5, 60, 0, 240),
            ("Signed:", "left", 5, 60, 0, 240),
        ],
        "columns": [(("Books", "Periodicals", "Repairs"), ".", (25, 40))],
        "attributes": [
            ("Harbour Street Lending Library", {"bold"}),
            ("12,480", {"italic"}),
            ("eight per cent", {"underline"}),
            ("1", {"superscript"}),
            ("Notice to members.", {"highlight"}),
            ("Spending", {"double underline"}),
        ],
        "page_break_before": "Spending",
        "printed_pages": 2,
    },
    "alignedtabs": {
        "paragraphs": [("Item", "left", 0, 65, 0, 240), ("Orders over", "left", 0, 65, 0, 240)],
        "columns": [
            (("Pencil", "Ruled", "Fountain", "Ink"), ".", (24, 36)),
            (("Espresso", "Chocolate", "Lemonade"), ",", (20, 30, 40)),
        ],
        "attributes": [("Stationery, spring 1989", {"bold"}), ("Café prices", {"underline"})],
        "printed_pages": 1,
    },
    "attributes": {
        "paragraphs": [("Plain text", "left", 0, 65, 0, 240)],
        "attributes": [
            ("all three", {"bold", "italic", "highlight"}),
            ("stays on through a guarded close", {"double underline"}),
            ("low", {"subscript"}),
            ("high", {"superscript"}),
        ],
    },
    "formatlines": {
        "paragraphs": [
            ("Riverside Choral Society", "center", 0, 65, 0, 360),
            ("Welcome to our", "justify", 0, 60, 5, 240),
            ("Singing together", "left", 10, 55, 0, 283),
            ("Interval of", "right", 10, 55, 0, 360),
            ("Members may", "left", 2, 65, 3, 240),
            ("The society thanks", "justify", 0, 65, 0, 480),
        ],
        "attributes": [("A word from the conductor", {"underline"}), ("Programme", {"double underline"})],
        # The Programme's rows pass the margin: "Mozart" past it, "Elgar" on a stop past it.
        "rows": ("Part one", "Sicut cervus", "The Lamb", "Part two", "Five folk songs", "Holst", "Tickets", "Programmes"),
        "pages": True,
        "lines": True,
        "word_columns": True,
    },
    "forms": {
        "paragraphs": [
            ("Soft hyphens", "justify", 5, 55, 0, 240),
            ("Set to the right", "right", 5, 55, 0, 240),
            ("H2O", "left", 0, 65, 0, 240),
        ],
        "columns": [(("H2O", "NaCl"), ",", (10,)), (("H2O", "NaCl"), ".", (20,))],
        "attributes": [("2", {"subscript"})],
        "page_break_before": "and after it",
        "printed_pages": 2,
        "soft_hyphen": ("Soft hyphens let extra", "ordinary", 24),
        "hard_spaces": ["5\u00a0km", "and\u00a0so"],
    },
    "case-raised": {
        "paragraphs": [("Einstein's famous", "left", 0, 65, 0, 240)],
        "attributes": [("2", {"superscript"}), ("90", {"superscript"})],
        "lines": True,
    },
    "case-underline": {
        "paragraphs": [("The library lent", "justify", 0, 30, 5, 240)],
        "attributes": [("eight per cent more than last", {"underline"}), ("may now reserve", {"underline"})],
        "lines": True,
        "no_line_into_spaces": True,
    },
    "case-pagebreak": {
        "paragraphs": [("Before the break", "justify", 0, 30, 5, 240), ("after the break", "justify", 0, 30, 0, 240)],
        "page_break_before": "after the break",
        "lines": True,
        "printed_pages": 2,
    },
    "case-md-lineart": {
        "fenced": [("\u250c", "   \u2591")],
        "empty_paragraphs": [("A box", "\u250c", 1), ("\u2514", "A line", 1)],
    },
    "case-md-blank": {
        "empty_paragraphs": [("first", "second", 1), ("second", "third", 3)],
    },
    "case-overrun": {"rows": True, "pages": True, "lines": True, "word_columns": True},
    "case-aligned": {"rows": True},
    "case-pages": {"pages": True, "rows": True},
    "case-breakfirst": {
        "paragraphs": [("first", "left", 5, 65, 5, 240), ("next", "left", 5, 65, 5, 240)],
        "pages": True,
        "rows": True,
    },
    "case-farstops": {"rows": True},
    "case-overrun-row": {"lines": True, "word_columns": True},
    "case-hyphens": {"paragraphs": [("The committee", "left", 0, 36, 0, 240)], "lines": True, "word_columns": True},
}
