// read_buffer_test.cpp -- the 2048-byte read window, seen through VwStreamRead, VwStreamTell and
// VwStreamSeek over a scripted host stream: window edges, seeks, and streams that misbehave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "test_document.h"

using namespace sprinttest;

namespace {

constexpr uint32_t kWindow = 2048;
constexpr uint32_t kUncapped = UINT32_MAX;
const std::string kStart = DefaultLayoutTrace() + "SetSpacing 3 240 0 0\n";
const std::string kParaStop = "EmitBreak 1 0 -> 1\n";
const std::string kEnd = "EmitBreak 2 0 -> 0\n";

// n text bytes whose pattern does not repeat with the window, so a byte from a wrong offset shows.
std::vector<uint8_t> Text(size_t n, size_t from = 0) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>('!' + (from + i) % 90);
  return out;
}

std::string Chars(const std::vector<uint8_t>& bytes) { return CharsTrace(std::string(bytes.begin(), bytes.end())); }

// Paragraphs of text, a byte 13 after every 99 bytes of it.
std::vector<uint8_t> Paragraphs(size_t n) {
  std::vector<uint8_t> out = Text(n);
  for (size_t i = 99; i < n; i += 100) out[i] = 13;
  return out;
}

// A host that stops at every paragraph end and notes the offset at every chunk boundary.
std::string ReadWithTells(TestDocument& doc) {
  doc.recorder.SetBreakAnswer([](uint32_t kind) { return int16_t(kind == SF_BREAK_PARAGRAPH ? 1 : 0); });
  std::string all;
  for (int i = 0; i < 10000; ++i) {
    all += doc.Read();
    all += "Tell " + std::to_string(doc.Tell()) + "\n";
    if (doc.recorder.lastBreakKind() == SF_BREAK_DOCUMENT) return all;
  }
  ADD_FAILURE() << "document did not end";
  return all;
}

StreamScript Capped(uint32_t maxRead) {
  StreamScript s;
  s.maxRead = maxRead;
  return s;
}

// ---- Window edges: the trace does not depend on how the host splits its reads ----

