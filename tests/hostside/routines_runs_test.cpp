// routines_runs_test.cpp -- the routines hand characters on in runs (CallSink::EmitChars): each
// consumer's output is the same as from one EmitChar call per character, in the same order
// among the other calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/paragraph_builder.h"
#include "render/data/trace_writer.h"
#include "render/shared/code_page.h"
#include "render/text/text_renderer.h"

namespace {

using namespace sprintlayout;
using namespace sprintrender;

// The calls of a chunk: the default layout's end, then text with an attribute switched on and off
// inside it, a tab, a paragraph far longer than the builder holds at once, and the end.
struct Call {
  enum Kind { kChars, kFormat, kSpecial, kBreak, kSpacing } kind;
  std::string chars;
  int32_t a = 0, b = 0;
};

std::vector<Call> Calls() {
  std::string longParagraph;
  for (size_t i = 0; longParagraph.size() < 3 * ParagraphBuilder::kMaxHeldBytes + 17; ++i)
    longParagraph += (i % 7 == 6) ? ' ' : static_cast<char>('a' + i % 26);
  return {
      {Call::kSpacing, "", 240},
      {Call::kChars, "Total "},
      {Call::kFormat, "", SF_ATTR_BOLD, 1},
      {Call::kChars, "12"},
      {Call::kFormat, "", SF_ATTR_BOLD, 0},
      {Call::kSpecial, "", SF_SPECIAL_TAB},
      {Call::kChars, std::string("caf\x82 ") + '\xff'},
      {Call::kBreak, "", SF_BREAK_PARAGRAPH},
      {Call::kChars, longParagraph},
      {Call::kBreak, "", SF_BREAK_PARAGRAPH},
      {Call::kBreak, "", SF_BREAK_DOCUMENT},
  };
}

// Drives a sink with the calls; runs: characters as one EmitChars per run, else one EmitChar each.
void Drive(CallSink& sink, bool runs) {
  sink.ChunkStart(1, 0, nullptr);
  for (const Call& c : Calls()) {
    switch (c.kind) {
      case Call::kChars:
        if (runs) {
          sink.EmitChars(reinterpret_cast<const uint8_t*>(c.chars.data()), c.chars.size());
        } else {
          for (char ch : c.chars) sink.EmitChar(static_cast<uint8_t>(ch));
        }
        break;
      case Call::kFormat: sink.SetFormat(SF_FORMAT_ATTRIBUTE, c.a, c.b, 0); break;
      case Call::kSpecial: sink.EmitSpecial(static_cast<uint32_t>(c.a)); break;
      case Call::kBreak: sink.EmitBreak(static_cast<uint32_t>(c.a), 0, 0); break;
      case Call::kSpacing: sink.SetSpacing(SF_SPACING_TWIPS, static_cast<uint32_t>(c.a), 0, 0); break;
    }
  }
  sink.DocumentEnd();
}

std::string Trace(bool runs) {
  StringOutput out;
  TraceWriter trace(out, true);
  Drive(trace, runs);
  return out.Take();
}

std::string Text(bool runs, bool terminalAttributes) {
  StringOutput out;
  CodePage codePage(kDefaultEncoding);
  TextRenderer renderer(out, codePage, terminalAttributes);
  ParagraphBuilder builder(renderer, false);
  Drive(builder, runs);
  return out.Take();
}

TEST(CharRuns, TheTraceIsTheSameAsCharacterByCharacter) {
  const std::string one = Trace(false);
  ASSERT_NE(one.find("EmitChar 255\n"), std::string::npos);
  EXPECT_EQ(Trace(true), one);
}

TEST(CharRuns, TheTextIsTheSameAsCharacterByCharacter) {
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "with attributes shown" : "plain");
    const std::string one = Text(false, terminal);
    ASSERT_GT(one.size(), 3 * ParagraphBuilder::kMaxHeldBytes);
    EXPECT_EQ(Text(true, terminal), one);
  }
}

}  // namespace
