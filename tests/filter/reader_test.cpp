// reader_test.cpp -- the reader loop: every byte value through the control-byte table, chunk
// boundaries and what each chunk starts with, and save blocks from a host that got them wrong.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "memory.h"
#include "proc_data.h"
#include "test_document.h"

using namespace sprinttest;

namespace {

const std::string kSpacing = "SetSpacing 3 240 0 0\n";
const std::string kStart = DefaultLayoutTrace() + kSpacing;
const std::string kPara = "EmitBreak 1 0 -> 0\n";
const std::string kParaStop = "EmitBreak 1 0 -> 1\n";
const std::string kEnd = "EmitBreak 2 0 -> 0\n";

std::string On(int id) { return "SetFormat 8 " + std::to_string(id) + " 1 0\n"; }
std::string Char(int byte) { return CharsTrace(std::string(1, static_cast<char>(byte))); }

// The host most hosts are: it stops at every paragraph end and lets the end of the data pass.
void StopAtParagraphs(TestDocument& doc) {
  doc.recorder.SetBreakAnswer([](uint32_t kind) { return int16_t(kind == SF_BREAK_PARAGRAPH ? 1 : 0); });
}

// ---- The control-byte table ----

struct ByteClass {
  const char* name;
  std::vector<int> bytes;
  std::function<std::string(int byte)> sends;  // what the byte sends between two text bytes
};

std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int b = first; b <= last; ++b) v.push_back(b);
  return v;
}

std::vector<ByteClass> ByteClasses() {
  const auto nothing = [](int) { return std::string(); };
  const auto attributeId = [](int byte) {
    switch (byte) {
      case 2: return 2;
      case 5: return 3;
      case 21: return 4;
      case 23: return 13;
      case 24: return 12;
      case 17: return 10;  // the pair stepped toward 10 from neither
      default: return 11;  // 19
    }
  };
  return {
      {"text", Range(32, 255), [](int byte) { return Char(byte); }},
      {"shown as a space", {31}, [](int) { return Char(' '); }},
      {"tab", {9}, [](int) { return std::string("EmitSpecial 1\n"); }},
      {"page break", {12}, [](int) { return std::string("EmitSpecial 4\n"); }},
      {"special 6", {28}, [](int) { return std::string("EmitSpecial 6\n"); }},
      {"special 3", {30}, [](int) { return std::string("EmitSpecial 3\n"); }},
      {"paragraph end", {13}, [](int) { return kPara; }},
      {"attribute on", {2, 5, 17, 19, 21, 23, 24}, [=](int byte) { return On(attributeId(byte)); }},
      {"close or guard with nothing open", {14, 15}, nothing},
      {"aligned-tab mark with no tab after it", {6}, nothing},
      {"ignored", {0, 1, 3, 4, 7, 8, 10, 16, 18, 20, 22, 25, 26, 27, 29}, nothing},
  };
}

// Each byte value once, between two text bytes. A byte 11 is left out here: it takes the rest
// of the data as its format line (see the next test).
TEST(Reader, EveryByteValueByItsClass) {
  std::array<int, 256> seen{};
  seen[11] = 1;
  for (const ByteClass& c : ByteClasses()) {
    for (int byte : c.bytes) {
      SCOPED_TRACE(std::string(c.name) + ": byte " + std::to_string(byte));
      ++seen[static_cast<size_t>(byte)];
      TestDocument doc(Bytes({"[", byte, "]"}));
      EXPECT_EQ(doc.Read(), kStart + Char('[') + c.sends(byte) + Char(']') + kEnd);
      EXPECT_EQ(doc.Tell(), 3u);
    }
  }
  for (int byte = 0; byte < 256; ++byte) EXPECT_EQ(seen[static_cast<size_t>(byte)], 1) << "byte " << byte;
}

// Byte 11 starts a format line; here the data ends inside it. The line's own end-of-data break,
// its layout, the break of the format line, and the reader's end of data follow.
TEST(Reader, FormatLineRunningIntoTheEnd) {
  TestDocument doc(Bytes({"[", 11, "]"}));
  EXPECT_EQ(doc.Read(), kStart + Char('[') + Char(']') + kEnd + kSpacing + PlainTabListTrace() + kPara + kEnd);
  EXPECT_EQ(doc.Save().formatLinePos, 2u);
}

