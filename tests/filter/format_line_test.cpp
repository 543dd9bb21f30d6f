// format_line_test.cpp -- byte 11: a format line's echo, its I, J, L and R keys, the end-of-line
// step, the end of the data inside a line, and the re-read that starts every later chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "proc_data.h"
#include "test_document.h"

using namespace sprinttest;

namespace {

std::string C(const std::string& text) { return CharsTrace(text); }
std::string Indents(int left, int right, int first) {
  return "SetFormat 13 " + std::to_string(left) + " " + std::to_string(right) + " " + std::to_string(first) + "\n";
}
std::string Align(int code) { return "SetFormat 12 " + std::to_string(code) + " 0 0\n"; }
std::string Spacing(int height) { return "SetSpacing 3 " + std::to_string(height) + " 0 0\n"; }
std::string On(int id) { return "SetFormat 8 " + std::to_string(id) + " 1 0\n"; }

const std::string kStart = DefaultLayoutTrace() + Spacing(240);  // a chunk before any format line
const std::string kPara = "EmitBreak 1 0 -> 0\n";
const std::string kParaStop = "EmitBreak 1 0 -> 1\n";
const std::string kEnd = "EmitBreak 2 0 -> 0\n";
const std::string kEndStop = "EmitBreak 2 0 -> 1\n";
// The end-of-line step of a line without T, when first indent and alignment need no reset.
const std::string kPlainFinish = Spacing(240) + PlainTabListTrace();

// The layout fields a line leaves, in one readable line.
std::string LayoutOf(const ProcData* pd) {
  return "first " + std::to_string(pd->save.firstIndent) + " left " + std::to_string(pd->leftIndent) + " right " +
         std::to_string(pd->rightMargin) + " align " + std::to_string(pd->save.alignment) + " height " +
         std::to_string(pd->save.lineHeight);
}
std::string Layout(uint32_t first, uint32_t left, uint32_t right = 9360, int align = 1, int height = 240) {
  return "first " + std::to_string(first) + " left " + std::to_string(left) + " right " + std::to_string(right) +
         " align " + std::to_string(align) + " height " + std::to_string(height);
}

// ---- One reading ----

TEST(FormatLine, WorkedExampleCallForCall) {
  TestDocument doc(Bytes({11, "L10,R60,I5,J C,Spacing 2li,T4 8 12", 13, 10}));
  EXPECT_EQ(doc.Read(), kStart + C("L10,R60,I5,") + Indents(1440, 720, 720) + C("J") + Align(3) + C(",ST4 8 12") +
                            Spacing(480) + PlainTabListTrace(4, 4) + kPara + kEnd);
  EXPECT_EQ(LayoutOf(doc.proc), Layout(720, 1440, 8640, 3, 480));
  EXPECT_EQ(doc.Save().formatLinePos, 1u);
  EXPECT_EQ(doc.proc->tabInterval, 4);
}

struct LineCase {
  const char* name;
  std::vector<uint8_t> bytes;  // the whole document
  int16_t answer;              // to every break
  std::string calls;           // what one VwStreamRead sends after the default chunk start
  std::string layout;          // LayoutOf afterwards
};

// clang-format off
std::vector<LineCase> LineCases() {
  const std::string n = kPara + kEnd;  // the line's paragraph break and the end of the data
  return {
      {"I before L and R announces the margins stored so far",
       Bytes({11, "I5,L10,R60", 13, 10}), 0,
       C("I5,") + Indents(0, 0, 720) + C("L10,R60") + kPlainFinish + n, Layout(720, 1440, 8640)},
      {"the same line again announces the first one's margins",
       Bytes({11, "I5,L10,R60", 13, 10, 11, "I5,L10,R60", 13, 10}), 0,
       C("I5,") + Indents(0, 0, 720) + C("L10,R60") + kPlainFinish + kPara +
           C("I5,") + Indents(1440, 720, 720) + C("L10,R60") + kPlainFinish + n,
       Layout(720, 1440, 8640)},
      {"L and R without I, first indent 0: no indents call at all",
       Bytes({11, "L10,R60", 13, 10}), 0,
       C("L10,R60") + kPlainFinish + n, Layout(0, 1440, 8640)},
      {"an empty line from the state at open",
       Bytes({11, 10}), 0,
       kPlainFinish + n, Layout(0, 0)},
      {"an empty line resets first indent, margins, tabs and alignment",
       Bytes({11, "I3,L4,R50,J R,T8", 13, 10, 11, 10}), 0,
       C("I3,") + Indents(0, 0, 432) + C("L4,R50,J") + Align(2) + C(",T8") + Spacing(240) + PlainTabListTrace(8, 8) +
           kPara + Spacing(240) + Indents(0, 0, 0) + PlainTabListTrace() + Align(1) + n,
       Layout(0, 0)},
      {"a space does not end a value: I5 L10 is 510 columns",
       Bytes({11, "I5 L10", 13, 10}), 0,
       C("I5 L10") + Indents(0, 0, 73440) + kPlainFinish + n, Layout(73440, 0)},
      {"only three digits count",
       Bytes({11, "L1234", 13, 10}), 0,
       C("L1234") + kPlainFinish + n, Layout(0, 17712)},
      {"a minus sign is echoed and skipped",
       Bytes({11, "L-5", 13, 10}), 0,
       C("L-5") + kPlainFinish + n, Layout(0, 720)},
      {"L without digits keeps the left indent, and the line counts as having L",
       Bytes({11, "L10", 13, 10, 11, "L,", 13, 10}), 0,
       C("L10") + kPlainFinish + kPara + C("L,") + kPlainFinish + n, Layout(0, 1440)},
      {"I without digits sets 0 and says so",
       Bytes({11, "I5", 13, 10, 11, "I,", 13, 10}), 0,
       C("I5") + Indents(0, 0, 720) + kPlainFinish + kPara + C("I,") + Indents(0, 0, 0) + kPlainFinish + n,
       Layout(0, 0)},
      {"a margin past column 65 gives a negative right indent",
       Bytes({11, "R70,I1", 13, 10}), 0,
       C("R70,I1") + Indents(0, -720, 144) + kPlainFinish + n, Layout(144, 0, 10080)},
      {"J before 13 is justified, and sent again when already justified",
       Bytes({11, "J", 13, 10, 11, "J", 13, 10}), 0,
       C("J") + Align(4) + kPlainFinish + kPara + C("J") + Align(4) + kPlainFinish + n, Layout(0, 0, 9360, 4)},
      {"J R and J C send nothing when the alignment matches",
       Bytes({11, "J R", 13, 10, 11, "J R", 13, 10, 11, "J C", 13, 10, 11, "J C", 13, 10}), 0,
       C("J") + Align(2) + kPlainFinish + kPara + C("J") + kPlainFinish + kPara + C("J") + Align(3) + kPlainFinish +
           kPara + C("J") + kPlainFinish + n,
       Layout(0, 0, 9360, 3)},
      {"J L keeps an earlier right alignment, and step 10 leaves it",
       Bytes({11, "J R", 13, 10, 11, "J L", 13, 10}), 0,
       C("J") + Align(2) + kPlainFinish + kPara + C("J") + kPlainFinish + n, Layout(0, 0, 9360, 2)},
      {"JR is justified; the R is J's and the 70 is plain text",
       Bytes({11, "JR70", 13, 10}), 0,
       C("J") + Align(4) + C("70") + kPlainFinish + n, Layout(0, 0, 9360, 4)},
      {"J swallows a byte 10: the line runs on to the next one",
       Bytes({11, "J", 10, "text", 13, 10, "after", 13}), 0,
       C("J") + Align(4) + C("text") + kPlainFinish + kPara + C("after") + n, Layout(0, 0, 9360, 4)},
      {"a byte 10 inside an L value is echoed, and R6 is part of the value",
       Bytes({11, "L5", 10, "R6", 13, 10}), 0,
       C("L5\nR6") + kPlainFinish + n, Layout(0, 8064)},
      {"byte 31 is a space at the top level and itself inside a value",
       Bytes({11, 31, "L5", 31, "0", 13, 10}), 0,
       C(" L5\x1f" "0") + kPlainFinish + n, Layout(0, 7200)},
      {"a tab and a byte 13 at the top level are dropped",
       Bytes({11, 9, 13, "I2", 13, 10}), 0,
       C("I2") + Indents(0, 0, 288) + kPlainFinish + n, Layout(288, 0)},
      {"data ending in a value, host going on: the full end-of-line step",
       Bytes({11, "L5"}), 0,
       C("L5") + kEnd + kPlainFinish + kPara + kEnd, Layout(0, 720)},
      {"data ending in a value, host stopping: nothing of the layout, the value kept",
       Bytes({11, "L5"}), 1,
       C("L5") + kEndStop + kParaStop, Layout(0, 720)},
      {"data ending right after the byte 11",
       Bytes({"x", 11}), 0,
       C("x") + kEnd + kPlainFinish + kPara + kEnd, Layout(0, 0)},
      {"J as the last byte is justified",
       Bytes({11, "J"}), 0,
       C("J") + Align(4) + kEnd + kPlainFinish + kPara + kEnd, Layout(0, 0, 9360, 4)},
      {"data ending after J and a space",
       Bytes({11, "J "}), 0,
       C("J") + kEnd + kPlainFinish + kPara + kEnd, Layout(0, 0, 9360, 1)},
  };
}
// clang-format on

TEST(FormatLine, Lines) {
  for (const LineCase& c : LineCases()) {
    for (uint32_t maxRead : {UINT32_MAX, 1u, 2u}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of at most " + std::to_string(maxRead));
      StreamScript script;
      script.maxRead = maxRead;
      TestDocument doc(c.bytes, script);
      doc.AnswerBreaks(c.answer);
      EXPECT_EQ(doc.Read(), kStart + c.calls);
      EXPECT_EQ(LayoutOf(doc.proc), c.layout);
    }
  }
}

// ---- The re-read at every chunk start ----

// The line sets L and R after I, so its own reading announces the margins of the state at open,
// and every re-read announces its own. J C is sent once; the re-read finds it matching.
const std::vector<uint8_t> kParagraphs =
    Bytes({"Intro", 13, 10, 11, "I5,L10,R60,J C,Spacing 1.5li,T4 8", 13, 10, "one", 13, 10, 2, "two", 13, 10, "three"});
const std::string kRead = C("I5,") + Indents(0, 0, 720) + C("L10,R60,J") + Align(3) + C(",ST4 8") + Spacing(360) +
                          PlainTabListTrace(4, 4);
std::string Reread(int left, int right) {  // J C finds the alignment matching
  return C("I5,") + Indents(left, right, 720) + C("L10,R60,J") + C(",ST4 8") + Spacing(360) + PlainTabListTrace(4, 4);
}
const std::string kReread = Reread(1440, 720);

TEST(FormatLine, EveryLaterChunkStartsWithTheLineReadAgain) {
  for (uint32_t maxRead : {UINT32_MAX, 1u, 7u}) {
    SCOPED_TRACE("reads of at most " + std::to_string(maxRead));
    StreamScript script;
    script.maxRead = maxRead;
    TestDocument doc(kParagraphs, script);
    doc.AnswerBreaks(SF_BREAK_STOP);
    const std::vector<Chunk> chunks = ReadChunks(doc);
    ASSERT_EQ(chunks.size(), 5u);
    EXPECT_EQ(chunks[0].trace, kStart + C("Intro") + kParaStop);
    EXPECT_EQ(chunks[1].trace, kStart + kRead + kParaStop);
    EXPECT_EQ(chunks[2].trace, kReread + C("one") + kParaStop);
    EXPECT_EQ(chunks[3].trace, kReread + On(2) + C("two") + kParaStop);
    EXPECT_EQ(chunks[4].trace, kReread + On(2) + C("three") + kEndStop);
    EXPECT_EQ(doc.Tell(), kParagraphs.size());
    EXPECT_EQ(doc.Save().formatLinePos, 8u);
    EXPECT_EQ(LayoutOf(doc.proc), Layout(720, 1440, 8640, 3, 360));

    // The same instance, sent back to each boundary after the line, reads the same again.
    for (size_t i = 2; i < chunks.size(); ++i) {
      SCOPED_TRACE("back at " + std::to_string(chunks[i].offset));
      doc.Restore(chunks[i].block);
      EXPECT_EQ(doc.Seek(chunks[i].offset), 0);
      EXPECT_EQ(doc.Read(), chunks[i].trace);
    }
  }
}

// A fresh instance resumed after the line has read no line yet: its I key announces the margins
// it holds, those of the state at open, as the line's first reading did, while the alignment
// comes back with the block. The host learns the line's own margins only at the chunk after.
TEST(FormatLine, FreshInstanceResumedAfterTheLineAnnouncesTheMarginsItHolds) {
  TestDocument doc(kParagraphs);
  doc.AnswerBreaks(SF_BREAK_STOP);
  const std::vector<Chunk> chunks = ReadChunks(doc);
  ASSERT_EQ(chunks.size(), 5u);
  for (size_t i = 2; i < chunks.size(); ++i) {
    SCOPED_TRACE("resumed at " + std::to_string(chunks[i].offset));
    TestDocument fresh(kParagraphs);
    fresh.AnswerBreaks(SF_BREAK_STOP);
    fresh.Restore(chunks[i].block);
    EXPECT_EQ(fresh.Seek(chunks[i].offset), 0);
    ASSERT_EQ(chunks[i].trace.substr(0, kReread.size()), kReread);
    EXPECT_EQ(fresh.Read(), Reread(0, 0) + chunks[i].trace.substr(kReread.size()));
    if (i + 1 < chunks.size()) {
      EXPECT_EQ(fresh.Read(), chunks[i + 1].trace);
    }
  }
}

// A line that runs to the end of the data, read a chunk at a time: every chunk start re-reads it
// up to the end of the data, where the host's stop leaves its layout unannounced.
TEST(FormatLine, LineRunningToTheEndReadAgainAtEachChunkStart) {
  const std::vector<uint8_t> bytes = Bytes({"a", 13, 11, "I2,T6"});
  TestDocument doc(bytes);
  doc.AnswerBreaks(SF_BREAK_STOP);
  const std::string line = C("I2,") + Indents(0, 0, 288) + C("T6") + kEndStop;
  EXPECT_EQ(doc.Read(), kStart + C("a") + kParaStop);
  EXPECT_EQ(doc.Read(), kStart + line + kParaStop);
  EXPECT_EQ(doc.Tell(), bytes.size());
  for (int again = 0; again < 2; ++again) EXPECT_EQ(doc.Read(), line + kEndStop);
  EXPECT_EQ(doc.Tell(), bytes.size());

  // A host that lets the end pass gets the whole layout at the line and at every chunk start.
  doc.AnswerBreaks(0);
  const std::string finished = C("I2,") + Indents(0, 0, 288) + C("T6") + kEnd + Spacing(240) + PlainTabListTrace(6, 6);
  EXPECT_EQ(doc.Read(), finished + kEnd);
}

// A save block whose format-line offset lies past the end of the stream: the chunk start finds
// the end of the data where the line should be, and the chunk then goes on where it stood.
TEST(FormatLine, FormatLineOffsetPastTheEndOfTheStream) {
  const std::vector<uint8_t> bytes = Bytes({"ab", 13, 10, "cd"});
  const auto size = static_cast<uint32_t>(bytes.size());
  for (uint32_t pos : {size, size + 1000, 0x7FFFFFFFu, 0xFFFFFFFEu}) {
    SCOPED_TRACE("formatLinePos " + std::to_string(pos));
    {
      TestDocument doc(bytes);
      SaveBlock b = doc.Save();
      b.formatLinePos = pos;
      doc.Restore(b);
      EXPECT_EQ(doc.Read(), kEnd + kPlainFinish + C("ab") + kPara + C("cd") + kEnd);
      EXPECT_EQ(doc.Tell(), size);
      EXPECT_EQ(doc.Save().formatLinePos, pos);
    }
    {
      TestDocument doc(bytes);
      doc.AnswerBreaks(SF_BREAK_STOP);
      SaveBlock b = doc.Save();
      b.formatLinePos = pos;
      b.attrFlags[0] = 1;  // attribute 2 on: the attributes still follow the layout
      doc.Restore(b);
      EXPECT_EQ(doc.Read(), kEndStop + On(2) + C("ab") + kParaStop);
      EXPECT_EQ(doc.Tell(), 3u);
      EXPECT_EQ(doc.Read(), kEndStop + On(2) + C("cd") + kEndStop);
      EXPECT_EQ(doc.Tell(), size);
    }
  }
}

// ---- A long line costs each chunk start a bounded amount ----

// "" when the traces are equal; else the line number and the two lines where they first differ.
std::string FirstDifference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const size_t from = got.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  const auto lineOf = [start](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
  const auto number = std::count(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(start), '\n') + 1;
  return "line " + std::to_string(number) + ": got '" + lineOf(got) + "', want '" + lineOf(want) + "'";
}

// The first SF_FORMAT_LINE_MAX bytes after the 11 count; the rest of a longer line, up to its
// next byte 10, is skipped: not echoed, no keys, and a key cut there ends as at the end of the
// data. The line reads the same in the text and at every chunk start.
TEST(FormatLine, OnlyTheFirstBytesOfALongLineCount) {
  constexpr size_t kMax = SF_FORMAT_LINE_MAX;
  struct Case {
    const char* name;
    std::string line;       // between the 11 and its 13, 10
    std::string counts;     // what is echoed of it
    int firstTab, tabStep;  // the tab list it gives
  };
  const std::string inside = std::string(kMax - 6, 'a') + "T4 6";  // with its 13, the 10 is the last byte that counts
  const std::string across = std::string(kMax - 3, 'a') + "T4 6";  // the 6 is the first byte past them
  for (const Case& c : std::vector<Case>{
           {"the line and its 10 fill the bytes that count", std::string(kMax - 2, 'a'), std::string(kMax - 2, 'a'), 5,
            5},
           {"the 10 falls just past them", std::string(kMax - 1, 'a'), std::string(kMax - 1, 'a'), 5, 5},
           {"the 13 falls just past them", std::string(kMax, 'a'), std::string(kMax, 'a'), 5, 5},
           {"text past them", std::string(kMax + 1, 'a'), std::string(kMax, 'a'), 5, 5},
           {"far past them", std::string(8 * kMax, 'a'), std::string(kMax, 'a'), 5, 5},
           {"a T key inside them", inside, inside, 4, 2},
           {"a T key cut: its 6 does not count", across, across.substr(0, kMax), 4, 4},
       }) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = Bytes({11});
    bytes.insert(bytes.end(), c.line.begin(), c.line.end());
    bytes = Join({bytes, Bytes({13, 10, "x", 13})});
    TestDocument doc(bytes);
    doc.AnswerBreaks(SF_BREAK_STOP);
    // Compared whole, but reported by the first line that differs: the traces are long.
    const std::string line = C(c.counts) + Spacing(240) + PlainTabListTrace(c.firstTab, c.tabStep);
    EXPECT_EQ(FirstDifference(doc.Read(), kStart + line + kParaStop), "");
    EXPECT_EQ(doc.Tell(), bytes.size() - 2) << "the line ends at its byte 10";
    EXPECT_EQ(FirstDifference(doc.Read(), line + C("x") + kParaStop), "");
    EXPECT_EQ(FirstDifference(doc.Read(), line + kEndStop), "");
    EXPECT_EQ(doc.lastResult, 0);
  }
}

