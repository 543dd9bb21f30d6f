// attributes_test.cpp -- the attribute bytes, the eight-deep stack, the 10/11 pair and the
// re-announcement at every chunk start, including save blocks that a host got wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "test_document.h"

using namespace sprinttest;

namespace {

// attrFlags[i] is the flag of this id; also the order of the chunk start's re-announcement.
constexpr int kFlagIds[7] = {2, 4, 13, 12, 11, 10, 3};
constexpr int kStackSize = 8;
constexpr uint8_t kSentinel = 0x5A;  // stored in the unused byte right after attrStack

std::string On(int id) { return "SetFormat 8 " + std::to_string(id) + " 1 0\n"; }
std::string Off(int id) { return "SetFormat 8 " + std::to_string(id) + " 0 0\n"; }
std::string C(const std::string& text) { return CharsTrace(text); }
const std::string kPara = "EmitBreak 1 0 -> 0\n";
const std::string kEnd = "EmitBreak 2 0 -> 0\n";
// What a chunk before any format line sends before its attributes.
std::string Start() { return DefaultLayoutTrace() + "SetSpacing 3 240 0 0\n"; }

// The on calls that a chunk start sends for these flags.
std::string Reissue(const SaveBlock& b) {
  std::string s;
  for (int i = 0; i < 7; ++i)
    if (b.attrFlags[i] != 0) s += On(kFlagIds[i]);
  return s;
}

// The attribute state in one readable line: the ids whose flag is set (with the value when it
// is not 1), the guard, the depth and the stack entries below it.
std::string StateOf(const SaveBlock& b) {
  std::string s = "on:";
  for (int i = 0; i < 7; ++i) {
    if (b.attrFlags[i] == 0) continue;
    s += " " + std::to_string(kFlagIds[i]);
    if (b.attrFlags[i] != 1) s += "=" + std::to_string(b.attrFlags[i]);
  }
  s += "; guard " + std::to_string(b.endGuard) + "; depth " + std::to_string(b.attrDepth) + "; stack:";
  int used = std::clamp<int>(b.attrDepth, 0, kStackSize);
  for (int i = 0; i < used; ++i) s += " " + std::to_string(b.attrStack[i]);
  return s;
}

std::vector<uint8_t> Repeat(int byte, int times) {
  return std::vector<uint8_t>(static_cast<size_t>(times), static_cast<uint8_t>(byte));
}

// ---- Byte sequences within one chunk ----

struct SequenceCase {
  const char* what;
  std::vector<uint8_t> bytes;
  std::string calls;  // after the chunk start
  std::string state;  // StateOf the save block at the end
};

TEST(Attributes, ByteSequences) {
  // clang-format off
  const std::vector<SequenceCase> cases = {
      {"open, close, reopen, close twice",
       Bytes({"A", 2, "B", 21, "C", 14, "D", 21, "E", 14, 14, 13}),
       C("A") + On(2) + C("B") + On(4) + C("C") + Off(4) + C("D") + On(4) + C("E") + Off(4) + Off(2) + kPara + kEnd,
       "on:; guard 0; depth 0; stack:"},
      {"each opening byte names its id, and byte 14 closes them newest first",
       Bytes({2, 5, 21, 23, 24, 14, 14, 14, 14, 14}),
       On(2) + On(3) + On(4) + On(13) + On(12) + Off(12) + Off(13) + Off(4) + Off(3) + Off(2) + kEnd,
       "on:; guard 0; depth 0; stack:"},
      {"a second byte 2 sends nothing; with every flag off the next byte 14 only empties the stack",
       Bytes({2, 2, 14, 14}),
       On(2) + Off(2) + kEnd,
       "on:; guard 0; depth 0; stack:"},
      {"a twin entry sends off again while another attribute is on",
       Bytes({5, 2, 2, 14, 14, 14}),
       On(3) + On(2) + Off(2) + Off(2) + Off(3) + kEnd,
       "on:; guard 0; depth 0; stack:"},
      {"byte 15 shields the next byte 14 only",
       Bytes({15, 2, 14}),
       On(2) + kEnd,
       "on: 2; guard 0; depth 1; stack: 2"},
      {"a second byte 15 changes nothing",
       Bytes({15, 15, 2, 14, 14}),
       On(2) + Off(2) + kEnd,
       "on:; guard 0; depth 0; stack:"},
      {"the guard is used up by a byte 14 with nothing open",
       Bytes({15, 14, 2, 14}),
       On(2) + Off(2) + kEnd,
       "on:; guard 0; depth 0; stack:"},
      {"the guard outlasts a paragraph end",
       Bytes({2, 15, 13, 14, "x"}),
       On(2) + kPara + C("x") + kEnd,
       "on: 2; guard 0; depth 1; stack: 2"},
      {"an unused guard stays set",
       Bytes({15, "x"}),
       C("x") + kEnd,
       "on:; guard 1; depth 0; stack:"},
      {"byte 14 with nothing open",
       Bytes({14, "x", 14}),
       C("x") + kEnd,
       "on:; guard 0; depth 0; stack:"},
      {"17 17 19 19 19 steps the pair",
       Bytes({17, 17, 19, 19, 19}),
       On(10) + Off(10) + On(11) + kEnd,
       "on: 11; guard 0; depth 1; stack: 11"},
      {"from 11, two bytes 17 give 10",
       Bytes({19, 17, 17}),
       On(11) + Off(11) + On(10) + kEnd,
       "on: 10; guard 0; depth 1; stack: 10"},
      {"the pair drops the newest entry unread",
       Bytes({19, 2, 17, 14}),
       On(11) + On(2) + Off(11) + Off(11) + kEnd,
       "on: 2; guard 0; depth 0; stack:"},
      {"eight bytes 2 fill the stack; 13 is on but not recorded",
       Join({Repeat(2, 8), {23}}),
       On(2) + On(13) + kEnd,
       "on: 2 13; guard 0; depth 8; stack: 2 2 2 2 2 2 2 2"},
      {"no byte 14 closes an attribute opened on a full stack",
       Join({Repeat(2, 8), {23}, Repeat(14, 9)}),
       On(2) + On(13) + Off(2) + Off(2) + Off(2) + Off(2) + Off(2) + Off(2) + Off(2) + Off(2) + kEnd,
       "on: 13; guard 0; depth 0; stack:"},
      {"the pair still switches off on a full stack",
       Join({Repeat(2, 8), {17, 19}}),
       On(2) + On(10) + Off(10) + kEnd,
       "on: 2; guard 0; depth 7; stack: 2 2 2 2 2 2 2"},
      {"attributes stay on across paragraphs",
       Bytes({2, "a", 13, 10, "b", 14}),
       On(2) + C("a") + kPara + C("b") + Off(2) + kEnd,
       "on:; guard 0; depth 0; stack:"},
  };
  // clang-format on
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestDocument doc(c.bytes);
    EXPECT_EQ(doc.Read(), Start() + c.calls);
    EXPECT_EQ(StateOf(doc.Save()), c.state);
  }
}

