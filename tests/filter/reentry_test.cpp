// reentry_test.cpp -- entry points called from inside the output routines while VwStreamRead
// runs: those that would move, change or release its instance or window do nothing, and the
// reading goes on exactly as without them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_document.h"

using namespace sprinttest;

namespace {

constexpr uint32_t kUser1 = 11, kUser2 = 22;

// The routines log every call, and run the hook inside each of them.
std::string gLog;
std::function<void()> gHook;
int16_t gAnswer = 0;

void Log(const std::string& line, uint32_t user1, uint32_t user2) {
  gLog += line;
  if (user1 != kUser1 || user2 != kUser2) gLog += " (other userData)";
  gLog += '\n';
  if (gHook) gHook();
}

void SF_CDECL OnChar(uint32_t ch, uint32_t u1, uint32_t u2) { Log("char " + std::to_string(ch), u1, u2); }
void SF_CDECL OnSpecial(uint32_t code, uint32_t u1, uint32_t u2) { Log("special " + std::to_string(code), u1, u2); }
void SF_CDECL OnTabStop(const TabStopRecord* s, uint32_t u1, uint32_t u2) {
  Log("stop " + std::to_string(s->kind) + " " + std::to_string(s->alignChar) + " " + std::to_string(s->position), u1,
      u2);
}
int16_t SF_CDECL OnBreak(uint32_t kind, uint32_t, uint32_t u1, uint32_t u2) {
  Log("break " + std::to_string(kind), u1, u2);
  return gAnswer;
}
void SF_CDECL OnSpacing(uint32_t, uint32_t height, uint32_t, uint32_t, uint32_t u1, uint32_t u2) {
  Log("spacing " + std::to_string(height), u1, u2);
}
void SF_CDECL OnFormat(uint32_t sub, int32_t a, int32_t b, int32_t c, uint32_t u1, uint32_t u2) {
  Log("format " + std::to_string(sub) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c), u1,
      u2);
}

template <typename Fn>
SoRoutine Routine(Fn fn) {
  return reinterpret_cast<SoRoutine>(fn);
}

void InstallLoggingRoutines(ProcData* proc) {
  VwSetUser(kUser1, kUser2, proc);
  VwSetSoRtn(SF_SLOT_EMIT_CHAR, Routine(OnChar), proc);
  VwSetSoRtn(SF_SLOT_EMIT_SPECIAL, Routine(OnSpecial), proc);
  VwSetSoRtn(SF_SLOT_EMIT_TAB_STOP, Routine(OnTabStop), proc);
  VwSetSoRtn(SF_SLOT_EMIT_BREAK, Routine(OnBreak), proc);
  VwSetSoRtn(SF_SLOT_SET_SPACING, Routine(OnSpacing), proc);
  VwSetSoRtn(SF_SLOT_SET_FORMAT, Routine(OnFormat), proc);
}

// Text runs across a window's end, attributes, a format line, an aligned-tab mark.
std::vector<uint8_t> Document() {
  return Join({Bytes({"Ab", 2, "cd", 14, 13, 10, 11, "L5,T4 8", 13, 10, "x", 6, "12", 9, ".5", 13, 10}),
               std::vector<uint8_t>(3000, 'a'), Bytes({5, "end", 13, 10, "z"})});
}

// What the routines saw of the whole document, answering `answer` to every break, with `call`
// made inside every routine call; the VwStreamRead results, joined.
std::string ReadLogged(int16_t answer, const std::function<void(TestDocument&)>& call, std::string* results) {
  TestDocument doc(Document());
  InstallLoggingRoutines(doc.proc);
  gLog.clear();
  gAnswer = answer;
  if (call) gHook = [&] { call(doc); };
  for (int chunk = 0; chunk < 100; ++chunk) {
    *results += std::to_string(VwStreamRead(doc.buffer, doc.proc)) + " ";
    if (gLog.size() >= 8 && gLog.compare(gLog.size() - 8, 8, "break 2\n") == 0) break;
  }
  gHook = nullptr;
  return gLog;
}

struct CalledInside {
  const char* name;
  std::function<void(TestDocument&)> call;  // makes the call and checks its answer
};