struct Document {
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<Document> EdgeDocuments() {
  return {
      {"empty", {}},
      {"one byte", Bytes({"a"})},
      {"byte 13 ends the first window", Join({Text(2047), {13}})},
      {"byte 13 is the last of the first window, one byte after", Join({Text(2046), {13}, Text(1)})},
      {"byte 13 opens the second window", Join({Text(2048), {13}, Text(3)})},
      {"paragraphs over 2049 bytes", Paragraphs(2049)},
      {"paragraphs over three windows", Paragraphs(3 * kWindow + 5)},
      {"byte 255 on both sides of the window edge", Join({Text(2047), {255, 255}, Text(2)})},
      {"format line across the window edge, re-read at later chunks",
       Join({Text(2040), Bytes({11, "I5,L10,R60,T4 8", 10}), Text(20), {13}, Text(5), {13}, Text(2)})},
      {"aligned-tab look-ahead across the window edge", Join({Text(2045), Bytes({6, "ab", 9, ".5", 13, "x"})})},
  };
}

TEST(ReadBuffer, TraceIsTheSameForEveryReadSize) {
  for (const Document& d : EdgeDocuments()) {
    SCOPED_TRACE(d.name);
    TestDocument reference(d.bytes);
    const std::string expected = ReadWithTells(reference);
    EXPECT_NE(expected.find("Tell " + std::to_string(d.bytes.size()) + "\n"), std::string::npos);
    for (uint32_t cap : {1u, kWindow - 1, kWindow, kWindow + 1}) {
      SCOPED_TRACE("reads of at most " + std::to_string(cap));
      TestDocument doc(d.bytes, Capped(cap));
      EXPECT_EQ(ReadWithTells(doc), expected);
    }
  }
}

TEST(ReadBuffer, EmptyStream) {
  TestDocument doc({});
  EXPECT_EQ(doc.Read(), kStart + kEnd);
  EXPECT_EQ(doc.Tell(), 0u);
  EXPECT_EQ(doc.stream.reads, 1);
  EXPECT_EQ(doc.stream.seeks, 0);  // the stream stood at 0 already
}

// Text up to a byte 13 that is the stream's last byte: the paragraph comes from as many windows
// as it spans; each later read asks the host again, finds nothing, and the offset stays.
TEST(ReadBuffer, EndOfDataAtTheWindowEdges) {
  for (uint32_t size : {kWindow - 1, kWindow, kWindow + 1}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::vector<uint8_t> text = Text(size - 1);
    TestDocument doc(Join({text, {13}}));
    doc.AnswerBreaks(SF_BREAK_STOP);
    EXPECT_EQ(doc.Read(), kStart + Chars(text) + kParaStop);
    EXPECT_EQ(doc.Tell(), size);
    const int windows = static_cast<int>((size + kWindow - 1) / kWindow);
    EXPECT_EQ(doc.stream.reads, windows);
    for (int again = 1; again <= 3; ++again) {
      EXPECT_EQ(doc.Read(), kStart + "EmitBreak 2 0 -> 1\n");
      EXPECT_EQ(doc.Tell(), size);
      EXPECT_EQ(doc.stream.reads, windows + again);
    }
    EXPECT_EQ(doc.stream.seeks, 0);
  }
}

// ---- Seeking ----

TEST(ReadBuffer, SeekInsideTheWindowMakesNoHostCall) {
  const std::vector<uint8_t> bytes = Bytes({"abc", 13, "defgh"});
  struct Case {
    uint32_t offset;
    std::string then;
  };
  for (const Case& c : {Case{0, CharsTrace("abc") + kParaStop}, Case{2, CharsTrace("c") + kParaStop},
                        Case{3, kParaStop}, Case{8, CharsTrace("h") + "EmitBreak 2 0 -> 1\n"}}) {
    SCOPED_TRACE("offset " + std::to_string(c.offset));
    TestDocument doc(bytes);
    doc.AnswerBreaks(SF_BREAK_STOP);
    doc.Read();  // the whole stream is in the window now
    doc.stream.ResetCounts();
    EXPECT_EQ(doc.Seek(c.offset), 0);
    EXPECT_EQ(doc.Tell(), c.offset);
    EXPECT_EQ(doc.stream.reads + doc.stream.seeks + doc.stream.tells, 0);
    EXPECT_EQ(doc.Read(), kStart + c.then);
  }
}

// The offset just past the window is outside it: the window empties and the host seeks, once.
TEST(ReadBuffer, SeekJustPastTheWindowAsksTheHost) {
  TestDocument doc(Bytes({"abc", 13, "defgh"}));
  doc.AnswerBreaks(SF_BREAK_STOP);
  doc.Read();
  doc.stream.ResetCounts();
  EXPECT_EQ(doc.Seek(9), 0);
  EXPECT_EQ(doc.stream.seeks, 1);
  EXPECT_EQ(doc.stream.reads, 0);
  EXPECT_EQ(doc.Tell(), 9u);
  EXPECT_EQ(doc.Read(), kStart + "EmitBreak 2 0 -> 1\n");
  EXPECT_EQ(doc.stream.seeks, 1);  // the refill found the stream where it should be
  EXPECT_EQ(doc.Tell(), 9u);
}

TEST(ReadBuffer, SeekBackIntoAnEarlierWindow) {
  const std::vector<uint8_t> bytes = Text(3000);
  TestDocument doc(bytes);
  EXPECT_EQ(doc.Read(), kStart + Chars(bytes) + kEnd);
  EXPECT_EQ(doc.Seek(100), 0);
  EXPECT_EQ(doc.Tell(), 100u);
  EXPECT_EQ(doc.Read(), kStart + Chars(Text(2900, 100)) + kEnd);
  EXPECT_EQ(doc.Tell(), 3000u);
}

// A failed Seek outside the window gives -1 and leaves the target in place: the next read asks
// for the Seek again, and reads from the target once the host manages it.
TEST(ReadBuffer, FailedSeekIsAskedForAgain) {
  StreamScript script;
  script.failSeek = true;
  TestDocument doc(Bytes({"abcdefg", 13, "h"}), script);
  doc.AnswerBreaks(SF_BREAK_STOP);
  EXPECT_EQ(doc.Seek(5), -1);
  EXPECT_EQ(doc.stream.seeks, 1);
  EXPECT_EQ(doc.Tell(), 5u);
  doc.stream.script.failSeek = false;
  doc.stream.ResetCounts();
  EXPECT_EQ(doc.Read(), kStart + CharsTrace("fg") + kParaStop);
  EXPECT_EQ(doc.stream.seeks, 1);
  EXPECT_EQ(doc.Tell(), 8u);

  doc.stream.script.failSeek = true;
  EXPECT_EQ(doc.Seek(6), 0);  // inside the window, which starts at 5: the host is not asked
  uint32_t offset = 0;
  EXPECT_EQ(VwStreamTell(doc.buffer, &offset), 0);
  EXPECT_EQ(offset, 6u);
  EXPECT_EQ(doc.Seek(2), -1);  // before it
}

// Reading starts at offset 0 of the stream wherever the host left it.
TEST(ReadBuffer, StreamNotAtTheStartIsSeekedToIt) {
  for (uint32_t startAt : {1u, 6u, 50u}) {
    SCOPED_TRACE("stream at " + std::to_string(startAt));
    StreamScript script;
    script.startAt = startAt;
    TestDocument doc(Bytes({"abcdef"}), script);
    EXPECT_EQ(doc.Read(), kStart + CharsTrace("abcdef") + kEnd);
    EXPECT_EQ(doc.stream.seeks, 1);
  }
}

// ---- Streams that misbehave ----

// A Read that answers failure counts as no bytes, whatever count it wrote: the data ends there,
// with the end-of-document break as ever, and the chunk reports the failure.
TEST(ReadBuffer, FailedReadIsTheEndOfData) {
  struct Case {
    int64_t failFrom;
    uint32_t maxRead;
    const char* text;
  };
  for (const Case& c : {Case{0, kUncapped, ""}, Case{4, 4, "abcd"}, Case{4, 2, "abcd"}}) {
    SCOPED_TRACE("fails from " + std::to_string(c.failFrom));
    StreamScript script;
    script.failReadsFrom = c.failFrom;
    script.readFailsAfterCount = true;
    script.maxRead = c.maxRead;
    TestDocument doc(Bytes({"abcdefgh"}), script);
    EXPECT_EQ(doc.Read(), kStart + CharsTrace(c.text) + kEnd);
    EXPECT_EQ(doc.lastResult, SF_READ_FAILED) << "a truncated document is not a whole one";
    EXPECT_EQ(doc.Tell(), static_cast<uint32_t>(c.failFrom));
    const int reads = doc.stream.reads;
    EXPECT_EQ(doc.Read(), kStart + kEnd);
    EXPECT_EQ(doc.lastResult, SF_READ_FAILED);
    EXPECT_EQ(doc.stream.reads, reads + 1);
    EXPECT_EQ(doc.Tell(), static_cast<uint32_t>(c.failFrom));
  }
}

// A Read that claims more bytes than it was asked for has failed: the data ends where it
// stands, what came before comes out, and the chunk says so. The filter reads nothing outside
// its window (the sanitizer builds watch that), and a host that over-reports at the end of its
// data cannot make the reading go on forever.
TEST(ReadBuffer, ReadReportingMoreThanAskedFails) {
  struct Case {
    uint32_t size, maxRead, overReport, overReportFrom;
    uint32_t endsAt;  // where the data ends
  };
  for (const Case& c : {Case{2 * kWindow, kUncapped, 5000, 0, 0}, Case{kWindow, kUncapped, 1, 0, 0},
                        Case{3000, 1000, 1100, 0, 0}, Case{5000, kUncapped, 0xFFFFF000u, 0, 0},
                        Case{5000, kUncapped, 1, kWindow, kWindow}, Case{5000, 1000, 1049, 2000, 2000}}) {
    SCOPED_TRACE("size " + std::to_string(c.size) + ", reads of at most " + std::to_string(c.maxRead) + ", over by " +
                 std::to_string(c.overReport) + " from " + std::to_string(c.overReportFrom));
    const std::vector<uint8_t> bytes = Text(c.size);
    StreamScript script;
    script.maxRead = c.maxRead;
    script.overReport = c.overReport;
    script.overReportFrom = c.overReportFrom;
    TestDocument doc(bytes, script);
    const auto endsAt = static_cast<std::ptrdiff_t>(c.endsAt);
    EXPECT_EQ(doc.Read(), kStart + Chars(std::vector<uint8_t>(bytes.begin(), bytes.begin() + endsAt)) + kEnd);
    EXPECT_EQ(doc.lastResult, SF_READ_FAILED);
    EXPECT_EQ(doc.Tell(), c.endsAt);
    // Every later call asks the host again, and fails again.
    const int reads = doc.stream.reads;
    EXPECT_EQ(doc.Read(), kStart + kEnd);
    EXPECT_EQ(doc.lastResult, SF_READ_FAILED);
    EXPECT_EQ(doc.stream.reads, reads + 1);
  }
}

// Without a position from Tell the window seeks to where it should be before every Read, so
// the text comes out as it stands, also from a stream the host left elsewhere.
TEST(ReadBuffer, FailingTellLeadsToASeekBeforeEveryRead) {
  const std::vector<uint8_t> bytes = Paragraphs(5000);
  TestDocument reference(bytes);
  const std::string expected = ReadWithTells(reference);
  for (uint32_t startAt : {0u, 7u}) {
    for (uint32_t cap : {kUncapped, 1000u}) {
      SCOPED_TRACE("stream at " + std::to_string(startAt) + ", reads of at most " + std::to_string(cap));
      StreamScript script;
      script.failTell = true;
      script.startAt = startAt;
      script.maxRead = cap;
      TestDocument doc(bytes, script);
      EXPECT_EQ(ReadWithTells(doc), expected);
      EXPECT_EQ(doc.lastResult, SF_READ_FAILED) << "the trace stands, but the host hears of its failing Tell";
      EXPECT_EQ(doc.stream.seeks, doc.stream.reads);
    }
  }
}

// A Seek that fails where the chunk start goes back to its format line: the line reads as the
// end of the data, and so does the text after it while the Seek back fails too, rather than
// bytes from wherever the stream stands. Once the host's Seeks work again the next call reads
// on from where the chunk stood.
TEST(ReadBuffer, FailedSeekInTheChunkStartIsReported) {
  const std::vector<uint8_t> text = Text(3000);
  const std::vector<uint8_t> bytes = Join({Bytes({11, "L5,", 10}), text, Bytes({13, "tail"})});
  TestDocument doc(bytes);
  doc.AnswerBreaks(SF_BREAK_STOP);
  const std::string line = CharsTrace("L5,") + "SetSpacing 3 240 0 0\n" + PlainTabListTrace();
  EXPECT_EQ(doc.Read(), kStart + line + kParaStop);
  EXPECT_EQ(doc.Read(), line + Chars(text) + kParaStop);  // the text ends in the second window
  EXPECT_EQ(doc.lastResult, 0);
  const uint32_t boundary = doc.Tell();

  doc.stream.script.failSeek = true;
  EXPECT_EQ(doc.Read(), "EmitBreak 2 0 -> 1\nEmitBreak 2 0 -> 1\n");
  EXPECT_EQ(doc.lastResult, SF_READ_FAILED);
  EXPECT_EQ(doc.Tell(), boundary);

  doc.stream.script.failSeek = false;
  EXPECT_EQ(doc.Read(), line + CharsTrace("tail") + "EmitBreak 2 0 -> 1\n");
  EXPECT_EQ(doc.lastResult, 0);
}

// The aligned-tab look-ahead reads into the next window and cannot seek back to its mark: the
// data ends at the mark, the text after it is not replaced by bytes from elsewhere, and the chunk
// says so.
TEST(ReadBuffer, FailedSeekAfterTheLookAheadIsReported) {
  const std::vector<uint8_t> before = Text(2040);
  const std::vector<uint8_t> bytes = Join({before, Bytes({6}), Text(20), Bytes({9, ".5"}), Text(5000), Bytes({13})});
  StreamScript script;
  script.failSeek = true;  // the filter needs no Seek before the one back to the mark
  TestDocument doc(bytes, script);
  std::string list = "SetFormat 21 0 0 0\nEmitTabStop 4 46 32 720\n";
  for (int i = 2; i <= 30; ++i) list += "EmitTabStop 1 0 32 " + std::to_string(720 * i) + "\n";
  list += "SetFormat 23 0 0 0\n";
  EXPECT_EQ(doc.Read(), kStart + Chars(before) + list + "EmitSpecial 1\n" + kEnd);
  EXPECT_EQ(doc.lastResult, SF_READ_FAILED);
  EXPECT_EQ(doc.Tell(), before.size() + 1);
  EXPECT_EQ(doc.stream.seeks, 2);  // back to the mark, and once more before the refill
}

// ---- The 4 GiB offset limit ----

// A stream of up to 2^64 bytes, none of them stored: the byte at offset n is 'a' + n % 26. It
// serves no more than kReadBudget Reads, so that a reading that would never end cannot hang.
struct BigStream {
  static constexpr int kReadBudget = 64;
  HostStream ops;
  uint64_t size;
  bool failTell;
  uint64_t position = 0;
  int reads = 0;

