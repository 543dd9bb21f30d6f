// text_layout_test.cpp -- the text form, case by case: documents through the filter and the host
// layer, read straight through and resumed at every chunk boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "hosting/convert.h"
#include "hosting/memory_stream.h"
#include "linked_entries.h"
#include "scripted_stream.h"
#include "test_document.h"

namespace {

using sprinthosting::ConvertOptions;
using sprinttest::Bytes;

std::string Text(const std::vector<uint8_t>& document, sprinthosting::ConvertOptions options = {}) {
  sprinthosting::MemoryStream stream(document);
  sprintrender::StringOutput out;
  sprinthosting::Convert(sprinttest::kLinkedEntries, &stream.ops, options, out, "the test document");
  return out.Take();
}

std::string Spaces(size_t n) { return std::string(n, ' '); }

struct LayoutCase {
  const char* name;
  std::vector<uint8_t> document;
  std::string text;
};

// Format lines name I in every case that sets a margin: only its SetFormat 13 tells the host the
// indents (a chunk start tells them with the line's L and R, wherever they stand).
const LayoutCase kLayoutCases[] = {
    {"paragraphs", Bytes({"One", 13, 10, "Two", 13, 10}), "One\nTwo\n"},
    {"empty paragraph", Bytes({"A", 13, 10, 13, 10, "B", 13, 10}), "A\n\nB\n"},
    {"no final break", Bytes({"A", 13, 10, "B"}), "A\nB\n"},
    {"wrap at a space", Bytes({11, "R20,I0", 13, 10, "aaaa bbbb cccc dddd eeee ffff", 13, 10}),
     "aaaa bbbb cccc dddd\neeee ffff\n"},
    {"long word runs on past the margin", Bytes({11, "R12,I0", 13, 10, "abcdefghijklmnopq", 13, 10}),
     "abcdefghijklmnopq\n"},
    {"long word after words starts a line and runs on",
     Bytes({11, "R12,I0", 13, 10, "see /usr/share/doc/sprint here", 13, 10}), "see\n/usr/share/doc/sprint\nhere\n"},
    {"right", Bytes({11, "R20,I0,J R", 13, 10, "abc", 13, 10}), Spaces(17) + "abc\n"},
    {"centred", Bytes({11, "R20,I0,J C", 13, 10, "abcd", 13, 10}), Spaces(8) + "abcd\n"},
    {"justified, last line not", Bytes({11, "R20,I0,J", 13, 10, "aaa bb cc dd ee ff gg", 13, 10}),
     "aaa  bb  cc dd ee ff\ngg\n"},
    {"left and first-line indents", Bytes({11, "L4,R20,I2", 13, 10, "aaaa bbbb cccc dddd", 13, 10}),
     Spaces(6) + "aaaa bbbb cccc\n" + Spaces(4) + "dddd\n"},
    {"first line indented past the margin", Bytes({11, "R20,I30", 13, 10, "xxx", 13, 10}), Spaces(10) + "xxx\n"},
    {"plain tabs", Bytes({"a", 9, "b", 9, "c", 13, 10}), "a    b    c\n"},
    {"no stop after the column", Bytes({11, "T5 2", 13, 10, "abcdef", 9, "x", 13, 10}), "abcdef x\n"},
    {"aligned stops line up",
     Bytes({11, "T20", 13, 10, "Books", 6, "3,412", 9, ".50", 13, 10,  //
            "Pens", 6, "88", 9, ".00", 13, 10}),
     "Books" + Spaces(10) + "3,412.50\nPens" + Spaces(14) + "88.00\n"},
    {"aligned stop without its character", Bytes({11, "T20", 13, 10, "Total", 6, "12", 9, 13, 10}),
     "Total" + Spaces(13) + "12\n"},
    {"line height of two lines",
     Bytes({11, "R20,I0,Spacing 2li", 13, 10, "aaaa bbbb cccc dddd eeee", 13, 10, "x", 13, 10}),
     "aaaa bbbb cccc dddd\n\neeee\n\nx\n"},
    {"page break", Bytes({"A", 13, 10, 12, 13, 10, "B", 13, 10}), "A\n\fB\n"},
    {"format line dropped", Bytes({"A", 13, 10, 11, "J C", 13, 10, "B", 13, 10}), "A\n" + Spaces(32) + "B\n"},
    {"text before a format line goes with its echo", Bytes({"lost", 11, "J C", 13, 10, "B", 13, 10}),
     Spaces(32) + "B\n"},
    {"format line cut by the end of the data", Bytes({"A", 13, 10, 11, "L5"}), "A\n"},
    {"soft hyphen at a break", Bytes({11, "R12,I0", 13, 10, "aaaa bbbbbb", 30, "cccc", 13, 10}),
     "aaaa bbbbbb-\ncccc\n"},
    {"soft hyphen elsewhere", Bytes({"ab", 30, "cd", 13, 10}), "abcd\n"},
    {"hard space holds words", Bytes({11, "R12,I0", 13, 10, "aaaa bbbb", 28, "cccc", 13, 10}), "aaaa\nbbbb cccc\n"},
    {"byte 31 is a space", Bytes({"a", 31, "b", 13, 10}), "a b\n"},
};

class TextLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(TextLayout, StraightAndResumed) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(Text(c.document), c.text);
  sprinthosting::ConvertOptions resumed;
  resumed.read.stopAtBreaks = resumed.read.resume = true;
  EXPECT_EQ(Text(c.document, resumed), c.text) << "resumed at every boundary";
}