// Where the bytes that count end inside a value, the value ends there, and the line at the next
// byte 10, although the whole value would have taken that 10 in. With no byte 10 after them the
// line runs to the end of the data, which its end-of-document break says.
TEST(FormatLine, LongLineCutInsideAValue) {
  constexpr size_t kMax = SF_FORMAT_LINE_MAX;
  const std::string before = std::string(kMax - 2, 'a');
  {
    TestDocument doc(Join({Bytes({11}), Bytes({before.c_str(), "L5", 10, "R6", 13, 10, "x"})}));
    EXPECT_EQ(
        FirstDifference(doc.Read(), kStart + C(before + "L5") + kPlainFinish + kPara + C("R6") + kPara + C("x") + kEnd),
        "");
    EXPECT_EQ(LayoutOf(doc.proc), Layout(0, 720));
  }
  {
    TestDocument doc(Join({Bytes({11}), Bytes({before.c_str(), "L5", "R6"})}));
    doc.AnswerBreaks(SF_BREAK_STOP);
    EXPECT_EQ(FirstDifference(doc.Read(), kStart + C(before + "L5") + kEndStop + kParaStop), "");
    EXPECT_EQ(FirstDifference(doc.Read(), C(before + "L5") + kPlainFinish + kEndStop), "")
        << "read again, the line ends where its bytes that count do";
  }
}

