// text_renderer_test.cpp -- the text form takes text a run at a time (a block, a word, a byte) and
// writes printable ASCII whole: the lines are the same as if each byte came alone, wherever a run,
// a block or a line break falls.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "layout/paragraph.h"
#include "render/shared/code_page.h"
#include "render/text/text_renderer.h"

namespace {

using namespace sprintlayout;
using namespace sprintrender;

constexpr int32_t kColumn = kTwipsPerColumn;

struct Run {
  std::string text;  // "\t" alone: a tab; "\x1e" alone: a soft hyphen; "\x1c" alone: a hard space
  AttributeSet attributes = 0;
};

// One paragraph of the runs, each run's text one piece or, with bytewise, one piece per byte.
std::string Render(const ParagraphLayout& layout, const std::vector<Run>& runs, bool bytewise,
                   const char* encoding = kDefaultEncoding) {
  std::vector<Piece> pieces;
  for (const Run& run : runs) {
    if (run.text == "\t" || run.text == "\x1e" || run.text == "\x1c") {
      const PieceKind kind = run.text == "\t"     ? PieceKind::kTab
                             : run.text == "\x1e" ? PieceKind::kSoftHyphen
                                                  : PieceKind::kHardSpace;
      pieces.push_back({kind, run.attributes, {}});
      continue;
    }
    const std::string_view text(run.text);
    if (!bytewise) {
      pieces.push_back({PieceKind::kText, run.attributes, text});
    } else {
      for (size_t i = 0; i < text.size(); ++i) pieces.push_back({PieceKind::kText, run.attributes, text.substr(i, 1)});
    }
  }
  StringOutput out;
  CodePage codePage(encoding);
  TextRenderer renderer(out, codePage, false);
  renderer.Render({layout, pieces, false, false});
  renderer.End();
  return out.Take();
}

ParagraphLayout Margin(int32_t columns, Alignment alignment = Alignment::kLeft) {
  ParagraphLayout layout;
  layout.rightIndent = kPageWidthTwips - columns * kColumn;
  layout.alignment = alignment;
  return layout;
}

// A byte that is not ASCII (CP437 0x82, é) at every place of lines of 1 to 40 bytes, so at both
// ends of a word and of a block, beside spaces; and each line cut into two runs everywhere.
TEST(TextRuns, ABytePastAsciiIsDecodedWhereverItFalls) {
  const ParagraphLayout wide = Margin(60);
  for (size_t length = 1; length <= 40; ++length) {
    for (size_t at = 0; at < length; ++at) {
      std::string line;
      for (size_t i = 0; i < length; ++i) line += i % 5 == 4 ? ' ' : static_cast<char>('a' + i % 26);
      line[at] = '\x82';
      std::string shown;
      for (char c : line) shown += c == '\x82' ? std::string("\u00e9") : std::string(1, c);
      shown.erase(shown.find_last_not_of(' ') + 1);
      shown += '\n';
      SCOPED_TRACE("length " + std::to_string(length) + ", the byte at " + std::to_string(at));
      ASSERT_EQ(Render(wide, {{line}}, false), shown);
      for (size_t cut = 1; cut < length; ++cut)
        ASSERT_EQ(Render(wide, {{line.substr(0, cut)}, {line.substr(cut)}}, false), shown) << "cut at " << cut;
    }
  }
}

// The same in a word carried to the next line by a wrap, and in one that stays.
TEST(TextRuns, ABytePastAsciiIsDecodedInACarriedWord) {
  const std::string before(20, 'x');
  for (size_t length = 1; length <= 20; ++length) {
    for (size_t at = 0; at < length; ++at) {
      std::string word(length, 'w');
      word[at] = '\x82';
      std::string shown = word;
      shown.replace(at, 1, "\u00e9");
      const bool carried = before.size() + 1 + length > 24;
      SCOPED_TRACE("length " + std::to_string(length) + ", the byte at " + std::to_string(at));
      ASSERT_EQ(Render(Margin(24), {{before + " " + word}}, false), before + (carried ? "\n" : " ") + shown + "\n");
    }
  }
}

struct RunsCase {
  const char* name;
  ParagraphLayout layout;
  std::vector<Run> runs;
};

ParagraphLayout Stops(int32_t margin, std::vector<std::pair<int32_t, char>> stops) {
  ParagraphLayout layout = Margin(margin);
  for (size_t i = 0; i < stops.size(); ++i)
    layout.tabs[i] = {stops[i].second != 0, stops[i].second, stops[i].first * kColumn};
  return layout;
}

constexpr AttributeSet kRaised = Bit(Attribute::kSuperscript), kBold = Bit(Attribute::kBold);

// A space, or a byte outside printable ASCII below, at and above it, at every place of runs of 1
// to 20 bytes (a word, two machine words, a block and more), wrapped and justified or not: the
// same as byte by byte, where every cell's kind and character is decided alone.
TEST(TextRuns, EveryKindOfByteWhereverItFallsInARun) {
  for (const char byte : {' ', '\x1f', '\x7f', '\x82', '\xff'}) {
    for (size_t length = 1; length <= 20; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::string run;
        for (size_t i = 0; i < length; ++i) run += static_cast<char>('a' + i % 26);
        run[at] = byte;
        const std::vector<::Run> runs = {{"xx "}, {run, kBold}, {" yy zz ww vv"}};
        SCOPED_TRACE("byte " + std::to_string(static_cast<uint8_t>(byte)) + ", length " + std::to_string(length) +
                     ", at " + std::to_string(at));
        for (const ParagraphLayout& layout : {Margin(60), Margin(10, Alignment::kJustify)})
          ASSERT_EQ(Render(layout, runs, false), Render(layout, runs, true));
      }
    }
  }
}