// ---- Chunk starts ----

TEST(Attributes, ChunkStartSwitchesOnAgainInStorageOrder) {
  // Opened as 12 then 2; the next chunk announces 2 then 12, after its layout.
  TestDocument doc(Bytes({24, 2, "x", 13, "y"}));
  doc.AnswerBreaks(SF_BREAK_STOP);
  EXPECT_EQ(doc.Read(), Start() + On(12) + On(2) + C("x") + "EmitBreak 1 0 -> 1\n");
  EXPECT_EQ(doc.Read(), Start() + On(2) + On(12) + C("y") + "EmitBreak 2 0 -> 1\n");

  // Six of them opened in another order; 11 cannot be on beside 10.
  TestDocument six(Bytes({5, 24, 21, 17, 2, 23, 13, "z"}));
  six.AnswerBreaks(SF_BREAK_STOP);
  six.Read();
  const std::string sixOn = On(2) + On(4) + On(13) + On(12) + On(10) + On(3);
  EXPECT_EQ(six.Read(), Start() + sixOn + C("z") + "EmitBreak 2 0 -> 1\n");
  // A call after the end of the data announces them again.
  EXPECT_EQ(six.Read(), Start() + sixOn + "EmitBreak 2 0 -> 1\n");
}

TEST(Attributes, ChunkStartAnnouncesThemAfterTheFormatLine) {
  TestDocument doc(Bytes({2, 11, "T8", 13, 10, "x"}));
  doc.AnswerBreaks(SF_BREAK_STOP);
  const std::string first = doc.Read();
  const std::string head = Start() + On(2), tail = "EmitBreak 1 0 -> 1\n";
  ASSERT_EQ(first.rfind(head, 0), 0u) << first;
  ASSERT_EQ(first.substr(first.size() - tail.size()), tail);
  const std::string formatLine = first.substr(head.size(), first.size() - head.size() - tail.size());
  EXPECT_EQ(doc.Read(), formatLine + On(2) + C("x") + "EmitBreak 2 0 -> 1\n");
}