// The end of the data is none of the bytes that count: once they are read, the stream is asked
// for the byte after them before anything else is sent. With the stream's calls in the trace:
// - a line the data ends inside a value reads the same, call for call, whether it ends within the
//   bytes that count or right after them (each end of the data asked of the stream);
// - an I or J key cut by the bound asks for the byte after it before it sends its SetFormat.
TEST(FormatLine, TheByteAfterTheBoundIsAskedForBeforeAnythingIsSent) {
  constexpr size_t kMax = SF_FORMAT_LINE_MAX;
  const auto tell = [](size_t at) { return "Tell -> " + std::to_string(at) + "\n"; };
  const auto read = [](size_t got) { return "Read 2048 -> " + std::to_string(got) + "\n"; };
  for (size_t length : {kMax - 1, kMax}) {
    SCOPED_TRACE(std::to_string(length) + " bytes after the 11, the data ending inside the I value");
    const std::string line = "I" + std::string(length - 1, '5');
    TestDocument doc(Join({Bytes({11}), Bytes({line.c_str()})}));
    doc.JournalStreamCalls();
    const size_t size = length + 1;
    const std::string dataEnds = tell(size) + read(0);  // every end of the data is asked of the stream
    EXPECT_EQ(
        FirstDifference(doc.Read(), kStart + tell(0) + read(size) + C(line) + dataEnds + Indents(0, 0, 555 * 144) +
                                        dataEnds + kEnd + kPlainFinish + kPara + dataEnds + kEnd),
        "");
  }
  struct Case {
    const char* name;
    std::string counts;    // the bytes that count, after the 11
    std::string rest;      // the rest of the line, from the byte after them
    std::string keyCalls;  // what the key sends once it has that byte
  };
  for (const Case& c : std::vector<Case>{
           {"an I key cut by the bound", std::string(kMax - 3, 'a') + "I55", "55", Indents(0, 0, 55 * 144)},
           {"a J key cut by the bound", std::string(kMax - 1, 'a') + "J", " R", Align(4)},
       }) {
    SCOPED_TRACE(c.name);
    // The first Read ends with the bytes that count: the byte after them needs another.
    StreamScript script;
    script.maxRead = static_cast<uint32_t>(1 + kMax);
    const std::vector<uint8_t> bytes = Join({Bytes({11}), Bytes({(c.counts + c.rest).c_str(), 13, 10, "x", 13})});
    TestDocument doc(bytes, script);
    doc.JournalStreamCalls();
    EXPECT_EQ(FirstDifference(doc.Read(), kStart + tell(0) + read(1 + kMax) + C(c.counts) + tell(1 + kMax) +
                                              read(bytes.size() - 1 - kMax) + c.keyCalls + kPlainFinish + kPara +
                                              C("x") + kPara + tell(bytes.size()) + read(0) + kEnd),
              "");
  }
}

