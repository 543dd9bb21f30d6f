// routines_test.cpp -- the routines hold characters and tab stops and hand each run on whole
// (CallSink::EmitChars, CallSink::EmitTabStops): whatever comes between them, and wherever a
// read ends, a consumer sees the calls and makes the output it makes from one call at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosting/routines.h"
#include "layout/paragraph_builder.h"
#include "render/data/trace_writer.h"
#include "render/shared/code_page.h"
#include "render/text/text_renderer.h"

namespace {

using namespace sprintlayout;
using namespace sprintrender;
using namespace sprinthosting;

struct Call {
  enum Kind { kChar, kStop, kFormat, kSpecial, kBreak, kSpacing, kReadEnds } kind;
  uint32_t a = 0;
  int32_t b = 0, c = 0, d = 0;
};

// A list as a mark sends it: thirty stops, every fifth column from the 20th, the first aligned on '.'.
std::vector<Call> MarkList(int32_t count = 30, bool begin = true, bool end = true) {
  std::vector<Call> calls;
  if (begin) calls.push_back({Call::kFormat, SF_FORMAT_TABS_BEGIN});
  for (int32_t i = 0; i < count; ++i)
    calls.push_back({Call::kStop, i == 0 ? uint32_t{SF_TAB_ALIGNED} : uint32_t{SF_TAB_PLAIN}, i == 0 ? '.' : 0, 32,
                     (i + 4) * 5 * kTwipsPerColumn});
  if (end) calls.push_back({Call::kFormat, SF_FORMAT_TABS_END});
  return calls;
}

// Rows whose marks send a few lists, or more than the builder keeps known, all twice over (in rows
// of one list, or all in one paragraph, every list's tab held at once), each
// list's first stop its own (where it stands, what it aligns on): a list met again makes the stops
// it made the first time.
std::vector<Call> ListsComingRound(int lists, bool rowsOfOne = true) {
  const std::string alignOn = ".,25";
  std::vector<Call> calls;
  for (int round = 0; round < 2; ++round) {
    for (int n = 0; n < lists; ++n) {
      std::vector<Call> list = MarkList();
      list[1].b = alignOn[static_cast<size_t>(n) % alignOn.size()];
      list[1].d = (12 + n) * kTwipsPerColumn;
      calls.insert(calls.end(), list.begin(), list.end());
      calls.push_back({Call::kSpecial, SF_SPECIAL_TAB});
      for (char ch : std::string("1,2.5")) calls.push_back({Call::kChar, static_cast<uint8_t>(ch)});
      if (rowsOfOne) calls.push_back({Call::kBreak, SF_BREAK_PARAGRAPH});
    }
    calls.push_back({Call::kBreak, SF_BREAK_PARAGRAPH});
  }
  return calls;
}

std::vector<Call> Text(const std::string& text) {
  std::vector<Call> calls;
  for (char ch : text) calls.push_back({Call::kChar, static_cast<uint8_t>(ch)});
  return calls;
}

std::vector<Call> Join(std::initializer_list<std::vector<Call>> parts) {
  std::vector<Call> all{{Call::kSpacing, 240}};
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const Call kTab{Call::kSpecial, SF_SPECIAL_TAB};
const Call kBreak{Call::kBreak, SF_BREAK_PARAGRAPH};
const Call kReadEnds{Call::kReadEnds};

struct Case {
  const char* name;
  std::vector<Call> calls;
};

std::vector<Case> Cases() {
  return {
      {"a whole list, then text and a tab", Join({MarkList(), Text("Item"), {kTab}, Text("12.50"), {kBreak}})},
      {"characters, then a list at once", Join({Text("Item"), MarkList(), {kTab}, Text("7.5"), {kBreak}})},
      {"a list cut short by the end of a read", Join({Text("Row"),
                                                      MarkList(12, true, false),
                                                      {kReadEnds},
                                                      MarkList(18, false, true),
                                                      {kTab},
                                                      Text("3.25"),
                                                      {kBreak}})},
      {"a list that never ends, then characters and a tab", Join({MarkList(30, true, false),
                                                                  Text("a"),
                                                                  {kTab},
                                                                  Text("1.5"),
                                                                  {kBreak},
                                                                  MarkList(),
                                                                  {kTab},
                                                                  Text("2.5"),
                                                                  {kBreak}})},
      {"more stops in a row than a hold takes", Join({MarkList(75), Text("x"), {kTab}, Text("9.99"), {kBreak}})},
      {"stops outside a list", Join({MarkList(5, false, false), Text("y"), {kTab}, Text("4.0"), {kBreak}})},
      {"a character above 255 after stops", Join({MarkList(30, true, false),
                                                  {{Call::kChar, 0x2022}},
                                                  MarkList(0, false, true),
                                                  {kTab},
                                                  Text("6.1"),
                                                  {kBreak}})},
      {"lists coming round", Join({ListsComingRound(6)})},
      {"lists coming round, more than are kept known", Join({ListsComingRound(11)})},
      {"lists coming round in one paragraph", Join({ListsComingRound(6, false)})},
      {"more lists in one paragraph than are kept known", Join({ListsComingRound(11, false)})},
      {"more characters in a row than a hold takes, then a list",
       Join({Text(std::string(9000, 'w') + " 1"), MarkList(), {kTab}, Text("5.5"), {kBreak}})},
      {"a list ends a read, the next read sends it again",
       Join({Text("z"), MarkList(), {kReadEnds}, MarkList(), {kTab}, Text("8.75"), {kBreak}})},
  };
}

// Every call straight to the sink, one at a time, as a sink without the routines sees them.
void DriveDirect(CallSink& sink, const std::vector<Call>& calls) {
  sink.ChunkStart(1, 0, nullptr);
  uint64_t chunk = 1;
  for (const Call& c : calls) {
    switch (c.kind) {
      case Call::kChar: sink.EmitChar(c.a); break;
      case Call::kStop: {
        const TabStopRecord stop{c.a, c.b, static_cast<uint32_t>(c.c), c.d};
        sink.EmitTabStop(stop);
        break;
      }
      case Call::kFormat: sink.SetFormat(c.a, c.b, c.c, c.d); break;
      case Call::kSpecial: sink.EmitSpecial(c.a); break;
      case Call::kBreak: sink.EmitBreak(c.a, 0, 0); break;
      case Call::kSpacing: sink.SetSpacing(SF_SPACING_TWIPS, c.a, 0, 0); break;
      case Call::kReadEnds: sink.ChunkStart(++chunk, 0, nullptr); break;
    }
  }
  sink.DocumentEnd();
}

// The routines the calls go through, as the filter finds them in its slots.
uint32_t gUser1, gUser2;
SoRoutine gSlots[SF_SLOT_COUNT + 1];
void SF_CDECL SetUser(uint32_t user1, uint32_t user2, ProcData*) { gUser1 = user1, gUser2 = user2; }
void SF_CDECL SetSlot(int16_t slot, SoRoutine routine, ProcData*) { gSlots[slot] = routine; }
template <typename Routine>
Routine Slot(int slot) {
  return reinterpret_cast<Routine>(gSlots[slot]);
}

// The same calls through the routines, which hold and hand on; a read's end hands on what is held.
void DriveThroughRoutines(CallSink& sink, const std::vector<Call>& calls) {
  Routines routines(sink);
  routines.Install(SetUser, SetSlot, nullptr);
  sink.ChunkStart(1, 0, nullptr);
  uint64_t chunk = 1;
  for (const Call& c : calls) {
    switch (c.kind) {
      case Call::kChar: Slot<EmitCharRoutine>(SF_SLOT_EMIT_CHAR)(c.a, gUser1, gUser2); break;
      case Call::kStop: {
        const TabStopRecord stop{c.a, c.b, static_cast<uint32_t>(c.c), c.d};
        Slot<EmitTabStopRoutine>(SF_SLOT_EMIT_TAB_STOP)(&stop, gUser1, gUser2);
        break;
      }
      case Call::kFormat: Slot<SetFormatRoutine>(SF_SLOT_SET_FORMAT)(c.a, c.b, c.c, c.d, gUser1, gUser2); break;
      case Call::kSpecial: Slot<EmitSpecialRoutine>(SF_SLOT_EMIT_SPECIAL)(c.a, gUser1, gUser2); break;
      case Call::kBreak: Slot<EmitBreakRoutine>(SF_SLOT_EMIT_BREAK)(c.a, 0, gUser1, gUser2); break;
      case Call::kSpacing:
        Slot<SetSpacingRoutine>(SF_SLOT_SET_SPACING)(SF_SPACING_TWIPS, c.a, 0, 0, gUser1, gUser2);
        break;
      case Call::kReadEnds:
        routines.HandOnHeld();
        sink.ChunkStart(++chunk, 0, nullptr);
        break;
    }
  }
  routines.HandOnHeld();
  sink.DocumentEnd();
}

std::string TraceOf(const std::vector<Call>& calls, bool throughRoutines) {
  StringOutput out;
  TraceWriter trace(out, true);
  throughRoutines ? DriveThroughRoutines(trace, calls) : DriveDirect(trace, calls);
  return out.Take();
}

std::string TextOf(const std::vector<Call>& calls, bool throughRoutines) {
  StringOutput out;
  CodePage codePage(kDefaultEncoding);
  TextRenderer renderer(out, codePage, false);
  ParagraphBuilder builder(renderer, false);
  throughRoutines ? DriveThroughRoutines(builder, calls) : DriveDirect(builder, calls);
  return out.Take();
}

TEST(HeldCalls, TheTraceIsTheSameAsCallByCall) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string one = TraceOf(c.calls, false);
    ASSERT_NE(one.find("EmitTabStop"), std::string::npos);
    EXPECT_EQ(TraceOf(c.calls, true), one);
  }
}