// Opening a document again switches every attribute off without a word to the host; the stack
// entries stay as they were but are no longer in use.
TEST(Attributes, StreamOpenClearsTheAttributeState) {
  TestDocument doc(Bytes({2, 21, 15, 13, "x"}));
  doc.AnswerBreaks(SF_BREAK_STOP);
  doc.Read();
  EXPECT_EQ(StateOf(doc.Save()), "on: 2 4; guard 1; depth 2; stack: 2 4");
  VwStreamOpen(nullptr, nullptr, nullptr, &doc.info, doc.proc);
  const SaveBlock b = doc.Save();
  EXPECT_EQ(StateOf(b), "on:; guard 0; depth 0; stack:");
  EXPECT_EQ(b.attrStack[0], 2);
  EXPECT_EQ(b.attrStack[1], 4);
  EXPECT_EQ(doc.Read(), Start() + C("x") + "EmitBreak 2 0 -> 1\n");
}

TEST(Attributes, ChunkStartAnnouncesAllSevenAndChangesNothing) {
  TestDocument doc(Bytes({"z"}));
  SaveBlock b = doc.Save();
  std::fill(std::begin(b.attrFlags), std::end(b.attrFlags), uint8_t{1});
  b.endGuard = 1;
  b.attrDepth = 3;
  const uint8_t stack[kStackSize] = {13, 4, 2, 9, 9, 9, 9, 9};
  std::memcpy(b.attrStack, stack, sizeof stack);
  doc.Restore(b);
  EXPECT_EQ(doc.Read(), Start() + On(2) + On(4) + On(13) + On(12) + On(11) + On(10) + On(3) + C("z") + kEnd);
  SaveBlock after = doc.Save();
  EXPECT_EQ(std::memcmp(&after, &b, sizeof b), 0) << StateOf(after);
}

// A chunk start leaves the stack entries as they are: a byte 14 after a boundary closes the
// same attribute as without the boundary.
TEST(Attributes, ByteFourteenAfterABoundaryClosesWhatWasOpenedBefore) {
  TestDocument doc(Bytes({2, 21, 13, 14, 14}));
  doc.AnswerBreaks(SF_BREAK_STOP);
  doc.Read();
  EXPECT_EQ(doc.Read(), Start() + On(2) + On(4) + Off(4) + Off(2) + "EmitBreak 2 0 -> 1\n");
}

TEST(Attributes, ChunkBoundariesDoNotChangeWhatIsSent) {
  // clang-format off
  const std::vector<uint8_t> bytes = Bytes({
      "a", 2, "b", 21, "c", 13, 10, 14, "d", 13,       // 4 opened, closed after a boundary
      5, 5, 13, 14, 13, 14, "e", 13,                   // a twin entry split by boundaries
      24, 19, 2, 13, 17, 13, 14, "f", 13,              // the pair drops the entry of 2
      15, 13, 14, "g", 14, 13,                         // the guard crosses a boundary
      2, 2, 2, 2, 2, 2, 2, 13, 2, 23, 13, 14, 14, 13,  // the stack fills across boundaries
      14, 14, 14, 14, 14, 14, 14, 13, 14, "h"});
  // clang-format on
  TestDocument straight(bytes);
  const std::string whole = straight.Read();
  ASSERT_EQ(straight.recorder.lastBreakKind(), uint32_t{SF_BREAK_DOCUMENT});
  ASSERT_EQ(whole.rfind(Start(), 0), 0u);

  TestDocument chunked(bytes);
  chunked.AnswerBreaks(SF_BREAK_STOP);
  std::string joined;
  for (const Chunk& c : ReadChunks(chunked)) {
    const std::string start = Start() + Reissue(c.block);
    ASSERT_EQ(c.trace.rfind(start, 0), 0u) << c.trace;
    joined += c.trace.substr(start.size());
  }
  for (size_t at; (at = joined.find("-> 1\n")) != std::string::npos;) joined.replace(at, 5, "-> 0\n");
  EXPECT_EQ(joined, whole.substr(Start().size()));
}