// A format line that runs to the end of the data, after an older line whose left indent its I
// key announces, read chunk by chunk: the chunk at the end, read again from its boundary, sends
// the same calls every time.
// - While all its bytes count (the end of the data is no byte of it, so a line may fill them
//   exactly), it reads as the data ends it, in the text and again: its end-of-document break, then
//   its layout unless the host stops there, when the older margins stay.
// - A longer line read again ends where its bytes that count do, as at its byte 10: its layout is
//   announced without asking. Where it stands in the text the host may stop at its end-of-document
//   break; the margins and tabs are then still the line's own, as a reading again leaves them, so
//   that its I key announces the same indents at every chunk start.
TEST(FormatLine, LineRunningToTheEndReadsTheSameAtEveryChunkStart) {
  constexpr size_t kMax = SF_FORMAT_LINE_MAX;
  const std::string older = C("L5") + kPlainFinish;  // left indent 720
  for (size_t length : {kMax - 1, kMax, kMax + 1, 3 * kMax}) {
    for (int16_t endAnswer : {int16_t{SF_BREAK_STOP}, int16_t{0}}) {
      SCOPED_TRACE(std::to_string(length) + " bytes after the 11, end-of-document breaks answered " +
                   std::to_string(endAnswer));
      const std::string line = "I" + std::string(length - 1, 'a');
      TestDocument doc(Join({Bytes({11, "L5", 13, 10, 11}), Bytes({line.c_str()})}));
      doc.recorder.SetBreakAnswer(
          [endAnswer](uint32_t kind) { return kind == SF_BREAK_DOCUMENT ? endAnswer : int16_t{SF_BREAK_STOP}; });
      const std::vector<Chunk> chunks = ReadChunks(doc);
      ASSERT_EQ(chunks.size(), 3u) << "the older line, this line, the end";

      const bool longer = length > kMax;
      const std::string echo = C(line.substr(0, kMax));
      const std::string end = endAnswer == SF_BREAK_STOP ? kEndStop : kEnd;
      const std::string stopsOrFinishes = endAnswer == SF_BREAK_STOP ? kEndStop : kEnd + kPlainFinish;
      // In the text the I key announces the older line's margins, and the data ends the line.
      EXPECT_EQ(FirstDifference(chunks[1].trace, older + echo + Indents(720, 0, 0) + stopsOrFinishes + kParaStop), "");
      // Again at the end, the margins are the older line's only while the host stops a line whose
      // bytes all count at its end; a longer line ends, without asking, where its bytes that count do.
      const int left = !longer && endAnswer == SF_BREAK_STOP ? 720 : 0;
      const std::string again = longer ? echo + Indents(0, 0, 0) + kPlainFinish + end
                                       : echo + Indents(left, 0, 0) + stopsOrFinishes + end;
      EXPECT_EQ(FirstDifference(chunks[2].trace, again), "");
      for (int repeat = 0; repeat < 2; ++repeat) {
        doc.Restore(chunks[2].block);
        ASSERT_EQ(doc.Seek(chunks[2].offset), 0);
        EXPECT_EQ(FirstDifference(doc.Read(), again), "") << "read again from its boundary, time " << repeat + 1;
      }
    }
  }
}