TEST(HeldCalls, TheTextIsTheSameAsCallByCall) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string one = TextOf(c.calls, false);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(TextOf(c.calls, true), one);
  }
}

// The aligned stop a whole list sets is the one the tab goes to; a list cut short is never the
// layout's, so its tab goes by the stops before it.
TEST(HeldCalls, OnlyAnEndedListAlignsTheTab) {
  const std::vector<Case> cases = Cases();
  EXPECT_EQ(TextOf(cases[0].calls, true), "Item              12.50\n");
  EXPECT_EQ(TextOf(cases[5].calls, true), "y    4.0\n");
}

// Calls whose userData words were never given to a document, or were given to one now closed,
// reach no document: each is reported, and the document the right words name sees only its own.
TEST(HeldCalls, WrongWordsReachNoDocument) {
  StringOutput out;
  TraceWriter trace(out, true);
  Routines routines(trace);
  routines.Install(SetUser, SetSlot, nullptr);
  const uint32_t user1 = gUser1, user2 = gUser2;
  uint32_t closed1, closed2;
  {
    Routines gone(trace);
    gone.Install(SetUser, SetSlot, nullptr);
    closed1 = gUser1, closed2 = gUser2;
  }
  const auto emitChar = Slot<EmitCharRoutine>(SF_SLOT_EMIT_CHAR);
  const auto emitStop = Slot<EmitTabStopRoutine>(SF_SLOT_EMIT_TAB_STOP);
  const auto setFormat = Slot<SetFormatRoutine>(SF_SLOT_SET_FORMAT);
  const std::pair<uint32_t, uint32_t> wrong[] = {
      {user1, user2 ^ 1}, {user1 + 1, user2 + 1},     {user1 + 64, user2},
      {user2, user1},     {0xFFFFFFFFu, 0xFFFFFFFFu}, {0, 0},
      {closed1, closed2},
  };
  testing::internal::CaptureStderr();
  const TabStopRecord stop{SF_TAB_PLAIN, 0, 0, 720};
  for (const auto& [w1, w2] : wrong) {
    emitChar('x', w1, w2);
    emitStop(&stop, w1, w2);
    setFormat(SF_FORMAT_ALIGNMENT, 2, 0, 0, w1, w2);
  }
  const std::string reported = testing::internal::GetCapturedStderr();
  emitChar('y', user1, user2);
  routines.HandOnHeld();
  StringOutput direct;
  TraceWriter expected(direct, true);
  expected.EmitChar('y');
  EXPECT_EQ(out.Take(), direct.Take());
  size_t reports = 0;
  for (size_t at = 0; (at = reported.find("unknown userData", at)) != std::string::npos; ++at) ++reports;
  EXPECT_EQ(reports, std::size(wrong) * 3) << reported;
}

}  // namespace