// The host saves at every boundary, reads on to the end, then goes back to each boundary in
// turn: each resumed chunk repeats what the chunk sent the first time.
TEST(Attributes, ResumedChunkRepeatsItsFirstTrace) {
  // clang-format off
  const std::vector<uint8_t> bytes = Bytes({
      2, "a", 24, 13, 10,  // 2 and 12 on at the boundary
      17, "b", 15, 13,     // the pair and the guard
      14, 21, "c", 13,     // the guarded 14, then 4
      11, "T8", 13, 10,    // a format line
      14, 14, "d", 13, 19, 14, 14, 14, "e"});
  // clang-format on
  TestDocument doc(bytes);
  doc.AnswerBreaks(SF_BREAK_STOP);
  const std::vector<Chunk> chunks = ReadChunks(doc);
  ASSERT_GE(chunks.size(), 6u);
  EXPECT_EQ(chunks[1].trace.rfind(Start() + On(2) + On(12), 0), 0u) << chunks[1].trace;

  for (size_t i = chunks.size(); i-- > 0;) {
    SCOPED_TRACE("chunk " + std::to_string(i));
    doc.Restore(chunks[i].block);
    ASSERT_EQ(doc.Seek(chunks[i].offset), 0);
    EXPECT_EQ(doc.Read(), chunks[i].trace);
  }
  // And once more out of order, from the state the last resumption left.
  for (size_t i : {2u, 0u, 4u, 1u}) {
    SCOPED_TRACE("again chunk " + std::to_string(i));
    doc.Restore(chunks[i].block);
    doc.Seek(chunks[i].offset);
    EXPECT_EQ(doc.Read(), chunks[i].trace);
  }
}

// ---- Save blocks from the host ----

// A block with every flag on, a stack of ids that tell the entries apart, a known alignment and
// a sentinel in the unused byte after the stack: a write at attrStack[-1] or attrStack[8] would
// show in the alignment or the sentinel.
uint8_t& FlagOf(SaveBlock& b, int id) {
  return b.attrFlags[std::find(std::begin(kFlagIds), std::end(kFlagIds), id) - std::begin(kFlagIds)];
}

void SetAllFlags(SaveBlock& b, uint8_t value) { std::fill(std::begin(b.attrFlags), std::end(b.attrFlags), value); }

constexpr uint8_t kStockStack[kStackSize] = {2, 3, 4, 10, 11, 12, 2, 13};

SaveBlock StockBlock(int16_t depth) {
  TestDocument fresh({});
  SaveBlock b = fresh.Save();
  SetAllFlags(b, 1);
  std::memcpy(b.attrStack, kStockStack, sizeof kStockStack);
  b.unused21 = kSentinel;
  b.attrDepth = depth;
  return b;
}

struct BlockCase {
  std::string what;
  std::function<void(SaveBlock&)> given;  // changes to StockBlock(0)
  std::vector<uint8_t> bytes;
  std::string calls;                     // after the chunk start and its re-announcement
  std::function<void(SaveBlock&)> then;  // the changes the bytes make to the given block
};

void RunBlockCases(const std::vector<BlockCase>& cases) {
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.what);
    SaveBlock given = StockBlock(0);
    c.given(given);
    SaveBlock expected = given;
    c.then(expected);

    TestDocument doc(c.bytes);
    doc.Restore(given);
    EXPECT_EQ(doc.Read(), Start() + Reissue(given) + c.calls + kEnd);
    SaveBlock after = doc.Save();
    EXPECT_EQ(StateOf(after), StateOf(expected));
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0) << "a byte outside the attribute fields changed";
  }
}

auto Depth(int16_t d) {
  return [d](SaveBlock& b) { b.attrDepth = d; };
}

TEST(Attributes, ByteFourteenAtEveryDepth) {
  std::vector<BlockCase> cases;
  for (int16_t d = 1; d <= kStackSize; ++d)
    cases.push_back({"depth " + std::to_string(d), Depth(d), {14}, Off(kStockStack[d - 1]), [d](SaveBlock& b) {
                       b.attrDepth = static_cast<int16_t>(d - 1);
                       FlagOf(b, kStockStack[d - 1]) = 0;
                     }});
  // Beyond 8 the entries in use are the eight there are: the top one is entry 7 (id 13).
  auto popsEntry7 = [](SaveBlock& b) {
    b.attrDepth = 7;
    FlagOf(b, 13) = 0;
  };
  for (int16_t d : {int16_t{9}, int16_t{100}, int16_t{32767}})
    cases.push_back({"depth " + std::to_string(d) + ", past the stack", Depth(d), {14}, Off(13), popsEntry7});
  for (int16_t d : {int16_t{0}, int16_t{-1}, int16_t{-5}, int16_t{-32768}})
    cases.push_back({"depth " + std::to_string(d) + ", nothing open", Depth(d), {14}, "", [](SaveBlock&) {}});
  RunBlockCases(cases);
}