// Only the end of the data ends the document, also where a 255 is the last byte of a window.
TEST(Reader, ByteTwoFiftyFiveIsText) {
  std::vector<uint8_t> bytes(2047, 'x');
  for (int b : {255, 255, int{'y'}, 255}) bytes.push_back(static_cast<uint8_t>(b));
  TestDocument doc(bytes);
  EXPECT_EQ(doc.Read(),
            kStart + CharsTrace(std::string(2047, 'x')) + Char(255) + Char(255) + Char('y') + Char(255) + kEnd);
  EXPECT_EQ(doc.Tell(), 2051u);
}

// ---- Chunks ----

TEST(Reader, ParagraphEndWithTheHostGoingOnOrStopping) {
  const std::vector<uint8_t> bytes = Bytes({"AB", 13, 10, "C"});
  {
    TestDocument doc(bytes);
    EXPECT_EQ(doc.Read(), kStart + CharsTrace("AB") + kPara + CharsTrace("C") + kEnd);
    EXPECT_EQ(doc.Tell(), 5u);
  }
  {
    TestDocument doc(bytes);
    doc.AnswerBreaks(SF_BREAK_STOP);
    EXPECT_EQ(doc.Read(), kStart + CharsTrace("AB") + kParaStop);
    EXPECT_EQ(doc.Tell(), 3u);  // just after the byte 13
    EXPECT_EQ(doc.Read(), kStart + CharsTrace("C") + "EmitBreak 2 0 -> 1\n");
    EXPECT_EQ(doc.Tell(), 5u);
  }
}

// Every call after the end starts its chunk again (layout, then the attributes that are on) and
// ends the document again.
TEST(Reader, CallsAfterTheEndRepeatTheChunkStartAndTheEnd) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string chunkStart;  // the layout at the end of the data
  };
  const std::string reread = CharsTrace("L5,") + kSpacing + PlainTabListTrace();
  for (const Case& c : {Case{"default layout", Bytes({5, "A", 24}), kStart},
                        Case{"after a format line", Bytes({5, "A", 24, 11, "L5,", 10}), reread}}) {
    SCOPED_TRACE(c.name);
    TestDocument doc(c.bytes);
    doc.ReadAll();
    for (int again = 0; again < 2; ++again) {
      EXPECT_EQ(doc.Read(), c.chunkStart + On(12) + On(3) + kEnd);
      EXPECT_EQ(doc.Tell(), c.bytes.size());
    }
  }
}

// The end of the document, host answer by host answer: what follows the first end-of-document
// break within the same VwStreamRead, which always returns right after a break. A host that
// answers 1 to every break gets only the format line's paragraph break, or, in a call that
// starts at the end, the attributes and the reader's end.
TEST(Reader, WhatFollowsTheFirstEndOfDocumentBreak) {
  const std::string finish = kSpacing + PlainTabListTrace();
  const auto Break = [](int kind, int answer) {
    return "EmitBreak " + std::to_string(kind) + " 0 -> " + std::to_string(answer) + "\n";
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int16_t endAnswer, paragraphAnswer;
    int readsBefore;          // VwStreamRead calls before the one looked at
    std::string afterTheEnd;  // what that call sends after its first EmitBreak(2, 0)
  };
  const std::vector<uint8_t> inLine = Bytes({5, "A", 11, "L5"});
  for (const Case& c : std::vector<Case>{
           {"plain text: nothing", Bytes({"A"}), 0, 0, 0, ""},
           {"plain text, host stopping: nothing", Bytes({"A"}), 1, 1, 0, ""},
           {"end inside a format line, host going on", inLine, 0, 0, 0, finish + Break(1, 0) + Break(2, 0)},
           {"end inside a format line, host stopping at the end only", inLine, 1, 0, 0, Break(1, 0) + Break(2, 1)},
           {"end inside a format line, host stopping at paragraphs only", inLine, 0, 1, 0, finish + Break(1, 1)},
           {"end inside a format line, host stopping at every break", inLine, 1, 1, 0, Break(1, 1)},
           {"a call at the end re-reading that line, host going on", inLine, 0, 0, 1, finish + On(3) + Break(2, 0)},
           {"a call at the end re-reading that line, host stopping", inLine, 1, 1, 2, On(3) + Break(2, 1)},
       }) {
    SCOPED_TRACE(c.name);
    TestDocument doc(c.bytes);
    doc.recorder.SetBreakAnswer(
        [&c](uint32_t kind) { return kind == SF_BREAK_DOCUMENT ? c.endAnswer : c.paragraphAnswer; });
    for (int i = 0; i < c.readsBefore; ++i) doc.Read();
    const std::string trace = doc.Read();
    const size_t end = trace.find("EmitBreak 2 0");
    ASSERT_NE(end, std::string::npos) << trace;
    EXPECT_EQ(trace.substr(trace.find('\n', end) + 1), c.afterTheEnd);
    EXPECT_EQ(doc.lastResult, 0);
  }
}