INSTANTIATE_TEST_SUITE_P(Cases, TextLayout, testing::ValuesIn(kLayoutCases), [](const auto& param) {
  std::string name;
  for (char ch : std::string(param.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

TEST(TextLayout, FormatLinesShownWhenAsked) {
  sprinthosting::ConvertOptions options;
  options.showFormatLines = true;
  // The line's own echo is "J" (J reads the space and the C silently), centred as the line sets.
  EXPECT_EQ(Text(Bytes({"A", 13, 10, 11, "J C", 13, 10, "B", 13, 10}), options),
            "A\n" + Spaces(32) + "J\n" + Spaces(32) + "B\n");
  // The re-read at a chunk start repeats the line: never shown twice.
  options.read.stopAtBreaks = options.read.resume = true;
  EXPECT_EQ(Text(Bytes({"A", 13, 10, 11, "J C", 13, 10, "B", 13, 10}), options),
            "A\n" + Spaces(32) + "J\n" + Spaces(32) + "B\n");
}

TEST(TextLayout, TerminalAttributes) {
  sprinthosting::ConvertOptions options;
  options.terminalAttributes = true;
  EXPECT_EQ(Text(Bytes({2, "B", 14, " i", 5, "t", 14, 13, 10}), options), "\x1b[0;1mB\x1b[0m i\x1b[0;4mt\x1b[0m\n");
  EXPECT_EQ(Text(Bytes({2, "B", 14, " i", 5, "t", 14, 13, 10})), "B it\n") << "none unless asked for";
}

// Hostile layout stays bounded: tab stops far out are never reached, blank lines are capped.
TEST(TextLayout, HostileLayoutIsBounded) {
  // Stops at 999, 1998, ...: the first is reached, the rest lie past the last column.
  EXPECT_EQ(Text(Bytes({11, "T999", 13, 10, "a", 9, "b", 9, "c", 13, 10})), "a" + Spaces(998) + "b c\n");
  std::string tall = Text(Bytes({11, "Spacing 200li", 13, 10, "a", 13, 10, "b", 13, 10}));
  EXPECT_EQ(tall, "a\n" + std::string(9, '\n') + "b\n");
}

// A paragraph longer than the layer holds at once still wraps as one paragraph.
TEST(TextLayout, VeryLongParagraphWrapsAsOne) {
  std::vector<uint8_t> document;
  for (int i = 0; i < 40000; ++i) document.insert(document.end(), {'w', 'o', 'r', 'd', ' '});
  std::string text = Text(document);
  size_t lines = 0, longest = 0, start = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') ++lines, longest = std::max(longest, i - start), start = i + 1;
  EXPECT_EQ(lines, 40000u * 5 / 65 + 1);  // 13 words to a line of 65 columns
  EXPECT_EQ(longest, 64u);
  EXPECT_EQ(text.substr(0, 10), "word word ");
}

// A stream that fails part-way is a failed reading, not a shorter document: the text before
// the failure is rendered, and the outcome says the stream failed, straight or chunked.
TEST(TextLayout, StreamFailingPartWayIsReported) {
  std::vector<uint8_t> document;
  for (int i = 0; i < 1000; ++i) document.insert(document.end(), {'l', 'i', 'n', 'e', 13, 10});
  for (bool chunked : {false, true}) {
    sprinttest::StreamScript script;
    script.failReadsFrom = 4096;
    sprinttest::ScriptedStream stream(document, script);
    sprintrender::StringOutput out;
    sprinthosting::ConvertOptions options;
    options.read.stopAtBreaks = options.read.resume = chunked;
    EXPECT_EQ(sprinthosting::Convert(sprinttest::kLinkedEntries, &stream.ops, options, out, "failing"),
              sprinthosting::ReadOutcome::kStreamFailed)
        << (chunked ? "chunked" : "straight");
    std::string text = out.Take();
    EXPECT_EQ(text.substr(0, 10), "line\nline\n");
    EXPECT_LT(text.size(), 5u * 1000);
  }
}

}  // namespace