  BigStream(uint64_t bytes, bool tellFails) : ops{Unused, Read, Unused, Seek, Tell}, size(bytes), failTell(tellFails) {}

  static BigStream* Self(HostStream* s) { return reinterpret_cast<BigStream*>(s); }
  static int32_t SF_CDECL Unused(HostStream*) { return 0; }
  static int32_t SF_CDECL Read(HostStream* s, void* buffer, uint32_t count, uint32_t* got) {
    BigStream* self = Self(s);
    const uint64_t left = ++self->reads > kReadBudget || self->position >= self->size ? 0 : self->size - self->position;
    *got = static_cast<uint32_t>(std::min<uint64_t>(count, left));
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < *got; ++i) out[i] = static_cast<uint8_t>('a' + (self->position + i) % 26);
    self->position += *got;
    return 0;
  }
  static int32_t SF_CDECL Seek(HostStream* s, int32_t origin, uint32_t offset) {
    BigStream* self = Self(s);
    self->position = origin == 2 ? self->size + offset : offset;
    return 0;
  }
  static int32_t SF_CDECL Tell(HostStream* s, uint32_t* position) {
    BigStream* self = Self(s);
    if (self->failTell) return -1;
    *position = static_cast<uint32_t>(self->position);  // a real host's 32-bit answer wraps too
    return 0;
  }
};

