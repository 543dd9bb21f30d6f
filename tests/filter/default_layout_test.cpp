// default_layout_test.cpp -- the layout every chunk starts with until the document's first format line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_document.h"

using namespace sprinttest;

namespace {

constexpr int kFirstStop = 720;   // twips: five columns
constexpr int kLastStop = 21600;  // thirty stops of five columns

// Written out here rather than taken from the test support, so that the support's own
// DefaultLayoutTrace is checked too.
std::string ExpectedLayout(uint32_t lineHeight = 240) {
  std::string s = "SetFormat 21 0 0 0\n";
  for (int at = kFirstStop; at <= kLastStop; at += kFirstStop) s += "EmitTabStop 1 0 0 " + std::to_string(at) + "\n";
  return s + "SetFormat 23 0 0 0\nSetFormat 12 1 0 0\nSetSpacing 3 " + std::to_string(lineHeight) + " 0 0\n";
}

// The list an aligned-tab mark sends when only stop 0 is aligned, on character ch.
std::string AlignedListTrace(int ch) {
  std::string s = "SetFormat 21 0 0 0\nEmitTabStop 4 " + std::to_string(ch) + " 32 720\n";
  for (int at = 2 * kFirstStop; at <= kLastStop; at += kFirstStop)
    s += "EmitTabStop 1 0 32 " + std::to_string(at) + "\n";
  return s + "SetFormat 23 0 0 0\n";
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

TEST(DefaultLayout, FirstReadSendsItBeforeAnythingElse) {
  TestDocument doc(Bytes({"Hi"}));
  EXPECT_EQ(doc.Read(), ExpectedLayout() + CharsTrace("Hi") + "EmitBreak 2 0 -> 0\n");
  EXPECT_EQ(ExpectedLayout(), DefaultLayoutTrace() + "SetSpacing 3 240 0 0\n");
}

TEST(DefaultLayout, SpacingTakesTheRestoredLineHeightAndKeepsTheOtherFields) {
  for (uint16_t height : {uint16_t{0}, uint16_t{1}, uint16_t{480}, uint16_t{65535}}) {
    SCOPED_TRACE(height);
    TestDocument doc(Bytes({"x"}));
    SaveBlock b = doc.Save();
    b.lineHeight = height;
    b.firstIndent = 1234;
    b.alignment = 3;  // the default layout announces left alignment but keeps the stored code
    doc.Restore(b);
    EXPECT_EQ(doc.Read(), ExpectedLayout(height) + CharsTrace("x") + "EmitBreak 2 0 -> 0\n");
    SaveBlock after = doc.Save();
    EXPECT_EQ(after.lineHeight, height);
    EXPECT_EQ(after.firstIndent, 1234u);
    EXPECT_EQ(after.alignment, 3);
  }
}

TEST(DefaultLayout, EveryChunkBeforeTheFirstFormatLineStartsWithIt) {
  TestDocument doc(Bytes({"a", 13, 10, "b", 13, 11, "T8", 13, 10, "c", 13, "d"}));
  doc.AnswerBreaks(SF_BREAK_STOP);
  const std::vector<Chunk> chunks = ReadChunks(doc);
  ASSERT_EQ(chunks.size(), 5u);
  EXPECT_EQ(chunks[0].trace, ExpectedLayout() + CharsTrace("a") + "EmitBreak 1 0 -> 1\n");
  EXPECT_EQ(chunks[1].trace.substr(0, ExpectedLayout().size() + CharsTrace("b").size()),
            ExpectedLayout() + CharsTrace("b"));
  EXPECT_TRUE(StartsWith(chunks[2].trace, ExpectedLayout() + CharsTrace("T8"))) << chunks[2].trace;
  // After the format line the chunks start with it instead: its 8-column stops, no default stops.
  for (size_t i : {3u, 4u}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(StartsWith(chunks[i].trace, CharsTrace("T8"))) << chunks[i].trace;
    EXPECT_NE(chunks[i].trace.find(PlainTabListTrace(8, 8)), std::string::npos);
    EXPECT_EQ(chunks[i].trace.find("EmitTabStop 1 0 0 720\n"), std::string::npos);
  }
  // Going back to a boundary before the format line brings the default layout back.
  doc.Restore(chunks[1].block);
  doc.Seek(chunks[1].offset);
  EXPECT_EQ(doc.Read(), chunks[1].trace);
}

// The bits of aligned stops belong to the chunk that marked them: the next chunk starts clear,
// so its first mark sends a list again, where within one chunk it would not.
TEST(DefaultLayout, ClearsTheAlignedStopsOfTheChunkBefore) {
  const std::vector<uint8_t> bytes = Bytes({6, "x", 9, "y", 13, 6, "u", 9, "v", 13});
  TestDocument oneChunk(bytes);
  EXPECT_EQ(oneChunk.Read(), ExpectedLayout() + AlignedListTrace('y') + "EmitSpecial 1\n" + CharsTrace("xy") +
                                 "EmitBreak 1 0 -> 0\n" + "EmitSpecial 1\n" + CharsTrace("uv") +
                                 "EmitBreak 1 0 -> 0\nEmitBreak 2 0 -> 0\n");

  TestDocument twoChunks(bytes);
  twoChunks.AnswerBreaks(SF_BREAK_STOP);
  EXPECT_EQ(twoChunks.Read(),
            ExpectedLayout() + AlignedListTrace('y') + "EmitSpecial 1\n" + CharsTrace("xy") + "EmitBreak 1 0 -> 1\n");
  EXPECT_EQ(twoChunks.Read(),
            ExpectedLayout() + AlignedListTrace('v') + "EmitSpecial 1\n" + CharsTrace("uv") + "EmitBreak 1 0 -> 1\n");
}

// A host that read past a format line and goes back before it: the default layout must store
// its indents, margin and tab columns again, not only announce them. The aligned-tab list shows
// the stored columns, and the format line's I key shows the stored left indent and margin.
TEST(DefaultLayout, ResumingBeforeTheFirstFormatLineRebuildsTheStoredLayout) {
  TestDocument doc(Bytes({"a", 13, 6, "x", 9, "y", 13, 11, "I5,L10,R50,T8", 13, 10, "b", 13, "c"}));
  doc.AnswerBreaks(SF_BREAK_STOP);
  const std::vector<Chunk> chunks = ReadChunks(doc);
  ASSERT_EQ(chunks.size(), 5u);
  EXPECT_NE(chunks[1].trace.find(AlignedListTrace('y')), std::string::npos) << chunks[1].trace;
  EXPECT_NE(chunks[2].trace.find("SetFormat 13 0 0 720\n"), std::string::npos) << chunks[2].trace;

  for (size_t i : {1u, 2u}) {
    SCOPED_TRACE(i);
    doc.Restore(chunks[4].block);  // the state at the last boundary, after the format line
    doc.Seek(chunks[4].offset);
    doc.Read();
    doc.Restore(chunks[i].block);
    doc.Seek(chunks[i].offset);
    EXPECT_EQ(doc.Read(), chunks[i].trace);
  }
}

}  // namespace
