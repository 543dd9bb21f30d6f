// aligned_tabs_test.cpp -- byte 6: the tab it marks, the list of aligned stops, and where the tab is sent.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "test_document.h"

using namespace sprinttest;

namespace {

constexpr int kEnd = -1;  // an end of data recorded as a stop's alignment character
constexpr int kStops = 30;
constexpr int kTwipsPerColumn = 144;

// The 30 stops of a list: kind 4 with its character on the stops in `aligned` (stop number ->
// character), kind 1 with character 0 on the others; every stop carries `fill`.
std::string TabList(const std::vector<int>& columns, const std::map<int, int>& aligned, int fill) {
  std::string s = "SetFormat 21 0 0 0\n";
  for (int i = 0; i < kStops; ++i) {
    auto it = aligned.find(i);
    const int kind = it == aligned.end() ? 1 : 4;
    const int ch = it == aligned.end() ? 0 : it->second;
    s += "EmitTabStop " + std::to_string(kind) + " " + std::to_string(ch) + " " + std::to_string(fill) + " " +
         std::to_string(columns[static_cast<size_t>(i)] * kTwipsPerColumn) + "\n";
  }
  return s + "SetFormat 23 0 0 0\n";
}

std::vector<int> Columns(const std::vector<int>& given) {  // carried on by the last step, as T does
  std::vector<int> c = given;
  const int step = c.size() >= 2 ? c[c.size() - 1] - c[c.size() - 2] : c[0];
  while (c.size() < kStops) c.push_back(c.back() + step);
  return c;
}

const std::vector<int> kDefaultColumns = Columns({5, 10});

// The list a mark sends: fill 32 on every stop.
std::string AlignedList(const std::map<int, int>& aligned, const std::vector<int>& columns = kDefaultColumns) {
  return TabList(columns, aligned, 32);
}

const std::string kStart = DefaultLayoutTrace() + "SetSpacing 3 240 0 0\n";  // a chunk before any format line
const std::string kTab = "EmitSpecial 1\n";
const std::string kPara = "EmitBreak 1 0 -> 0\n";
const std::string kParaStop = "EmitBreak 1 0 -> 1\n";
const std::string kEndOfDoc = "EmitBreak 2 0 -> 0\n";
const std::string kEndOfDocStop = "EmitBreak 2 0 -> 1\n";
// What an empty format line (11, 10) sends from the state at open, and each time it is read again.
const std::string kEmptyFormatLine = "SetSpacing 3 240 0 0\n" + PlainTabListTrace();

struct Case {
  const char* name;
  std::vector<uint8_t> bytes;
  std::string body;  // the trace after the chunk start, host answering 0 to every break
};

std::vector<Case> OneChunkCases() {
  return {
      {"TotalDecimalPoint",  // the tab reaches the host before the text between mark and tab
       Bytes({"Total", 6, "12", 9, ".50", 13}),
       CharsTrace("Total") + AlignedList({{0, '.'}}) + kTab + CharsTrace("12.50") + kPara + kEndOfDoc},
      {"SpaceInTheTail", Bytes({"A", 6, "B", 9, "C D", 13}),
       CharsTrace("A") + AlignedList({{0, 'C'}}) + kTab + CharsTrace("BC D") + kPara + kEndOfDoc},
      {"SecondMarkOfParagraph",  // the list repeats stop 0 with its own character
       Bytes({6, "1", 9, ".5", 6, "2", 9, ",7", 13}),
       AlignedList({{0, '.'}}) + kTab + CharsTrace("1.5") + AlignedList({{0, '.'}, {1, ','}}) + kTab +
           CharsTrace("2,7") + kPara + kEndOfDoc},
      {"NewParagraphFindsStopAligned",  // count back to 0, bits kept: no list, tab at the mark, 9 swallowed
       Bytes({6, "1", 9, ".5", 13, 6, "2", 9, ".7", 13}),
       AlignedList({{0, '.'}}) + kTab + CharsTrace("1.5") + kPara + kTab + CharsTrace("2.7") + kPara + kEndOfDoc},
      {"ChangedCharacterShowsInTheNextList",  // stop 0 takes ',' silently; the list for stop 1 shows it
       Bytes({6, "1", 9, ".5", 13, 6, "2", 9, ",7", 6, "3", 9, ";9", 13}),
       AlignedList({{0, '.'}}) + kTab + CharsTrace("1.5") + kPara + kTab + CharsTrace("2,7") +
           AlignedList({{0, ','}, {1, ';'}}) + kTab + CharsTrace("3;9") + kPara + kEndOfDoc},
      {"ScanStopsAtNextMark",  // the first mark finds no tab, records nothing; the second is mark 0
       Bytes({"x", 6, "a", 6, "b", 9, "c"}),
       CharsTrace("xa") + AlignedList({{0, 'c'}}) + kTab + CharsTrace("bc") + kEndOfDoc},
      {"ScanReachesEndOfData", Bytes({"x", 6, "abc", 13, "d"}),
       CharsTrace("xabc") + kPara + CharsTrace("d") + kEndOfDoc},
      {"ScanDoesNotStopAtParagraphEnd",  // the mark takes a tab of the next paragraph
       Bytes({6, "a", 13, "b", 9, "c"}),
       AlignedList({{0, 'c'}}) + kTab + CharsTrace("a") + kPara + CharsTrace("bc") + kEndOfDoc},
      {"TabIsLastByte",  // the end of data is the character: all ones
       Bytes({"a", 6, "b", 9}), CharsTrace("a") + AlignedList({{0, kEnd}}) + kTab + CharsTrace("b") + kEndOfDoc},
      {"CharacterIsAMark",  // the byte after the tab is taken unexamined, even a 6
       Bytes({6, 9, 6, "z", 9, "w"}),
       AlignedList({{0, 6}}) + kTab + AlignedList({{0, 6}, {1, 'w'}}) + kTab + CharsTrace("zw") + kEndOfDoc},
      {"CharacterIsATab",  // the first 9 is swallowed, the second is an ordinary tab
       Bytes({6, 9, 9, "a"}), AlignedList({{0, 9}}) + kTab + kTab + CharsTrace("a") + kEndOfDoc},
      {"OnlyTheFirstTabIsTaken",  // later tabs before the next 6 are ordinary
       Bytes({6, "a", 9, "b", 9, "c", 13}),
       AlignedList({{0, 'b'}}) + kTab + CharsTrace("ab") + kTab + CharsTrace("c") + kPara + kEndOfDoc},
      {"PendingTabSentAgainAtMarkWithoutTab",  // a format line swallows the 9; the next mark resends it
       Bytes({6, 11, 9, "x", 10, 6, "y"}),
       AlignedList({{0, 'x'}}) + kTab + CharsTrace("x") + kEmptyFormatLine + kPara + kTab + CharsTrace("y") +
           kEndOfDoc},
      {"FormatLineClearsStopsCountGoesOn",  // stop 0 plain again; the next mark is still number 1
       Bytes({6, "1", 9, ".5", 11, 10, 6, "2", 9, ",7", 13}),
       AlignedList({{0, '.'}}) + kTab + CharsTrace("1.5") + kEmptyFormatLine + kPara + AlignedList({{1, ','}}) + kTab +
           CharsTrace("2,7") + kPara + kEndOfDoc},
      {"StopsOnFormatLineColumns",  // columns 10, 25, 30, 35, ... of the line's T key
       Bytes({11, "T10 25 30", 13, 10, 6, "A", 9, ".1", 6, "B", 9, ",2", 13}),
       CharsTrace("T10 25 30") + "SetSpacing 3 240 0 0\n" + TabList(Columns({10, 25, 30}), {}, 0) + kPara +
           AlignedList({{0, '.'}}, Columns({10, 25, 30})) + kTab + CharsTrace("A.1") +
           AlignedList({{0, '.'}, {1, ','}}, Columns({10, 25, 30})) + kTab + CharsTrace("B,2") + kPara + kEndOfDoc},
  };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> Filler(size_t n) { return std::vector<uint8_t>(n, 'f'); }

class OneChunk : public ::testing::TestWithParam<Case> {};

// Each case again behind a filler that puts the mark's scan across the end of a read window,
// and with host reads of every awkward size: the seek back refills the window, and the trace
// must not change.
TEST_P(OneChunk, SameTraceWhereverTheWindowEnds) {
  const Case& c = GetParam();
  for (size_t prefix : {0u, 2044u, 2047u, 2048u}) {
    for (uint32_t reads : {1u, 2047u, 2048u, 2049u, UINT32_MAX}) {
      SCOPED_TRACE("filler " + std::to_string(prefix) + ", reads of " + std::to_string(reads));
      std::vector<uint8_t> bytes = Filler(prefix);
      bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
      TestDocument doc(bytes, StreamScript{.maxRead = reads});
      EXPECT_EQ(doc.Read(), kStart + CharsTrace(std::string(prefix, 'f')) + c.body);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AlignedTabs, OneChunk, ::testing::ValuesIn(OneChunkCases()),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// A mark with no later byte 6 reads ahead through several windows for its tab.
TEST(AlignedTabs, ScanReadsAheadThroughWindows) {
  const std::string far(5000, 'b');
  for (uint32_t reads : {1u, 2047u, 2048u, 2049u, UINT32_MAX}) {
    SCOPED_TRACE("reads of " + std::to_string(reads));
    TestDocument doc(Bytes({"a", 6, far.c_str(), 9, ".5", 13}), StreamScript{.maxRead = reads});
    EXPECT_EQ(doc.Read(),
              kStart + CharsTrace("a") + AlignedList({{0, '.'}}) + kTab + CharsTrace(far + ".5") + kPara + kEndOfDoc);
  }
}

// The tab is sent at the mark; a host that ends the chunk at the byte 13 before the tab drops
// the note, so the next call sends the byte 9 as an ordinary tab.
TEST(AlignedTabs, TabBeyondChunkEndIsSentAgain) {
  TestDocument doc(Bytes({"a", 6, "b", 13, "c", 9, "d", 13}));
  doc.AnswerBreaks(1);
  EXPECT_EQ(doc.Read(), kStart + CharsTrace("a") + AlignedList({{0, 'd'}}) + kTab + CharsTrace("b") + kParaStop);
  EXPECT_EQ(doc.Read(), kStart + CharsTrace("c") + kTab + CharsTrace("d") + kParaStop);
  EXPECT_EQ(doc.Read(), kStart + kEndOfDocStop);
}

// The count of a paragraph goes on past a format line that ends a chunk, and travels in the save
// block: a fresh instance resumed there numbers the next mark from the block's count.
TEST(AlignedTabs, CountCarriedAcrossChunkBoundary) {
  const std::vector<uint8_t> bytes = Bytes({"a", 6, "1", 9, ".5", 11, 10, 6, "2", 9, ",5", 13});
  const std::string afterBoundary = kEmptyFormatLine + AlignedList({{1, ','}}) + kTab + CharsTrace("2,5") + kParaStop;

  TestDocument doc(bytes);
  doc.AnswerBreaks(1);
  EXPECT_EQ(doc.Read(), kStart + CharsTrace("a") + AlignedList({{0, '.'}}) + kTab + CharsTrace("1.5") +
                            kEmptyFormatLine + kParaStop);
  const SaveBlock saved = doc.Save();
  const uint32_t offset = doc.Tell();
  EXPECT_EQ(saved.alignedTabCount, 1);
  EXPECT_EQ(doc.Read(), afterBoundary);
  EXPECT_EQ(doc.Save().alignedTabCount, 0);

  TestDocument resumed(bytes);
  resumed.AnswerBreaks(1);
  resumed.Restore(saved);
  ASSERT_EQ(resumed.Seek(offset), 0);
  EXPECT_EQ(resumed.Read(), afterBoundary);

  SaveBlock later = saved;
  later.alignedTabCount = 2;
  TestDocument renumbered(bytes);
  renumbered.AnswerBreaks(1);
  renumbered.Restore(later);
  ASSERT_EQ(renumbered.Seek(offset), 0);
  EXPECT_EQ(renumbered.Read(), kEmptyFormatLine + AlignedList({{2, ','}}) + kTab + CharsTrace("2,5") + kParaStop);
}

// The 31st mark of a paragraph has no stop: it takes no tab, and its byte 9 is an ordinary tab
// where it stands. The count stays at 30 until the next byte 13.
TEST(AlignedTabs, ThirtyFirstMarkTakesNoTab) {
  std::vector<uint8_t> bytes;
  std::string first = kStart;
  std::map<int, int> aligned;
  for (int i = 0; i <= 30; ++i) {
    const auto ch = static_cast<uint8_t>('A' + i);
    bytes.insert(bytes.end(), {6, 'x', 9, ch});
    if (i < 30) {
      aligned[i] = ch;
      first += AlignedList(aligned) + kTab + CharsTrace(std::string("x") + static_cast<char>(ch));
    } else {
      first += CharsTrace("x") + kTab + CharsTrace(std::string(1, static_cast<char>(ch)));
    }
  }
  const std::vector<uint8_t> rest = Bytes({11, 10, 6, "y", 9, "!", 13, 6, "q", 9, "r"});
  bytes.insert(bytes.end(), rest.begin(), rest.end());

  TestDocument doc(bytes);
  doc.AnswerBreaks(1);
  EXPECT_EQ(doc.Read(), first + kEmptyFormatLine + kParaStop);
  EXPECT_EQ(doc.Save().alignedTabCount, 30);
  EXPECT_EQ(doc.Read(), kEmptyFormatLine + CharsTrace("y") + kTab + CharsTrace("!") + kParaStop);  // a 32nd mark
  EXPECT_EQ(doc.Save().alignedTabCount, 0);
  EXPECT_EQ(doc.Read(), kEmptyFormatLine + AlignedList({{0, 'r'}}) + kTab + CharsTrace("qr") + kEndOfDocStop);
  EXPECT_EQ(doc.Save().alignedTabCount, 1);
}

// A mark with no stop still sends a tab left pending by the mark before it; that tab stands in
// for the byte 9 that follows, as for any mark.
TEST(AlignedTabs, MarkWithoutStopStillSendsPendingTab) {
  TestDocument doc(Bytes({6, 11, 9, "c", 10, 6, "x", 9, "d"}));
  SaveBlock block = doc.Save();
  block.alignedTabCount = 29;  // the last stop
  doc.Restore(block);
  EXPECT_EQ(doc.Read(), kStart + AlignedList({{29, 'c'}}) + kTab + CharsTrace("c") + kEmptyFormatLine + kPara + kTab +
                            CharsTrace("xd") + kEndOfDoc);
  EXPECT_EQ(doc.Save().alignedTabCount, 30);
}

// A host's save block may hold any count. Outside 0..29 the marks take no tab (and touch nothing
// outside the 30 stops) until a byte 13 sets the count to 0.
TEST(AlignedTabs, CountFromSaveBlockOutsideTheStops) {
  for (int16_t count : {int16_t{-1}, int16_t{30}, int16_t{31}, int16_t{32767}, int16_t{-32768}}) {
    SCOPED_TRACE("count " + std::to_string(count));
    TestDocument doc(Bytes({"a", 6, "b", 9, "c", 13, 6, "d", 9, "e"}));
    doc.AnswerBreaks(1);
    SaveBlock block = doc.Save();
    block.alignedTabCount = count;
    doc.Restore(block);
    EXPECT_EQ(doc.Read(), kStart + CharsTrace("ab") + kTab + CharsTrace("c") + kParaStop);
    EXPECT_EQ(doc.Save().alignedTabCount, 0);
    EXPECT_EQ(doc.Read(), kStart + AlignedList({{0, 'e'}}) + kTab + CharsTrace("de") + kEndOfDocStop);
    EXPECT_EQ(doc.Save().alignedTabCount, 1);
  }
}

TEST(AlignedTabs, CountFromSaveBlockOnTheLastStop) {
  TestDocument doc(Bytes({"a", 6, "b", 9, "c"}));
  SaveBlock block = doc.Save();
  block.alignedTabCount = 29;
  doc.Restore(block);
  EXPECT_EQ(doc.Read(), kStart + CharsTrace("a") + AlignedList({{29, 'c'}}) + kTab + CharsTrace("bc") + kEndOfDoc);
  EXPECT_EQ(doc.Save().alignedTabCount, 30);
}

}  // namespace