const RunsCase kRunsCases[] = {
    // Words that end a block, a word or the line exactly at the margin (16 and 17 columns).
    {"breaks at block ends",
     Margin(16),
     {{"abcdefghijklmno pqrstuvwxyzabcdef ghi jklmnopqrstuvw xyzabcdefghijklmnopq rs"}}},
    {"breaks a byte past block ends",
     Margin(17),
     {{"abcdefghijklmnop qrstuvwxyzabcdefg hij klmnopqrstuvwx yzabcdefghijklmnopq"}}},
    {"spaces running past the margin", Margin(10), {{"aaaaaaaaa          bbbbbbbbbb   \x82\x82\x82 cc"}}},
    {"justified", Margin(20, Alignment::kJustify), {{"aaa bb cc dd ee ff gg hh ii jjjjj kk  ll mm nn oo pp"}}},
    {"soft hyphens and hard spaces",
     Margin(12),
     {{"aaaa bbbbbb"}, {"\x1e"}, {"cccc dd"}, {"\x1c"}, {"eeee fffffff"}, {"\x1e"}, {"g"}}},
    {"attributes changing inside words",
     Margin(14),
     {{"plain "}, {"bold", kBold}, {"and"}, {"mc"}, {"2", kRaised}, {" E=mc"}, {"22222222222222222", kRaised}, {" x"}}},
    // Aligned stops: the character inside a run, a cell that no longer fits, one that ends at the margin.
    {"aligned cells",
     Stops(30, {{8, '.'}, {16, 0}, {24, '.'}, {30, '.'}}),
     {{"Item"}, {"\t"}, {"3,412.50 x"}, {"\t"}, {"y"}, {"\t"}, {"12345678901234.5"}, {"\t"}, {"99.9 tail words here"}}},
    {"aligned cell too wide",
     Stops(20, {{6, '.'}, {12, '.'}}),
     {{"a"}, {"\t"}, {"1234567890123 456.7"}, {"\t"}, {"8.25"}}},
    {"aligned cell at the margin",
     Stops(20, {{19, '.'}, {20, '.'}}),
     {{"words words"}, {"\t"}, {"1 2 3 4.5"}, {"\t"}, {"6 7.8 and on"}}},
};

class TextRunsCases : public testing::TestWithParam<RunsCase> {};

TEST_P(TextRunsCases, TheSameAsByteByByte) {
  const RunsCase& c = GetParam();
  for (const char* encoding : {kDefaultEncoding, "CP037"}) {
    SCOPED_TRACE(encoding);
    const std::string whole = Render(c.layout, c.runs, false, encoding);
    ASSERT_GT(whole.size(), 1u);
    EXPECT_EQ(whole, Render(c.layout, c.runs, true, encoding));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextRunsCases, testing::ValuesIn(kRunsCases),
                         [](const testing::TestParamInfo<RunsCase>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace
