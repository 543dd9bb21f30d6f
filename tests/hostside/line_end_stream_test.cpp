// line_end_stream_test.cpp -- the stream that gives damaged CR LF line ends back: its bytes, reads
// and seeks answer as a stream over the restored document would, over short reads and a failing
// stream; a reading through it is the undamaged document's; and a document read as it stands whose
// text all went into format lines is refused, where one of format lines alone is not.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "hosting/convert.h"
#include "hosting/line_end_stream.h"
#include "hosting/memory_stream.h"
#include "layout/failure.h"
#include "linked_entries.h"
#include "scripted_stream.h"
#include "test_document.h"

namespace {

using sprinthosting::LineEndStream;
using sprinthosting::MemoryStream;

constexpr int32_t kFromStart = 0, kFromEnd = 2;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The restoring rule written plainly: a CR LF stays, a CR alone and an LF alone become CR LF.
std::vector<uint8_t> Restored(const std::vector<uint8_t>& damaged) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < damaged.size(); ++i) {
    const uint8_t b = damaged[i];
    if (b == 10 && (i == 0 || damaged[i - 1] != 13)) out.push_back(13);
    out.push_back(b);
    if (b == 13 && (i + 1 == damaged.size() || damaged[i + 1] != 10)) out.push_back(10);
  }
  return out;
}