// Offsets are 32-bit, so the data ends at offset 0xFFFFFFFF at the latest: a longer stream is
// reported as failed there, and a stream that ends exactly there is read whole. Without a Tell
// the reading still ends.
TEST(ReadBuffer, DataEndsAtTheOffsetLimit) {
  constexpr uint32_t kLimit = 0xFFFFFFFFu;
  constexpr uint32_t kFrom = kLimit - 255;
  struct Case {
    uint64_t size;
    bool tellFails;
    int16_t result;
  };
  for (const Case& c : {Case{uint64_t{9} << 29, false, SF_READ_FAILED}, Case{uint64_t{9} << 29, true, SF_READ_FAILED},
                        Case{uint64_t{kLimit} + 1, false, SF_READ_FAILED}, Case{kLimit, false, 0},
                        Case{kLimit, true, SF_READ_FAILED}}) {
    SCOPED_TRACE("stream of " + std::to_string(c.size) + " bytes" + (c.tellFails ? ", Tell failing" : ""));
    BigStream stream(c.size, c.tellFails);
    ProcData* proc = VwAllocProc();
    ASSERT_NE(proc, nullptr);
    ReadBuffer* buffer = nullptr;
    VwLocalUp(&stream.ops, &buffer, proc);
    ASSERT_NE(buffer, nullptr);
    sprintcat::TraceRecorder recorder;
    recorder.Install(VwSetUser, VwSetSoRtn, proc);
    FilterFileInfo info{};
    VwStreamOpen(nullptr, nullptr, nullptr, &info, proc);
    uint32_t offset = kFrom;
    EXPECT_EQ(VwStreamSeek(buffer, &offset), 0);

    std::string want = kStart;
    for (uint64_t n = kFrom; n < kLimit; ++n) want += CharsTrace(std::string(1, static_cast<char>('a' + n % 26)));
    want += kEnd;
    EXPECT_EQ(VwStreamRead(buffer, proc), c.result);
    EXPECT_EQ(recorder.Take(), want);
    EXPECT_EQ(VwStreamTell(buffer, &offset), 0);
    EXPECT_EQ(offset, kLimit);
    EXPECT_LE(stream.reads, 2) << "the window below the limit, and one byte to learn whether the stream goes on";

    EXPECT_EQ(VwStreamRead(buffer, proc), c.result);  // asked again, the same answer
    EXPECT_EQ(recorder.Take(), kStart + kEnd);
    HostStream* back = nullptr;
    VwLocalDown(buffer, &back);
    VwFreeProc(proc);
  }
}

}  // namespace