// Boundaries lie after a byte 13, after the byte 10 of a format line, and at the end of the
// data. A fresh instance resumed at any of them with the block and offset taken there sends
// what the instance that read on sent.
TEST(Reader, ChunkBoundariesAndResumingThere) {
  const std::vector<uint8_t> bytes = Bytes({"a", 13, 10, "b", 11, "L5,", 10, "c", 13, 11, "R60"});
  TestDocument doc(bytes);
  StopAtParagraphs(doc);
  struct Boundary {
    SaveBlock block;
    uint32_t offset;
    std::string next;  // what the chunk from here sent
  };
  std::vector<Boundary> boundaries;
  std::vector<uint32_t> offsets;
  for (int chunk = 0; chunk < 20 && doc.recorder.lastBreakKind() != SF_BREAK_DOCUMENT; ++chunk) {
    Boundary b{doc.Save(), doc.Tell(), {}};
    b.next = doc.Read();
    boundaries.push_back(b);
    offsets.push_back(doc.Tell());
  }
  EXPECT_EQ(offsets, (std::vector<uint32_t>{2, 9, 11, 15, 15}));
  ASSERT_EQ(boundaries.size(), 5u);
  EXPECT_EQ(boundaries[2].next, CharsTrace("L5,") + kSpacing + PlainTabListTrace() + CharsTrace("c") + kParaStop);

  for (size_t i = 0; i < boundaries.size(); ++i) {
    SCOPED_TRACE("resumed at " + std::to_string(boundaries[i].offset));
    TestDocument resumed(bytes);
    StopAtParagraphs(resumed);
    resumed.Restore(boundaries[i].block);
    EXPECT_EQ(resumed.Seek(boundaries[i].offset), 0);
    EXPECT_EQ(resumed.Read(), boundaries[i].next);
  }
}

// The instance and the window are the only blocks a document costs: reading it chunk by
// chunk, and going back to each boundary, allocates nothing more.
TEST(Reader, NothingIsAllocatedPerChunk) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 300; ++i) {
    const std::vector<uint8_t> para = Bytes({2, "row", 6, "x", 9, "1.5", 14, 13, 11, "L5,T4 8", 13, 10});
    bytes.insert(bytes.end(), para.begin(), para.end());
  }
  const unsigned before = sprint::MemAllocationCount();
  TestDocument doc(bytes);
  EXPECT_EQ(sprint::MemAllocationCount(), before + 2) << "the instance and the read window";
  StopAtParagraphs(doc);
  std::vector<Chunk> chunks = ReadChunks(doc);
  ASSERT_GT(chunks.size(), 600u);
  for (const Chunk& c : chunks) {
    doc.Restore(c.block);
    doc.Seek(c.offset);
    doc.Read();
  }
  EXPECT_EQ(sprint::MemAllocationCount(), before + 2);
}

// ---- Save blocks a host got wrong ----

// A document that works every part of the state a save block carries: attribute bytes far past
// the stack's depth, closes past its bottom, the pair, guards, more aligned-tab marks in one
// paragraph than there are stops, and a format line late on.
std::vector<uint8_t> StateHeavyDocument() {
  std::vector<uint8_t> out;
  const auto add = [&out](const std::vector<uint8_t>& part) { out.insert(out.end(), part.begin(), part.end()); };
  for (int i = 0; i < 12; ++i) {
    add(Bytes({2, "a", 5, 6, "b", 9, ".c", 21, 23, 24, 6, 6, 9, 9, 14, 17, 19, 19, 17, 14, 14, 15, 14, 14}));
    add(Bytes({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 17, 19, 13}));
  }
  for (int i = 0; i < 35; ++i) add(Bytes({6, "x", 9, ".", 5, 14}));
  add(Bytes({13, 6, 9, 11, "I5,T4 8", 10, 6, "y", 9, "z", 2, 14, 14, 13, 6, 9}));
  return out;
}