// Reads to the end in pieces of count bytes.
std::vector<uint8_t> ReadAll(HostStream* s, uint32_t count) {
  std::vector<uint8_t> out, piece(count);
  for (;;) {
    uint32_t got = 0;
    EXPECT_EQ(s->Read(s, piece.data(), count, &got), 0);
    if (got == 0) return out;
    out.insert(out.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
  }
}

// A document of many lines, with a CR alone on each side of every block boundary of the stream.
std::vector<uint8_t> LongDamaged(uint8_t lineEnd) {
  std::vector<uint8_t> out;
  std::mt19937 random(7);
  while (out.size() < 3 * LineEndStream::kBlockBytes + 100) {
    for (int n = std::uniform_int_distribution<>(0, 90)(random); n > 0; --n)
      out.push_back(static_cast<uint8_t>('a' + n % 26));
    out.push_back(lineEnd);
  }
  out[LineEndStream::kBlockBytes - 1] = 13;
  out[LineEndStream::kBlockBytes] = 'x';
  out[2 * LineEndStream::kBlockBytes - 1] = 13;
  out[2 * LineEndStream::kBlockBytes] = 10;  // a CR LF across the boundary stays one
  return out;
}

struct Damaged {
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<Damaged> DamagedDocuments() {
  return {
      {"LF alone", Bytes("\vJ C\nTitle\n\nbody text\n")},
      {"CR alone", Bytes("\vJ C\rTitle\r\rbody text\r")},
      {"mixed, CR LF kept", Bytes("\na\rb\nc\r\nd\n\r\re")},
      {"a CR alone at the end", Bytes("\x02one\x0e\ntwo\r")},
      {"no line end", Bytes("\x02one")},
      {"empty", {}},
      {"long, LF alone", LongDamaged(10)},
      {"long, CR alone", LongDamaged(13)},
  };
}

TEST(LineEndStream, ReadsTheRestoredBytesInPiecesOfAnySize) {
  EXPECT_EQ(Restored(Bytes("\na\rb\nc\r\nd\n\r\re")), Bytes("\r\na\r\nb\r\nc\r\nd\r\n\r\n\r\ne"));
  for (const Damaged& d : DamagedDocuments()) {
    const std::vector<uint8_t> want = Restored(d.bytes);
    for (const uint32_t count : {1u, 2u, 2047u, 2048u, 2049u, 70000u}) {
      MemoryStream damaged(d.bytes);
      LineEndStream s(&damaged.ops);
      EXPECT_EQ(ReadAll(&s.ops, count), want) << d.name << ", reads of " << count;
      uint32_t at = 0;
      EXPECT_EQ(s.ops.Tell(&s.ops, &at), 0);
      EXPECT_EQ(at, want.size()) << d.name;
    }
    // The damaged stream giving a few bytes a Read, and none at all once.
    sprinttest::StreamScript shortReads;
    shortReads.maxRead = 3;
    sprinttest::ScriptedStream scripted(d.bytes, shortReads);
    LineEndStream s(&scripted.ops);
    EXPECT_EQ(ReadAll(&s.ops, 2048), want) << d.name << ", short reads";
  }
}

// Every seek answers as a seek on the restored document held in memory, call for call: into the
// middle of a CR LF given back, past the end, from the end, before the start.
TEST(LineEndStream, SeeksAndTellsAsTheRestoredDocument) {
  for (const Damaged& d : DamagedDocuments()) {
    const std::vector<uint8_t> restored = Restored(d.bytes);
    MemoryStream oracle(restored), damaged(d.bytes);
    LineEndStream s(&damaged.ops);
    const auto size = static_cast<uint32_t>(restored.size());
    std::vector<std::pair<int32_t, uint32_t>> seeks = {
        {kFromStart, 0},
        {kFromStart, size / 2},
        {kFromStart, 1},
        {kFromStart, size + 10},
        {kFromEnd, static_cast<uint32_t>(-1)},
        {kFromStart, size / 3},
        {kFromEnd, 0},
        {kFromStart, size > 0 ? size - 1 : 0},
        {kFromStart, 3},
        {kFromEnd, static_cast<uint32_t>(-static_cast<int32_t>(size) - 1)},
    };
    std::mt19937 random(11);
    for (int i = 0; i < 40; ++i)
      seeks.push_back({kFromStart, std::uniform_int_distribution<uint32_t>(0, size + 2)(random)});
    for (const auto& [origin, offset] : seeks) {
      SCOPED_TRACE(std::string(d.name) + ": seek " + std::to_string(origin) + " " + std::to_string(offset));
      EXPECT_EQ(s.ops.Seek(&s.ops, origin, offset), oracle.ops.Seek(&oracle.ops, origin, offset));
      uint32_t want = 0, got = 0;
      EXPECT_EQ(s.ops.Tell(&s.ops, &got), oracle.ops.Tell(&oracle.ops, &want));
      EXPECT_EQ(got, want);
      std::vector<uint8_t> a(2049), b(2049);
      uint32_t gotA = 0, gotB = 0;
      EXPECT_EQ(s.ops.Read(&s.ops, a.data(), 2049, &gotA), oracle.ops.Read(&oracle.ops, b.data(), 2049, &gotB));
      ASSERT_EQ(gotA, gotB);
      EXPECT_TRUE(std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(gotA), b.begin()));
    }
  }
}

TEST(LineEndStream, AFailingDocumentStreamFailsTheRead) {
  sprinttest::StreamScript failing;
  failing.failReadsFrom = 5;
  failing.maxRead = 4;
  sprinttest::ScriptedStream scripted(Bytes("one\ntwo\nthree\n"), failing);
  LineEndStream s(&scripted.ops);
  uint8_t buffer[64];
  uint32_t got = 0;
  EXPECT_EQ(s.ops.Read(&s.ops, buffer, sizeof buffer, &got), -1);
}

std::string Converted(const std::vector<uint8_t>& document, sprintrender::Form form, sprinthosting::LineEnds lineEnds,
                      sprinthosting::ReadSettings read = {}) {
  MemoryStream stream(document);
  sprinthosting::ReadingStream reading(&stream.ops, lineEnds);
  sprintrender::StringOutput out;
  sprinthosting::ConvertOptions options;
  options.form = form;
  options.read = read;
  sprinthosting::Convert(sprinttest::kLinkedEntries, reading.stream(), options, out, "'d.spr'");
  return out.Take();
}

// The filter seeks back to the latest format line at every chunk start, and a resumed reading to
// every boundary: through the stream, the reading is the undamaged document's, call for call.
TEST(LineEndStream, AReadingThroughItIsTheUndamagedDocuments) {
  std::string original;
  for (int i = 0; i < 400; ++i)
    original += (i % 7 == 0 ? "\vL" + std::to_string(i % 20) + ",R60,J,T10 20\r\n" : "") + "paragraph \x02" +
                std::to_string(i) + "\x0e and\x06 12\t.5 more words\r\n";
  std::vector<uint8_t> lf = Bytes(original), cr;
  std::erase(lf, uint8_t{13});
  for (uint8_t b : lf) cr.push_back(b == 10 ? 13 : b);
  const std::vector<uint8_t> undamaged = Bytes(original);
  for (const sprinthosting::ReadSettings read :
       {sprinthosting::ReadSettings{}, sprinthosting::ReadSettings{true, true}}) {
    const std::string trace =
        Converted(undamaged, sprintrender::Form::kTrace, sprinthosting::LineEnds::kAsTheyStand, read);
    EXPECT_EQ(Converted(lf, sprintrender::Form::kTrace, sprinthosting::LineEnds::kTurnedIntoLf, read), trace);
    EXPECT_EQ(Converted(cr, sprintrender::Form::kTrace, sprinthosting::LineEnds::kTurnedIntoCr, read), trace);
  }
  EXPECT_EQ(sprinthosting::ReadingStream(nullptr, sprinthosting::LineEnds::kAsTheyStand).restoring(), false);
}

TEST(NothingShown, TextLostIntoFormatLinesIsRefusedAndFormatLinesAloneAreNot) {
  struct Case {
    const char* name;
    std::string document;
    std::string refusal;  // empty: converted
  };
  const Case cases[] = {
      {"CR alone, read as it stands", "\vJ C\rTitle\rbody\r",
       "'d.spr' shows no text: 10 bytes went into format lines, which are layout (--show-format-lines shows them)"},
      {"LF alone, read as it stands", "Title\nbody\n\vJ C\n",
       "'d.spr' shows no text: 10 bytes went into format lines, "
       "which are layout (--show-format-lines shows them)"},
      {"format lines alone", "\vL5,R60,J C\r\n\vT4 8 12\r\n\r\n", ""},
      {"nothing at all", "", ""},
      {"text after a format line", "\vJ C\r\nTitle\r\n", ""},
  };
  for (const Case& c : cases) {
    for (const sprintrender::Form form : {sprintrender::Form::kText, sprintrender::Form::kHtml}) {
      std::string refusal;
      try {
        Converted(Bytes(c.document), form, sprinthosting::LineEnds::kAsTheyStand);
      } catch (const sprintlayout::Failure& e) {
        refusal = e.what();
      }
      EXPECT_EQ(refusal, c.refusal) << c.name;
    }
    // The trace shows every call: nothing of it is lost.
    EXPECT_NO_THROW(Converted(Bytes(c.document), sprintrender::Form::kTrace, sprinthosting::LineEnds::kAsTheyStand));
  }
}

}  // namespace