// A long format line and then a chunk per byte: each chunk start reads the line again. The
// host calls (routines and stream operations) and the bytes read stay within the header's bound,
// 64 calls and 16 bytes per byte of the document plus 6,000 calls and 8 KiB per VwStreamRead,
// for hosts that read whole windows or one byte at a time.
TEST(FormatLine, WorkOfAChunkedReadingIsLinearInTheDocument) {
  const std::vector<uint8_t> bytes = Join(
      {Bytes({11}), std::vector<uint8_t>(8 * SF_FORMAT_LINE_MAX, 'A'), Bytes({10}), std::vector<uint8_t>(1024, 13)});
  for (uint32_t maxRead : {UINT32_MAX, 1u}) {
    SCOPED_TRACE("reads of at most " + std::to_string(maxRead));
    StreamScript script;
    script.maxRead = maxRead;
    TestDocument doc(bytes, script);
    doc.AnswerBreaks(SF_BREAK_STOP);
    uint64_t routineCalls = 0, readCalls = 0;
    for (; readCalls < 5000 && doc.recorder.lastBreakKind() != SF_BREAK_DOCUMENT; ++readCalls) {
      const std::string trace = doc.Read();
      routineCalls += static_cast<uint64_t>(std::count(trace.begin(), trace.end(), '\n'));
    }
    EXPECT_EQ(readCalls, 1026u) << "one chunk for the line, one per byte 13, one for the end";
    const uint64_t hostCalls = routineCalls +
                               static_cast<uint64_t>(doc.stream.reads + doc.stream.seeks + doc.stream.tells);
    EXPECT_LE(hostCalls, 64 * bytes.size() + 6000 * readCalls);
    EXPECT_LE(doc.stream.bytesRead, 16 * bytes.size() + 8192 * readCalls);
  }
}

}  // namespace
