// save_block_portability_test.cpp -- a save block written by one build resumes in every other.
//
// tests/fixtures/saveblock.bin holds the 36 bytes that VwGetData gives at a fixed chunk boundary.
// The Linux build and the 32-bit Windows build (under Wine) both run this test: each must write
// exactly those bytes, and each must resume from them, so a host that keeps save blocks can
// move them between platforms. Bytes of the fixture, little-endian:
//   0  0e 00 00 00              formatLinePos 14, just after the byte 11
//   4  01 00 00 01 00 00 00     attrFlags: ids 2 and 12 on
//   11 01                       endGuard set by a byte 15
//   12 03                       alignment: centred
//   13 02 0c 02 00 00 00 00 00  attrStack: 2, 12, 2
//   21 00
//   22 03 00                    attrDepth 3
//   24 01 00                    alignedTabCount 1
//   26 68 01                    lineHeight 360 (Spacing 1.5li)
//   28 40 19 01 00              firstIndent 72000 (I500), which needs the high bytes
//   32 00 00 00 00
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "test_document.h"

using namespace sprinttest;

namespace {

const char kFixturePath[] = SPRINTFILTER_FIXTURE_DIR "/saveblock.bin";

// Attributes on, one stacked twice, a pending guard, an aligned tab counted in the paragraph,
// then a format line that ends the first chunk in mid-paragraph.
std::vector<uint8_t> Document() {
  return Bytes({"Ab",   2,  "c", 24,  "d", 2, 15, 6, "e", 9, ".f", 11, "I500,J C,Spacing 1.5li", 13, 10,  //
                "Tail", 14, 14,  "g", 13,  10});
}
constexpr uint32_t kBoundary = 38;  // just after the byte 10 that ends the format line

std::vector<uint8_t> ReadFixture() {
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(kFixturePath, "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return bytes;
}

std::string Hex(const uint8_t* bytes, size_t size) {
  std::string s;
  char two[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x ", bytes[i]);
    s += two;
  }
  return s;
}

// What the chunk after the boundary sends: the format line read again (its alignment already
// centred, so no SetFormat 12), the two attributes on, then the text.
std::string ResumedTrace() {
  return CharsTrace("I500,") + "SetFormat 13 0 0 72000\n" + CharsTrace("J,S") + "SetSpacing 3 360 0 0\n" +
         PlainTabListTrace() +
         "SetFormat 8 2 1 0\n"
         "SetFormat 8 12 1 0\n" +
         CharsTrace("Tail") +  // the first byte 14 only clears the guard; the second pops a 2
         "SetFormat 8 2 0 0\n" + CharsTrace("g") +
         "EmitBreak 1 0 -> 0\n"
         "EmitBreak 2 0 -> 0\n";
}

}  // namespace

TEST(SaveBlockPortability, WritesTheFixtureBytes) {
  const std::vector<uint8_t> fixture = ReadFixture();
  ASSERT_EQ(fixture.size(), size_t{SF_SAVE_BLOCK_SIZE}) << "cannot read " << kFixturePath;

  TestDocument doc(Document());
  doc.AnswerBreaks(SF_BREAK_STOP);
  doc.Read();
  ASSERT_EQ(doc.Tell(), kBoundary);
  uint8_t block[SF_SAVE_BLOCK_SIZE];
  VwGetData(block, doc.proc);
  EXPECT_EQ(Hex(block, sizeof block), Hex(fixture.data(), fixture.size()));
}

TEST(SaveBlockPortability, ResumesFromTheFixture) {
  const std::vector<uint8_t> fixture = ReadFixture();
  ASSERT_EQ(fixture.size(), size_t{SF_SAVE_BLOCK_SIZE}) << "cannot read " << kFixturePath;

  TestDocument resumed(Document());
  VwSetData(fixture.data(), resumed.proc);
  ASSERT_EQ(resumed.Seek(kBoundary), 0);
  EXPECT_EQ(resumed.Read(), ResumedTrace());

  // The same as a document that went on from that boundary without being put aside.
  TestDocument straight(Document());
  straight.AnswerBreaks(SF_BREAK_STOP);
  straight.Read();
  straight.AnswerBreaks(0);
  EXPECT_EQ(straight.Read(), ResumedTrace());
}
