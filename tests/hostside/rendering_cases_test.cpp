// rendering_cases_test.cpp -- the faults a reader saw in the rendered forms, each with a document
// written byte by byte, run through the text, HTML and RTF forms: the text form's whole output,
// and what the page and the RTF document must hold and must not. (How they look is checked in
// Chromium and LibreOffice, tests/forms/.)
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "hosting/convert.h"
#include "hosting/memory_stream.h"
#include "linked_entries.h"
#include "test_document.h"

namespace {

using sprintrender::Form;
using sprinttest::Bytes;

std::string Rendered(const std::vector<uint8_t>& document, sprintrender::Form form) {
  sprinthosting::MemoryStream stream(document);
  sprintrender::StringOutput out;
  sprinthosting::ConvertOptions options;
  options.form = form;
  options.title = "t.spr";
  sprinthosting::Convert(sprinttest::kLinkedEntries, &stream.ops, options, out, "the test document");
  return out.Take();
}

// The page's body, without the head the cases do not look at.
std::string PageBody(const std::string& html) { return html.substr(html.find("<div class=\"page\">")); }

std::string Spaces(size_t n) { return std::string(n, ' '); }

const std::string kDefaultStops =
    "\\tx720\\tx1440\\tx2160\\tx2880\\tx3600\\tx4320\\tx5040\\tx5760\\tx6480\\tx7200\\tx7920\\tx8640\\tx9360";

struct Case {
  const char* name;
  std::vector<uint8_t> document;
  std::string text;                       // the text form, whole
  std::vector<std::string> html, noHtml;  // in the page's body, and never there
  std::vector<std::string> rtf, noRtf;
};

const Case kCases[] = {
    // 1. Raised and lowered text keeps one column a character, a hair under; prose set one
    // space apart wraps as HTML wraps, so an underline ends with a line's last word.
    {"raised text and underlines at line ends",
     Bytes({11, "I5,R30,J", 13, 10, "Books and ", 5, "eight per cent more", 14, " than E = mc", 17, "2", 19, ".", 13,
            10}),
     Spaces(5) + "Books  and eight per cent\nmore than E = mc\xC2\xB2.\n",
     {"<p style=\"margin-right:35ch;text-indent:5ch;text-align:justify\">Books and <u>eight per cent more</u> than E = mc<sup>2</sup>.</p>"},
     {"class=\"spaces\""},
     {"{\\ul eight per cent more} than E = mc{\\super 2}.\\par"},
     {}},
    // 2. A space as an aligned stop's character stands on the stop, in every form.
    {"space as an aligned stop's character",
     Bytes({11, "T20", 13, 10, "x", 6, "12", 9, " kg", 13, 10, "y", 6, "150", 9, " kg", 13, 10}),
     "x" + Spaces(17) + "12 kg\ny" + Spaces(16) + "150 kg\n",
     {"<span class=\"row\">x" + Spaces(17) + "12</span> kg", "<span class=\"row\">y" + Spaces(16) + "150</span> kg"},
     {},
     {"\\tqr\\tx3312\\tx5760", "x\\tab 12 kg\\par"},  // a right tab where " kg" ends: the space on column 20
     {"\\tqdec"}},
    // 3 and 4. A page break inside an indented, justified paragraph: the part after it begins the
    // page without the first-line indent, and the line before it is not stretched.
    {"page break inside a paragraph",
     Bytes({11, "I5,R20,J", 13, 10, "aaa bb cc dd ee ff gg hh", 12, "ii jj kk ll mm nn oo", 13, 10}),
     Spaces(5) + "aaa bb cc dd ee\nff gg hh\n\fii jj kk ll mm nn oo\n",
     {"<p style=\"margin-right:45ch;text-indent:5ch;text-align:justify\">aaa bb cc dd ee ff gg hh</p>\n"
      "<hr class=\"page-break\">\n<p style=\"margin-right:45ch;text-align:justify\">ii jj"},
     {},
     {" aaa bb cc dd ee ff gg hh\\par\n\\pard\\plain\\f0\\fs24\\pagebb\\li0\\ri6480\\fi0\\qj"},
     {"\\page "}},
    // 5. Each tab goes by the stops in force when it came: the mark's list aligns stop 0 for the
    // mark's own tab, not for the plain tab before it.
    {"tab list after a plain tab",
     Bytes({11, "T10 20 30", 13, 10, "Item", 9, "Kind", 6, "Price", 9, 13, 10}),
     "Item      Kind      Price\n",
     {"<span class=\"row\">Item      Kind      Price</span>"},
     {},
     {"\\slmult0\\tx1440\\tx2880\\tx4320", "Item\\tab Kind\\tab Price\\par"},
     {"\\tqdec", "\\tqr"}},
    // 6. A word longer than the line runs on past the margin, whole.
    {"word longer than the line",
     Bytes({11, "I0,R20", 13, 10, "see http://example.com/a/very/long/path here", 13, 10}),
     "see\nhttp://example.com/a/very/long/path\nhere\n",
     {"see http://example.com/a/very/long/path here</p>"},
     {"&shy;"},
     {"see http://example.com/a/very/long/path here\\par"},
     {}},
    // 7. Raised and lowered runs of digits and + - = ( ) are super- and subscript characters in
    // the text form; a run with any other character stays as it is.
    {"superscript and subscript characters",
     Bytes({"E = mc", 17,    "2", 19,       ", H", 19,    "2", 17,     "O, 5 pm.", 17, "1",
            19,       ", x", 17,  "-(n+1)", 19,    ", e", 17,  "(-1)", 19,         13, 10}),
     "E = mc\xC2\xB2, H\xE2\x82\x82O, 5 pm.\xC2\xB9, x-(n+1), e\xE2\x81\xBD\xE2\x81\xBB\xC2\xB9\xE2\x81\xBE\n",
     // A word with a hyphen in it stands whole: the browser would break after the hyphen.
     {"E = mc<sup>2</sup>, H<sub>2</sub>O, 5 pm.<sup>1</sup>, x<span class=\"whole\"><sup>-(n+1)</sup>,</span> "
      "e<span class=\"whole\"><sup>(-1)</sup></span>"},
     {},
     {"E = mc{\\super 2}, H{\\sub 2}O, 5 pm.{\\super 1}"},
     {}},
    // 8. Blanks alone before a page break, a space or a tab, make no line.
    {"blanks before a page break",
     Bytes({"A", 13, 10, " ", 12, "B", 13, 10, "C", 13, 10, 9, 12, "D", 13, 10}),
     "A\n\fB\nC\n\fD\n",
     {"<p>A</p>\n<hr class=\"page-break\">\n<p class=\"spaces\">B</p>\n<p>C</p>\n<hr class=\"page-break\">\n<p class=\"spaces\">D</p>"},
     {"<p> </p>", "<p class=\"spaces\"> "},
     {"0 A\\par\n\\pard\\plain\\f0\\fs24\\pagebb\\li0\\ri0\\fi0\\ql\\sl-240\\slmult0" + kDefaultStops, " B\\par\n",
      " C\\par\n"},
     {" \\par", "\\tab \\par", "\\page "}},
    // 9. The page on a screen: a viewport, padding that gives way, a dark style, open leading
    // on screen and the document's own in print.
    {"page on a screen",
     Bytes({11, "Spacing 1.5li", 13, 10, "A", 13, 10}),
     "A\n",
     {"<p style=\"--line:18pt\">A</p>"},
     {"line-height:18pt"},
     {"\\sl-360\\slmult0"},
     {}},
};

class RenderingCases : public testing::TestWithParam<Case> {};

TEST_P(RenderingCases, InEveryForm) {
  const Case& c = GetParam();
  EXPECT_EQ(Rendered(c.document, sprintrender::Form::kText), c.text);
  const std::string html = PageBody(Rendered(c.document, sprintrender::Form::kHtml));
  for (const std::string& want : c.html) EXPECT_NE(html.find(want), std::string::npos) << want << "\nin\n" << html;
  for (const std::string& never : c.noHtml) EXPECT_EQ(html.find(never), std::string::npos) << never << "\nin\n" << html;
  const std::string rtf = Rendered(c.document, sprintrender::Form::kRtf);
  for (const std::string& want : c.rtf) EXPECT_NE(rtf.find(want), std::string::npos) << want << "\nin\n" << rtf;
  for (const std::string& never : c.noRtf) EXPECT_EQ(rtf.find(never), std::string::npos) << never << "\nin\n" << rtf;
}

INSTANTIATE_TEST_SUITE_P(Faults, RenderingCases, testing::ValuesIn(kCases), [](const auto& param) {
  std::string name;
  for (char ch : std::string(param.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

// What the page's head gives a screen and a printer.
TEST(RenderingCases, ThePageHeadServesScreenAndPrint) {
  const std::string html = Rendered(Bytes({"A", 13, 10}), sprintrender::Form::kHtml);
  const std::string head = html.substr(0, html.find("</head>"));
  for (const char* want : {"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
                           "@media screen and (prefers-color-scheme: dark)", "--pad: clamp(", "--leading: 1.2",
                           "@media print {\n  :root { --leading: 1; }", "letter-spacing: calc(1ch / 3 - 0.02px)"})
    EXPECT_NE(head.find(want), std::string::npos) << want;
}

// The RTF a word processor is given where it would part from the text form: a row that reaches
// the margin is given a column past its end (the row that breaks at a space does not need one),
// page breaks in a row each make a page, and a paragraph that begins with one keeps its first
// line's indent.
TEST(RenderingCases, RtfKeepsTheTextFormsRowsAndPages) {
  const struct {
    const char* name;
    std::vector<uint8_t> document;
    std::string text;
    std::vector<std::string> rtf;
  } cases[] = {
      {"rows past the margin",
       Bytes({11, "I0,R55,T8 30 50", 13, 10, "Part one",   9, "Ave verum corpus",
              9,  "Mozart",          13, 10, "Part two",   9, "Serenade for strings",
              9,  "Elgar",           13, 10, "Part three", 9, "Five folk songs",
              9,  "arr. Holst",      13, 10}),
       "Part one" + Spaces(22) + "Ave verum corpus    Mozart\nPart two" + Spaces(22) + "Serenade for strings" +
           Spaces(20) + "Elgar\nPart three" + Spaces(20) + "Five folk songs     arr.\nHolst\n",
       {"\\li0\\ri1152\\fi0", " Part one\\tab Ave verum corpus\\tab Mozart\\par", "\\li0\\ri-1584\\fi0",
        "\\li0\\ri1440\\fi0\\ql\\sl-240\\slmult0\\tx1152", " Part three\\tab Five folk songs\\tab arr. Holst\\par"}},
      {"page breaks in a row",
       Bytes({"a", 13, 10, 12, 12, "b", 13, 10}),
       "a\n\f\fb\n",
       {"a\\par\n\\pard\\plain\\f0\\fs24\\pagebb\\li0", " \\par\nb\\par\n}"}},
      {"page break first",
       Bytes({11, "I5,L5", 13, 10, "first", 13, 10, 12, "next", 13, 10}),
       Spaces(10) + "first\n\f" + Spaces(10) + "next\n",
       {"\\pagebb\\li720\\ri0\\fi720\\ql"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Rendered(c.document, sprintrender::Form::kText), c.text) << c.name;
    const std::string rtf = Rendered(c.document, sprintrender::Form::kRtf);
    for (const std::string& want : c.rtf)
      EXPECT_NE(rtf.find(want), std::string::npos) << c.name << ": " << want << "\nin\n" << rtf;
  }
}

}  // namespace
