// chunk_stepper_test.cpp -- a document pulled one chunk per Step: the calls of ReadDocument with
// stop-at-breaks, and so their paragraphs, each Step ending at most one of them. (Not a straight
// read's paragraphs: an L or R after the I of a format line reaches the host only at the next
// chunk start, so a chunked read can give later paragraphs other indents.)
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hosting/chunk_stepper.h"
#include "hosting/document_reader.h"
#include "hosting/memory_stream.h"
#include "layout/paragraph_builder.h"
#include "linked_entries.h"
#include "render/data/trace_writer.h"
#include "scripted_stream.h"
#include "test_document.h"

namespace {

using namespace sprintlayout;
using namespace sprintrender;
using namespace sprinthosting;
using sprinttest::Bytes;

std::vector<uint8_t> Sample(const char* name) {
  std::ifstream in(std::string(SPRINTFILTER_FIXTURE_DIR) + "/../../examples/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Case {
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<Case> Cases() {
  std::vector<uint8_t> longParagraph(ParagraphBuilder::kMaxHeldBytes * 2 + 100, 'x');
  longParagraph.push_back(13);
  longParagraph.push_back(10);
  return {
      {"empty", {}},
      {"one paragraph, no final break", Bytes({"Hello, ", 2, "world", 14})},
      {"paragraphs and a format line", Bytes({"One", 13, 10, 11, "I5,R60,J", 13, 10, "Two", 13, 10, 13, 10, "Three"})},
      {"a format line at the end of the data", Bytes({"One", 13, 10, 11, "L10,C"})},
      {"longer than the layer holds", longParagraph},
      {"sample.spr", Sample("sample.spr")},
      {"attributes.spr", Sample("attributes.spr")},
      {"alignedtabs.spr", Sample("alignedtabs.spr")},
      {"formatlines.spr", Sample("formatlines.spr")},
  };
}

std::string StepperTrace(const std::vector<uint8_t>& bytes, int* steps) {
  MemoryStream stream(bytes);
  StringOutput out;
  TraceWriter trace(out, true);
  ChunkStepper stepper(sprinttest::kLinkedEntries, &stream.ops, trace, "the document");
  *steps = 1;
  while (stepper.Step()) ++*steps;
  EXPECT_TRUE(stepper.ended());
  EXPECT_EQ(stepper.outcome(), ReadOutcome::kComplete);
  EXPECT_FALSE(stepper.Step()) << "a Step after the end reads nothing";
  return out.Take();
}

std::string ReaderTrace(const std::vector<uint8_t>& bytes) {
  MemoryStream stream(bytes);
  StringOutput out;
  TraceWriter trace(out, true);
  EXPECT_EQ(ReadDocument(sprinttest::kLinkedEntries, &stream.ops, trace, {true, false}, &out, "the document"),
            ReadOutcome::kComplete);
  return out.Take();
}

// Every delivery as one line: its flags, then each piece's kind, attributes and text.
class Recorder final : public Renderer {
 public:
  void Render(const Paragraph& p) override {
    if (!p.continuesNext) ++ends;
    text += std::to_string(p.continuesPrevious) + std::to_string(p.continuesNext) + " indent " +
            std::to_string(p.layout.leftIndent) + " align " + std::to_string(static_cast<int>(p.layout.alignment)) +
            ":";
    for (const Piece& piece : p.pieces)
      text += " " + std::to_string(static_cast<int>(piece.kind)) + "/" + std::to_string(piece.attributes) + "/" +
              std::string(piece.text);
    text += "\n";
  }
  std::string text;
  int ends = 0;  // deliveries that end a paragraph
};

TEST(ChunkStepper, SendsTheCallsOfReadDocumentWithStopAtBreaks) {
  for (const Case& c : Cases()) {
    int steps = 0;
    EXPECT_EQ(StepperTrace(c.bytes, &steps), ReaderTrace(c.bytes)) << c.name;
    EXPECT_GE(steps, 1) << c.name;
  }
}

TEST(ChunkStepper, GivesTheParagraphsOfAChunkedReadAtMostOneEndPerStep) {
  for (const Case& c : Cases()) {
    Recorder chunked;
    {
      MemoryStream stream(c.bytes);
      ParagraphBuilder builder(chunked, false);
      ReadDocument(sprinttest::kLinkedEntries, &stream.ops, builder, {true, false}, nullptr, "the document");
    }
    Recorder stepped;
    MemoryStream stream(c.bytes);
    ParagraphBuilder builder(stepped, false);
    ChunkStepper stepper(sprinttest::kLinkedEntries, &stream.ops, builder, "the document");
    for (bool more = true; more;) {
      int endsBefore = stepped.ends;
      more = stepper.Step();
      EXPECT_LE(stepped.ends - endsBefore, 1) << c.name;
    }
    EXPECT_EQ(stepped.text, chunked.text) << c.name;
    EXPECT_FALSE(stepped.text.empty() && !c.bytes.empty()) << c.name;
  }
}

// Counts the driver's marks, to see the document's end come once.
class EndCounter final : public CallSink {
 public:
  void EmitChar(uint32_t) override { ++chars; }
  void EmitSpecial(uint32_t) override {}
  void EmitTabStop(const TabStopRecord&) override {}
  void EmitBreak(uint32_t, uint32_t, int16_t) override {}
  void BeginSection(uint32_t, uint32_t, uint32_t) override {}
  void SetSpacing(uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void SetFormat(uint32_t, int32_t, int32_t, int32_t) override {}
  void ChunkStart(uint64_t, uint32_t, const uint8_t*) override { ++chunks; }
  void DocumentEnd() override { ++ends; }
  int chars = 0, chunks = 0, ends = 0;
};

// A failed Read ends the data where it happened, and that chunk answers SF_READ_FAILED.
TEST(ChunkStepper, AStreamThatFailsPartWayEndsTheDocumentWithWhatCame) {
  // Paragraphs of 99 bytes; the window is 2048 bytes, so the first read gives 20 paragraphs.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 60; ++i) {
    bytes.insert(bytes.end(), 97, 'a');
    bytes.push_back(13);
    bytes.push_back(10);
  }
  sprinttest::ScriptedStream stream(bytes, {.failReadsFrom = 2048});
  EndCounter sink;
  ChunkStepper stepper(sprinttest::kLinkedEntries, &stream.ops, sink, "the document");
  int steps = 1;
  while (stepper.Step()) ++steps;
  EXPECT_EQ(stepper.outcome(), ReadOutcome::kStreamFailed);
  EXPECT_TRUE(stepper.ended());
  EXPECT_EQ(sink.ends, 1);
  EXPECT_EQ(sink.chunks, steps);
  EXPECT_GE(sink.chars, 20 * 97);
  EXPECT_LT(sink.chars, 22 * 97);  // the window's 2048 bytes, and nothing after the failure
  EXPECT_FALSE(stepper.Step());
  EXPECT_EQ(sink.ends, 1);
}

}  // namespace