TEST(Attributes, OpeningAtEveryDepth) {
  std::vector<BlockCase> cases;
  auto flag2Off = [](SaveBlock& b) { FlagOf(b, 2) = 0; };
  for (int16_t d = 0; d < kStackSize; ++d)
    cases.push_back({"depth " + std::to_string(d) + ", room on the stack",
                     [d, flag2Off](SaveBlock& b) {
                       b.attrDepth = d;
                       flag2Off(b);
                     },
                     {2},
                     On(2),
                     [d](SaveBlock& b) {
                       FlagOf(b, 2) = 1;
                       b.attrStack[d] = 2;
                       b.attrDepth = static_cast<int16_t>(d + 1);
                     }});
  for (int16_t d : {int16_t{8}, int16_t{9}, int16_t{100}, int16_t{32767}})
    cases.push_back({"depth " + std::to_string(d) + ", no room: on, not recorded",
                     [d, flag2Off](SaveBlock& b) {
                       b.attrDepth = d;
                       flag2Off(b);
                     },
                     {2},
                     On(2),
                     [](SaveBlock& b) { FlagOf(b, 2) = 1; }});
  // A negative depth counts as an empty stack: the id goes to entry 0.
  for (int16_t d : {int16_t{-1}, int16_t{-3}, int16_t{-32768}})
    cases.push_back({"depth " + std::to_string(d) + ", counted as empty", Depth(d), {23}, "", [](SaveBlock& b) {
                       b.attrStack[0] = 13;
                       b.attrDepth = 1;
                     }});
  RunBlockCases(cases);
}

TEST(Attributes, PairAtOddDepths) {
  auto only11 = [](int16_t d) {
    return [d](SaveBlock& b) {
      SetAllFlags(b, 0);
      FlagOf(b, 11) = 1;
      b.attrDepth = d;
    };
  };
  RunBlockCases({
      {"depth 100 drops one",
       only11(100),
       {17},
       Off(11),
       [](SaveBlock& b) {
         FlagOf(b, 11) = 0;
         b.attrDepth = 99;
       }},
      {"negative depth stays", only11(-5), {17}, Off(11), [](SaveBlock& b) { FlagOf(b, 11) = 0; }},
      {"depth 0 stays", only11(0), {17}, Off(11), [](SaveBlock& b) { FlagOf(b, 11) = 0; }},
      {"toward 11 from nothing at depth 9: on, not recorded",
       [](SaveBlock& b) {
         SetAllFlags(b, 0);
         b.attrDepth = 9;
       },
       {19},
       On(11),
       [](SaveBlock& b) { FlagOf(b, 11) = 1; }},
  });
}

TEST(Attributes, FlagsAndGuardOtherThanZeroOrOneCountAsSet) {
  RunBlockCases({
      {"a flag of 7 is re-announced, and byte 2 sends nothing but records",
       [](SaveBlock& b) {
         SetAllFlags(b, 0);
         FlagOf(b, 2) = 7;
       },
       {2},
       "",
       [](SaveBlock& b) {
         b.attrStack[0] = 2;
         b.attrDepth = 1;
       }},
      {"byte 14 clears a flag of 200",
       [](SaveBlock& b) {
         SetAllFlags(b, 0);
         FlagOf(b, 12) = 200;
         b.attrStack[0] = 12;
         b.attrDepth = 1;
       },
       {14},
       Off(12),
       [](SaveBlock& b) {
         FlagOf(b, 12) = 0;
         b.attrDepth = 0;
       }},
      {"byte 17 steps away from an 11 flagged 255",
       [](SaveBlock& b) {
         SetAllFlags(b, 0);
         FlagOf(b, 11) = 255;
         b.attrDepth = 2;
       },
       {17},
       Off(11),
       [](SaveBlock& b) {
         FlagOf(b, 11) = 0;
         b.attrDepth = 1;
       }},
      {"byte 17 finds a 10 flagged 9 on already",
       [](SaveBlock& b) {
         SetAllFlags(b, 0);
         FlagOf(b, 10) = 9;
       },
       {17},
       "",
       [](SaveBlock&) {}},
      {"a guard of 9 shields the byte 14",
       [](SaveBlock& b) {
         b.endGuard = 9;
         b.attrDepth = 3;
       },
       {14},
       "",
       [](SaveBlock& b) { b.endGuard = 0; }},
      {"with every flag off, byte 14 empties a stack of 5",
       [](SaveBlock& b) {
         SetAllFlags(b, 0);
         b.attrDepth = 5;
       },
       {14},
       "",
       [](SaveBlock& b) { b.attrDepth = 0; }},
      {"an entry naming no attribute is closed with the host and touches no flag",
       [](SaveBlock& b) {
         b.attrStack[1] = 99;
         b.attrDepth = 2;
       },
       {14},
       Off(99),
       [](SaveBlock& b) { b.attrDepth = 1; }},
  });
}

}  // namespace