struct BadBlock {
  std::string name;
  std::function<void(SaveBlock&)> spoil;
};

std::vector<BadBlock> BadBlocks(uint32_t streamSize) {
  std::vector<BadBlock> cases;
  for (int16_t depth : {int16_t{-32768}, int16_t{-1}, int16_t{9}, int16_t{32767}})
    cases.push_back({"attrDepth " + std::to_string(depth), [depth](SaveBlock& b) { b.attrDepth = depth; }});
  for (int16_t count : {int16_t{-32768}, int16_t{-1}, int16_t{30}, int16_t{32767}})
    cases.push_back({"alignedTabCount " + std::to_string(count), [count](SaveBlock& b) { b.alignedTabCount = count; }});
  for (uint8_t flag : {uint8_t{2}, uint8_t{0x80}, uint8_t{0xFF}})
    cases.push_back({"flags " + std::to_string(flag), [flag](SaveBlock& b) {
                       std::memset(b.attrFlags, flag, sizeof b.attrFlags);
                       b.endGuard = flag;
                     }});
  for (uint8_t alignment : {uint8_t{0}, uint8_t{5}, uint8_t{0xFF}})
    cases.push_back({"alignment " + std::to_string(alignment), [alignment](SaveBlock& b) { b.alignment = alignment; }});
  for (uint32_t pos : {streamSize, streamSize + 100, 0x7FFFFFFFu, 0xFFFFFFFEu})
    cases.push_back({"formatLinePos " + std::to_string(pos), [pos](SaveBlock& b) { b.formatLinePos = pos; }});
  cases.push_back({"everything at once", [streamSize](SaveBlock& b) {
                     b.formatLinePos = streamSize + 1;
                     std::memset(b.attrFlags, 0xFF, sizeof b.attrFlags);
                     b.endGuard = 0xFF;
                     b.alignment = 0xFF;
                     std::memset(b.attrStack, 0xFF, sizeof b.attrStack);
                     b.attrDepth = 32767;
                     b.alignedTabCount = 32767;
                     b.lineHeight = 0xFFFF;
                     b.firstIndent = 0xFFFFFFFFu;
                   }});
  return cases;
}

constexpr uint8_t kUnusedMark = 0x5A;  // in the block's unused bytes, which nothing may write

// The routines, userData and block handle: the part of the record no document byte may reach.
std::vector<unsigned char> HostPart(const ProcData* proc) {
  const auto* p = reinterpret_cast<const unsigned char*>(proc);
  return std::vector<unsigned char>(p + offsetof(ProcData, routines), p + sizeof(ProcData));
}

// Whatever the host hands back, VwGetData returns it unchanged, and reading the document stays
// inside the records (the address sanitizer build sees every stray access), writes neither the
// block's unused bytes nor the host's part of the record, and still reaches the end.
TEST(Reader, SaveBlocksFromAHostThatGotThemWrong) {
  const std::vector<uint8_t> bytes = StateHeavyDocument();
  for (const BadBlock& bad : BadBlocks(static_cast<uint32_t>(bytes.size()))) {
    for (bool stopAtParagraphs : {false, true}) {
      SCOPED_TRACE(bad.name + (stopAtParagraphs ? ", a chunk per paragraph" : ", one chunk"));
      TestDocument doc(bytes);
      if (stopAtParagraphs) StopAtParagraphs(doc);
      SaveBlock block = doc.Save();
      bad.spoil(block);
      block.unused21 = kUnusedMark;
      std::memset(block.unused32, kUnusedMark, sizeof block.unused32);
      doc.Restore(block);
      SaveBlock back = doc.Save();
      EXPECT_EQ(0, std::memcmp(&back, &block, sizeof block));

      const std::vector<unsigned char> hostPart = HostPart(doc.proc);
      doc.ReadAll();
      EXPECT_EQ(HostPart(doc.proc), hostPart);
      back = doc.Save();
      EXPECT_EQ(back.unused21, kUnusedMark);
      for (uint8_t b : back.unused32) EXPECT_EQ(b, kUnusedMark);
      EXPECT_EQ(doc.Tell(), bytes.size());
    }
  }
}

}  // namespace