TEST(RoutineCalls, CallsThatWouldChangeTheInstanceOrMoveTheWindowDoNothing) {
  ProcData* other = VwAllocProc();
  ASSERT_NE(other, nullptr);
  FilterFileInfo info{};
  VwStreamOpen(nullptr, nullptr, nullptr, &info, other);
  const std::vector<CalledInside> cases = {
      {"VwStreamSeek answers -1",
       [](TestDocument& d) {
         const uint32_t start = 0;
         EXPECT_EQ(VwStreamSeek(d.buffer, &start), -1);
       }},
      {"VwStreamTell answers -1 and writes nothing",
       [](TestDocument& d) {
         uint32_t offset = 0xDEADBEEF;
         EXPECT_EQ(VwStreamTell(d.buffer, &offset), -1);
         EXPECT_EQ(offset, 0xDEADBEEFu);
       }},
      {"VwSetSoRtn keeps every routine",
       [](TestDocument& d) {
         VwSetSoRtn(SF_SLOT_EMIT_CHAR, nullptr, d.proc);
         VwSetSoRtn(SF_SLOT_EMIT_TAB_STOP, nullptr, d.proc);
         VwSetSoRtn(SF_SLOT_EMIT_BREAK, nullptr, d.proc);
       }},
      {"VwSetUser keeps the words", [](TestDocument& d) { VwSetUser(1, 2, d.proc); }},
      {"VwSetData keeps the state",
       [](TestDocument& d) {
         const SaveBlock zeros{};
         VwSetData(&zeros, d.proc);
       }},
      {"VwStreamOpen answers -1",
       [](TestDocument& d) {
         FilterFileInfo again{};
         EXPECT_EQ(VwStreamOpen(nullptr, nullptr, nullptr, &again, d.proc), -1);
       }},
      {"VwStreamRead through another instance answers SF_READ_FAILED",
       [other](TestDocument& d) { EXPECT_EQ(VwStreamRead(d.buffer, other), SF_READ_FAILED); }},
      {"VwLocalUp gives no window and keeps the routines",
       [](TestDocument& d) {
         ReadBuffer* made = reinterpret_cast<ReadBuffer*>(&d);
         VwLocalUp(&d.stream.ops, &made, d.proc);
         EXPECT_EQ(made, nullptr);
       }},
      {"VwLocalDown keeps the window",
       [](TestDocument& d) {
         HostStream* back = &d.stream.ops;
         VwLocalDown(d.buffer, &back);
         EXPECT_EQ(back, nullptr);
       }},
      {"VwFreeProc keeps the instance", [](TestDocument& d) { VwFreeProc(d.proc); }},
  };
  for (int16_t answer : {int16_t{0}, int16_t{SF_BREAK_STOP}}) {
    std::string plainResults;
    const std::string plain = ReadLogged(answer, nullptr, &plainResults);
    ASSERT_NE(plain.find("stop 4 46 576"), std::string::npos) << "the document makes an aligned stop";
    for (const CalledInside& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (answer == 0 ? ", read in one call" : ", read chunk by chunk"));
      std::string results;
      EXPECT_EQ(ReadLogged(answer, c.call, &results), plain);
      EXPECT_EQ(results, plainResults);
    }
  }
  VwFreeProc(other);
}

// Between VwStreamRead calls the same calls work as ever, and inside a routine VwGetData gives
// the state as it stands at that call.
TEST(RoutineCalls, BetweenReadsTheCallsWorkAndVwGetDataWorksInside) {
  TestDocument doc(Bytes({"a", 2, "b", 13, 10, "c"}));
  InstallLoggingRoutines(doc.proc);
  std::vector<uint8_t> flagsSeen;
  gHook = [&] {
    SaveBlock now{};
    VwGetData(&now, doc.proc);
    flagsSeen.push_back(now.attrFlags[0]);  // attribute 2
  };
  gAnswer = SF_BREAK_STOP;
  EXPECT_EQ(VwStreamRead(doc.buffer, doc.proc), 0);
  gHook = nullptr;
  // The chunk start's 34 calls, the 'a' with attribute 2 off, then its SetFormat, 'b' and the
  // break with it on.
  ASSERT_EQ(flagsSeen.size(), 34u + 4u);
  EXPECT_EQ(flagsSeen[34], 0);
  EXPECT_EQ(flagsSeen[35], 1);
  EXPECT_EQ(flagsSeen.back(), 1);

  uint32_t offset = 0;
  EXPECT_EQ(VwStreamTell(doc.buffer, &offset), 0);
  EXPECT_EQ(offset, 4u);
  const uint32_t start = 0;
  EXPECT_EQ(VwStreamSeek(doc.buffer, &start), 0);
  VwSetUser(1, 2, doc.proc);
  gLog.clear();
  EXPECT_EQ(VwStreamRead(doc.buffer, doc.proc), 0);
  EXPECT_NE(gLog.find("char 97 (other userData)"), std::string::npos) << "read again from 0 with the new words";
}

}  // namespace
