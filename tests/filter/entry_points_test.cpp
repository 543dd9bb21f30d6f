// entry_points_test.cpp -- the entry table, the instance's life from VwAllocProc to VwFreeProc,
// the routine slots, the userData words, the save block and the file-type record.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "memory.h"
#include "proc_data.h"
#include "test_document.h"

using namespace sprinttest;

namespace {

constexpr int kLastSlot = SF_SLOT_COUNT;
const std::string kStartOfDefaultChunk = DefaultLayoutTrace() + "SetSpacing 3 240 0 0\n";

template <typename Fn>
VwEntry Entry(Fn fn) {
  return reinterpret_cast<VwEntry>(fn);
}

// Stands in table entries and routine slots that the filter must leave alone.
void SF_CDECL Sentinel(void) {}
const VwEntry kSentinelEntry = Entry(Sentinel);

// Makes the next allocation fail, and turns the hook off again whatever the test does.
class FailingAllocation {
 public:
  explicit FailingAllocation(unsigned nth) { sprint::MemFailAllocation(nth); }
  ~FailingAllocation() { sprint::MemFailAllocation(0); }
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
};

using RecordBytes = std::vector<unsigned char>;

RecordBytes BytesOf(const ProcData* proc) {
  const auto* p = reinterpret_cast<const unsigned char*>(proc);
  return RecordBytes(p, p + sizeof(ProcData));
}

// The part of the record after the save block: layout, routines, userData, block handle.
RecordBytes TailOf(const ProcData* proc) {
  RecordBytes all = BytesOf(proc);
  return RecordBytes(all.begin() + SF_SAVE_BLOCK_SIZE, all.end());
}

using Block = std::array<uint8_t, SF_SAVE_BLOCK_SIZE>;

Block GetData(ProcData* proc) {
  Block b{};
  VwGetData(b.data(), proc);
  return b;
}

// ---- The entry table ----

TEST(EntryPoints, GetRtnsWritesWhatTheLevelReaches) {
  // clang-format off
  const VwEntry core[18] = {Entry(VwStreamOpen),  Entry(VwStreamSection), Entry(VwStreamRead),
                            Entry(VwStreamTell),  Entry(VwStreamSeek),    Entry(VwGetInfo),
                            Entry(VwGetData),     Entry(VwSetData),       Entry(VwLocalUp),
                            Entry(VwLocalDown),   Entry(VwAllocProc),     Entry(VwFreeProc),
                            Entry(VwSetUser),     Entry(VwSetSoRtn),      Entry(VwStreamClose),
                            nullptr,              nullptr,                Entry(VwStreamReadRecord)};
  // clang-format on
  struct Case {
    uint16_t level;
    bool doSpecial;  // entry 18 written
    bool nullTail;   // entries 19 to 21 written, as null
  };
  for (const Case& c : {Case{0, false, false}, Case{18, false, false}, Case{19, true, false}, Case{20, true, false},
                        Case{21, true, false}, Case{22, true, true}, Case{23, true, true}, Case{65535, true, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    std::array<VwEntry, SF_ENTRY_COUNT + 2> table;  // two entries past the last, never written
    table.fill(kSentinelEntry);
    VwGetRtns(table.data(), c.level);
    for (size_t i = 0; i < 18; ++i) EXPECT_EQ(table[i], core[i]) << "entry " << i;
    EXPECT_EQ(table[18], c.doSpecial ? Entry(VwDoSpecial) : kSentinelEntry);
    for (size_t i = 19; i <= 21; ++i) EXPECT_EQ(table[i], c.nullTail ? nullptr : kSentinelEntry) << "entry " << i;
    EXPECT_EQ(table[22], kSentinelEntry);
    EXPECT_EQ(table[23], kSentinelEntry);
  }
}

// ---- Allocation and release ----

TEST(EntryPoints, AllocProcGivesZeroFilledRecordsOfTheirOwn) {
  ProcData* a = VwAllocProc();
  ProcData* b = VwAllocProc();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(GetData(a), Block{});
  VwSetUser(1, 2, a);
  EXPECT_EQ(GetData(b), Block{});
  VwFreeProc(a);
  VwFreeProc(b);
}

TEST(EntryPoints, AllocProcIsNullWhenTheAllocationFails) {
  {
    FailingAllocation fail(1);
    EXPECT_EQ(VwAllocProc(), nullptr);
  }
  ProcData* next = VwAllocProc();  // the failure was one allocation only
  ASSERT_NE(next, nullptr);
  VwFreeProc(next);
}

// A record that did not come from VwAllocProc has no block handle: releasing it must not free
// anything (the allocator would abort on this stack address).
TEST(EntryPoints, FreeProcLeavesARecordWithoutHandleAlone) {
  ProcData record{};
  VwFreeProc(&record);
  EXPECT_EQ(record.blockHandle, nullptr);
}

// ---- Binding a stream ----

// VwLocalUp empties every slot, also when the read window cannot be had. Either way the stream
// is not touched.
TEST(EntryPoints, LocalUpResetsEveryRoutineSlot) {
  for (bool allocationFails : {false, true}) {
    SCOPED_TRACE(allocationFails ? "window allocation fails" : "window allocated");
    ScriptedStream stream(Bytes({"A", 13}));
    ProcData* proc = VwAllocProc();
    ASSERT_NE(proc, nullptr);
    sprintcat::TraceRecorder recorder;
    for (int16_t slot = 1; slot <= kLastSlot; ++slot) VwSetSoRtn(slot, reinterpret_cast<SoRoutine>(Sentinel), proc);
    recorder.Install(VwSetUser, VwSetSoRtn, proc);

    auto* buffer = reinterpret_cast<ReadBuffer*>(&stream);  // anything but null
    {
      FailingAllocation fail(allocationFails ? 1 : 0);
      VwLocalUp(&stream.ops, &buffer, proc);
    }
    EXPECT_EQ(buffer == nullptr, allocationFails);
    for (int i = 0; i < kLastSlot; ++i) EXPECT_EQ(proc->routines[i], nullptr) << "slot " << i + 1;
    EXPECT_EQ(stream.reads + stream.seeks + stream.tells, 0);

    // The routines installed before are gone: nothing reaches the recorder.
    FilterFileInfo info{};
    EXPECT_EQ(VwStreamOpen(nullptr, nullptr, nullptr, &info, proc), 0);
    EXPECT_EQ(VwStreamSection(nullptr, proc), 0);
    if (buffer != nullptr) {
      EXPECT_EQ(VwStreamRead(buffer, proc), 0);
      HostStream* back = nullptr;
      VwLocalDown(buffer, &back);
      EXPECT_EQ(back, &stream.ops);
    }
    EXPECT_EQ(recorder.Take(), "");
    VwFreeProc(proc);
  }
}

// ---- Routine slots ----

TEST(EntryPoints, SetSoRtnTakesSlotsOneToLastOnly) {
  TestDocument doc({});
  const auto routine = reinterpret_cast<SoRoutine>(Sentinel);
  struct Case {
    int16_t slot;
    bool taken;
  };
  for (const Case& c : {Case{0, false}, Case{-1, false}, Case{103, false}, Case{-32768, false}, Case{32767, false},
                        Case{1, true}, Case{50, true}, Case{102, true}}) {
    SCOPED_TRACE("slot " + std::to_string(c.slot));
    RecordBytes before = BytesOf(doc.proc);
    SoRoutine kept = c.taken ? doc.proc->routines[c.slot - 1] : nullptr;
    VwSetSoRtn(c.slot, routine, doc.proc);
    if (c.taken) {
      EXPECT_EQ(doc.proc->routines[c.slot - 1], routine);
      doc.proc->routines[c.slot - 1] = kept;  // put back, so that only this slot may differ
    }
    EXPECT_EQ(BytesOf(doc.proc), before);
  }
}

// A null routine is the default one: it sends nothing, and as EmitBreak it answers 0, so the
// reader goes on past the paragraph end that the host would have stopped at.
TEST(EntryPoints, NullRoutinePutsTheDefaultBack) {
  TestDocument doc(Bytes({"A", 9, 13, "B"}));
  doc.AnswerBreaks(SF_BREAK_STOP);
  VwSetSoRtn(SF_SLOT_EMIT_BREAK, nullptr, doc.proc);
  VwSetSoRtn(SF_SLOT_EMIT_SPECIAL, nullptr, doc.proc);
  EXPECT_EQ(doc.Read(), kStartOfDefaultChunk + CharsTrace("AB"));
  EXPECT_EQ(doc.Tell(), 4u);
  EXPECT_EQ(doc.proc->routines[SF_SLOT_EMIT_BREAK - 1], nullptr);
}

// ---- userData ----

struct WordsSeen {
  int slot;
  uint32_t user1, user2;
};
std::vector<WordsSeen> wordsSeen;

void SF_CDECL WordsChar(uint32_t, uint32_t u1, uint32_t u2) { wordsSeen.push_back({SF_SLOT_EMIT_CHAR, u1, u2}); }
void SF_CDECL WordsSpecial(uint32_t, uint32_t u1, uint32_t u2) { wordsSeen.push_back({SF_SLOT_EMIT_SPECIAL, u1, u2}); }
void SF_CDECL WordsTabStop(const TabStopRecord*, uint32_t u1, uint32_t u2) {
  wordsSeen.push_back({SF_SLOT_EMIT_TAB_STOP, u1, u2});
}
int16_t SF_CDECL WordsBreak(uint32_t, uint32_t, uint32_t u1, uint32_t u2) {
  wordsSeen.push_back({SF_SLOT_EMIT_BREAK, u1, u2});
  return 0;
}
void SF_CDECL WordsSection(uint32_t, uint32_t, uint32_t, uint32_t u1, uint32_t u2) {
  wordsSeen.push_back({SF_SLOT_BEGIN_SECTION, u1, u2});
}
void SF_CDECL WordsSpacing(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t u1, uint32_t u2) {
  wordsSeen.push_back({SF_SLOT_SET_SPACING, u1, u2});
}
void SF_CDECL WordsFormat(uint32_t, int32_t, int32_t, int32_t, uint32_t u1, uint32_t u2) {
  wordsSeen.push_back({SF_SLOT_SET_FORMAT, u1, u2});
}

// Every call of all seven routines ends with the two words, first then second, and a later
// VwSetUser takes effect from the next call on.
TEST(EntryPoints, UserWordsEndEveryCall) {
  ScriptedStream stream(Bytes({2, "A", 9, 12, 14, 13, 11, "I5", 10, "B"}));
  ProcData* proc = VwAllocProc();
  ASSERT_NE(proc, nullptr);
  ReadBuffer* buffer = nullptr;
  VwLocalUp(&stream.ops, &buffer, proc);
  ASSERT_NE(buffer, nullptr);
  VwSetSoRtn(SF_SLOT_EMIT_CHAR, reinterpret_cast<SoRoutine>(WordsChar), proc);
  VwSetSoRtn(SF_SLOT_EMIT_SPECIAL, reinterpret_cast<SoRoutine>(WordsSpecial), proc);
  VwSetSoRtn(SF_SLOT_EMIT_TAB_STOP, reinterpret_cast<SoRoutine>(WordsTabStop), proc);
  VwSetSoRtn(SF_SLOT_EMIT_BREAK, reinterpret_cast<SoRoutine>(WordsBreak), proc);
  VwSetSoRtn(SF_SLOT_BEGIN_SECTION, reinterpret_cast<SoRoutine>(WordsSection), proc);
  VwSetSoRtn(SF_SLOT_SET_SPACING, reinterpret_cast<SoRoutine>(WordsSpacing), proc);
  VwSetSoRtn(SF_SLOT_SET_FORMAT, reinterpret_cast<SoRoutine>(WordsFormat), proc);

  struct Words {
    uint32_t first, second;
  };
  std::set<int> slotsCalled;
  for (Words w : {Words{0x89ABCDEFu, 0x01234567u}, Words{0u, 0xFFFFFFFFu}}) {
    SCOPED_TRACE("words " + std::to_string(w.first) + " " + std::to_string(w.second));
    wordsSeen.clear();
    VwSetUser(w.first, w.second, proc);
    FilterFileInfo info{};
    VwStreamOpen(nullptr, nullptr, nullptr, &info, proc);
    VwStreamSection(nullptr, proc);
    uint32_t start = 0;
    VwStreamSeek(buffer, &start);
    VwStreamRead(buffer, proc);
    ASSERT_FALSE(wordsSeen.empty());
    for (const WordsSeen& seen : wordsSeen) {
      EXPECT_EQ(seen.user1, w.first) << "slot " << seen.slot;
      EXPECT_EQ(seen.user2, w.second) << "slot " << seen.slot;
      slotsCalled.insert(seen.slot);
    }
  }
  EXPECT_EQ(slotsCalled,
            (std::set<int>{SF_SLOT_EMIT_CHAR, SF_SLOT_EMIT_SPECIAL, SF_SLOT_EMIT_TAB_STOP, SF_SLOT_EMIT_BREAK,
                           SF_SLOT_BEGIN_SECTION, SF_SLOT_SET_SPACING, SF_SLOT_SET_FORMAT}));
  HostStream* back = nullptr;
  VwLocalDown(buffer, &back);
  VwFreeProc(proc);
}

// ---- The save block ----

TEST(EntryPoints, SaveBlockAtOpen) {
  // clang-format off
  const Block opening = {0xFF, 0xFF, 0xFF, 0xFF,        // formatLinePos: no format line
                         0, 0, 0, 0, 0, 0, 0,           // attrFlags
                         0,                             // endGuard
                         1,                             // alignment: left
                         0, 0, 0, 0, 0, 0, 0, 0,        // attrStack of a new record
                         0,                             //
                         0, 0,                          // attrDepth
                         0, 0,                          // alignedTabCount
                         0xF0, 0x00,                    // lineHeight 240
                         0, 0, 0, 0,                    // firstIndent
                         0, 0, 0, 0};
  // clang-format on
  TestDocument doc({});
  EXPECT_EQ(GetData(doc.proc), opening);
}

// Byte patterns for the save block: none of them is a state the filter would write.
std::vector<Block> ArbitraryBlocks() {
  std::vector<Block> blocks(4);
  blocks[0].fill(0x00);
  blocks[1].fill(0xFF);
  for (size_t i = 0; i < SF_SAVE_BLOCK_SIZE; ++i) blocks[2][i] = static_cast<uint8_t>(i + 1);
  uint32_t x = 0x2545F491u;
  for (uint8_t& b : blocks[3]) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return blocks;
}

// VwStreamOpen resets the document state and leaves the stack's entries as they were.
TEST(EntryPoints, OpenResetsTheStateOfARestoredBlock) {
  for (const Block& block : ArbitraryBlocks()) {
    TestDocument doc({});
    VwSetData(block.data(), doc.proc);
    VwStreamOpen(nullptr, nullptr, nullptr, &doc.info, doc.proc);
    SaveBlock s;
    VwGetData(&s, doc.proc);
    EXPECT_EQ(s.formatLinePos, 0xFFFFFFFFu);
    EXPECT_EQ(std::string(s.attrFlags, s.attrFlags + 7), std::string(7, '\0'));
    EXPECT_EQ(s.endGuard, 0);
    EXPECT_EQ(s.alignment, 1);
    EXPECT_EQ(0, std::memcmp(s.attrStack, block.data() + 13, sizeof s.attrStack));
    EXPECT_EQ(s.attrDepth, 0);
    EXPECT_EQ(s.alignedTabCount, 0);
    EXPECT_EQ(s.lineHeight, 240);
    EXPECT_EQ(s.firstIndent, 0u);
  }
}

// The host's block of exactly 36 bytes, with guard bytes on both sides.
struct GuardedBlock {
  std::array<uint8_t, 8> before;
  Block block;
  std::array<uint8_t, 8> after;
};
constexpr uint8_t kGuardByte = 0xEE;

TEST(EntryPoints, SetDataThenGetDataGivesTheBytesBack) {
  for (const Block& block : ArbitraryBlocks()) {
    TestDocument doc({});
    const RecordBytes tail = TailOf(doc.proc);
    GuardedBlock in;
    in.before.fill(kGuardByte);
    in.block = block;
    in.after.fill(kGuardByte);
    VwSetData(in.block.data(), doc.proc);
    EXPECT_EQ(TailOf(doc.proc), tail);

    GuardedBlock out;
    out.before.fill(kGuardByte);
    out.block.fill(0x33);
    out.after.fill(kGuardByte);
    VwGetData(out.block.data(), doc.proc);
    EXPECT_EQ(out.block, block);
    EXPECT_EQ(out.before, in.before);
    EXPECT_EQ(out.after, in.after);

    // Routines and userData are still the recorder's.
    EXPECT_EQ(VwStreamSection(nullptr, doc.proc), 0);
    EXPECT_EQ(doc.recorder.Take(), "BeginSection 0 0 0\n");
  }
}

// The layout after the save block survives VwSetData: the re-read format line's I key reports
// the indents that the line's L and R keys stored in the chunk before, and the guard bytes after
// the host's block never reach them.
TEST(EntryPoints, SetDataChangesNothingPastTheSaveBlock) {
  TestDocument doc(Bytes({11, "I5,L10,R60,", 10, "x", 13}));
  doc.AnswerBreaks(SF_BREAK_STOP);
  doc.Read();
  GuardedBlock saved;
  saved.before.fill(kGuardByte);
  saved.after.fill(kGuardByte);
  VwGetData(saved.block.data(), doc.proc);
  VwSetData(saved.block.data(), doc.proc);
  const std::string reread = doc.Read();
  EXPECT_NE(reread.find("SetFormat 13 1440 720 720\n"), std::string::npos) << reread;
}

// ---- Opening ----

TEST(EntryPoints, StreamOpenFillsTheFileInfo) {
  TestDocument doc({});
  FilterFileInfo info;
  std::memset(&info, 0xAB, sizeof info);
  EXPECT_EQ(VwStreamOpen(nullptr, nullptr, nullptr, &info, doc.proc), 0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&info);
  const unsigned char written[15] = {120, 0, 0, 0, 0x00, 0x01, 0x01, 0x00, 'S', 'p', 'r', 'i', 'n', 't', 0};
  EXPECT_EQ(0, std::memcmp(bytes, written, sizeof written));
  for (size_t i = sizeof written; i < sizeof info; ++i) EXPECT_EQ(bytes[i], 0xAB) << "byte " << i;
}

// A second VwStreamOpen on a record in use: the document state starts again (default layout,
// no attributes) but the routines, userData and the read position stay.
TEST(EntryPoints, SecondOpenResetsTheDocumentOnly) {
  TestDocument doc(Bytes({2, "A", 11, "J,Spacing 2,I3,", 10, "B", 13, "C"}));
  doc.AnswerBreaks(SF_BREAK_STOP);
  doc.Read();  // ends after the format line
  const uint32_t position = doc.Tell();
  SaveBlock before = doc.Save();
  ASSERT_NE(before.formatLinePos, 0xFFFFFFFFu);
  ASSERT_EQ(before.lineHeight, 480);
  ASSERT_EQ(before.attrDepth, 1);

  EXPECT_EQ(VwStreamOpen(nullptr, nullptr, nullptr, &doc.info, doc.proc), 0);
  EXPECT_EQ(doc.Tell(), position);
  Block opening = GetData(doc.proc);
  TestDocument fresh({});
  Block freshOpening = GetData(fresh.proc);
  std::memcpy(freshOpening.data() + 13, before.attrStack, sizeof before.attrStack);  // the stack's entries stay
  EXPECT_EQ(opening, freshOpening);
  EXPECT_EQ(doc.Read(), kStartOfDefaultChunk + CharsTrace("B") + "EmitBreak 1 0 -> 1\n");
}

TEST(EntryPoints, StreamSectionBeginsTheSection) {
  TestDocument doc({});
  EXPECT_EQ(VwStreamSection(nullptr, doc.proc), 0);
  EXPECT_EQ(doc.recorder.Take(), "BeginSection 0 0 0\n");
}

// ---- Misuse ----

// A null pointer in any pointer argument: the call does nothing (the record, the stream and the
// host's buffers stay as they were, and no routine is called), answers an error where it has a
// result, and stores null in an out-parameter it has. The document then reads as ever.
TEST(EntryPoints, NullPointerArgumentsDoNothing) {
  TestDocument doc(Bytes({"Ab", 13}));
  constexpr uint8_t kUntouched = 0x77;
  Block untouched;
  untouched.fill(kUntouched);
  Block block = untouched;
  uint32_t offset = 12345;
  FilterFileInfo info;
  std::memset(&info, kUntouched, sizeof info);
  auto* const sentinelBuffer = reinterpret_cast<ReadBuffer*>(&offset);
  auto* const sentinelStream = reinterpret_cast<HostStream*>(&offset);
  ReadBuffer* outBuffer = sentinelBuffer;
  HostStream* outStream = sentinelStream;
  const auto routine = reinterpret_cast<SoRoutine>(Sentinel);
  struct Case {
    const char* call;
    std::function<int64_t()> run;
    int64_t result;  // 0 for the calls without one
  };
  const auto none = [](auto f) {
    return [f] {
      f();
      return int64_t{0};
    };
  };
  const std::vector<Case> cases = {
      {"VwGetRtns(null, 22)", none([] { VwGetRtns(nullptr, 22); }), 0},
      {"VwFreeProc(null)", none([] { VwFreeProc(nullptr); }), 0},
      {"VwLocalUp(null stream)", none([&] { VwLocalUp(nullptr, &outBuffer, doc.proc); }), 0},
      {"VwLocalUp(null out)", none([&] { VwLocalUp(&doc.stream.ops, nullptr, doc.proc); }), 0},
      {"VwLocalUp(null proc)", none([&] { VwLocalUp(&doc.stream.ops, &outBuffer, nullptr); }), 0},
      {"VwLocalDown(null buffer)", none([&] { VwLocalDown(nullptr, &outStream); }), 0},
      {"VwLocalDown(null out)", none([&] { VwLocalDown(doc.buffer, nullptr); }), 0},
      {"VwSetUser(null proc)", none([] { VwSetUser(1, 2, nullptr); }), 0},
      {"VwSetSoRtn(null proc)", none([&] { VwSetSoRtn(SF_SLOT_EMIT_CHAR, routine, nullptr); }), 0},
      {"VwGetData(null block)", none([&] { VwGetData(nullptr, doc.proc); }), 0},
      {"VwGetData(null proc)", none([&] { VwGetData(block.data(), nullptr); }), 0},
      {"VwSetData(null block)", none([&] { VwSetData(nullptr, doc.proc); }), 0},
      {"VwSetData(null proc)", none([&] { VwSetData(block.data(), nullptr); }), 0},
      {"VwStreamOpen(null info)", [&] { return int64_t{VwStreamOpen(nullptr, nullptr, nullptr, nullptr, doc.proc)}; },
       -1},
      {"VwStreamOpen(null proc)", [&] { return int64_t{VwStreamOpen(nullptr, nullptr, nullptr, &info, nullptr)}; }, -1},
      {"VwStreamSection(null proc)", [] { return int64_t{VwStreamSection(nullptr, nullptr)}; }, -1},
      {"VwStreamRead(null buffer)", [&] { return int64_t{VwStreamRead(nullptr, doc.proc)}; }, SF_READ_FAILED},
      {"VwStreamRead(null proc)", [&] { return int64_t{VwStreamRead(doc.buffer, nullptr)}; }, SF_READ_FAILED},
      {"VwStreamTell(null buffer)", [&] { return int64_t{VwStreamTell(nullptr, &offset)}; }, -1},
      {"VwStreamTell(null offset)", [&] { return int64_t{VwStreamTell(doc.buffer, nullptr)}; }, -1},
      {"VwStreamSeek(null buffer)", [&] { return int64_t{VwStreamSeek(nullptr, &offset)}; }, -1},
      {"VwStreamSeek(null offset)", [&] { return int64_t{VwStreamSeek(doc.buffer, nullptr)}; }, -1},
      {"VwGetInfo(null answer)", [] { return int64_t{VwGetInfo(nullptr, SF_INFO_MARKER)}; }, 0},
  };
  const RecordBytes record = BytesOf(doc.proc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    outBuffer = sentinelBuffer;
    outStream = sentinelStream;
    EXPECT_EQ(c.run(), c.result);
    EXPECT_EQ(BytesOf(doc.proc), record);
    EXPECT_EQ(doc.recorder.Take(), "");
    EXPECT_EQ(doc.stream.reads + doc.stream.seeks + doc.stream.tells, 0);
    EXPECT_EQ(block, untouched);
    EXPECT_EQ(offset, 12345u);
    EXPECT_EQ(info.typeCode, 0x77777777u);
    EXPECT_TRUE(outBuffer == sentinelBuffer || outBuffer == nullptr);
    EXPECT_TRUE(outStream == sentinelStream || outStream == nullptr);
  }
  EXPECT_EQ(doc.Read(), kStartOfDefaultChunk + CharsTrace("Ab") + "EmitBreak 1 0 -> 0\nEmitBreak 2 0 -> 0\n");
}

// The out-parameters of VwLocalUp and VwLocalDown get null when the call cannot give them
// their record.
TEST(EntryPoints, NullArgumentsLeaveNullInTheOutParameters) {
  ScriptedStream stream({});
  ProcData* proc = VwAllocProc();
  ASSERT_NE(proc, nullptr);
  auto* const sentinel = reinterpret_cast<ReadBuffer*>(&stream);
  ReadBuffer* buffer = sentinel;
  VwLocalUp(nullptr, &buffer, proc);
  EXPECT_EQ(buffer, nullptr);
  buffer = sentinel;
  VwLocalUp(&stream.ops, &buffer, nullptr);
  EXPECT_EQ(buffer, nullptr);
  HostStream* back = &stream.ops;
  VwLocalDown(nullptr, &back);
  EXPECT_EQ(back, nullptr);
  VwFreeProc(proc);
}

// Before VwStreamOpen an instance has no document: VwStreamRead reads nothing and sends nothing,
// and answers SF_READ_FAILED. After it the document reads from the start.
TEST(EntryPoints, StreamReadBeforeStreamOpenIsRefused) {
  ScriptedStream stream(Bytes({"A", 13}));
  ProcData* proc = VwAllocProc();
  ASSERT_NE(proc, nullptr);
  ReadBuffer* buffer = nullptr;
  VwLocalUp(&stream.ops, &buffer, proc);
  ASSERT_NE(buffer, nullptr);
  sprintcat::TraceRecorder recorder;
  recorder.Install(VwSetUser, VwSetSoRtn, proc);
  const RecordBytes record = BytesOf(proc);
  EXPECT_EQ(VwStreamRead(buffer, proc), SF_READ_FAILED);
  EXPECT_EQ(recorder.Take(), "");
  EXPECT_EQ(BytesOf(proc), record);
  EXPECT_EQ(stream.reads + stream.seeks + stream.tells, 0);

  FilterFileInfo info{};
  EXPECT_EQ(VwStreamOpen(nullptr, nullptr, nullptr, &info, proc), 0);
  EXPECT_EQ(VwStreamRead(buffer, proc), 0);
  EXPECT_EQ(recorder.Take(), kStartOfDefaultChunk + CharsTrace("A") + "EmitBreak 1 0 -> 0\nEmitBreak 2 0 -> 0\n");
  HostStream* back = nullptr;
  VwLocalDown(buffer, &back);
  VwFreeProc(proc);
}

// A routine that calls VwStreamRead again on its own instance, from every break: the inner call
// is refused with SF_READ_FAILED and sends nothing, and the outer call goes on as if it had not
// been made (without the guard each inner call would start another, down to a stack overflow).
TEST(EntryPoints, StreamReadFromInsideItsOwnRoutineIsRefused) {
  TestDocument doc(Bytes({"A", 13, 11, "L5,", 10, "B"}));
  std::vector<int16_t> inner;
  doc.recorder.SetBreakAnswer([&doc, &inner](uint32_t) {
    const std::string before = doc.recorder.Text();
    inner.push_back(VwStreamRead(doc.buffer, doc.proc));
    EXPECT_EQ(doc.recorder.Text(), before) << "the inner call sent something";
    return int16_t{0};
  });
  TestDocument reference(Bytes({"A", 13, 11, "L5,", 10, "B"}));
  EXPECT_EQ(doc.Read(), reference.Read());
  EXPECT_EQ(doc.lastResult, 0);
  EXPECT_EQ(inner, (std::vector<int16_t>(3, SF_READ_FAILED)));
  EXPECT_EQ(doc.Tell(), reference.Tell());
}

}  // namespace
