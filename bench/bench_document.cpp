// bench_document.cpp -- generated benchmark documents, an in-memory stream and counting routines.
#include "bench_document.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sprintbench {

namespace {

// A small linear congruential generator: the documents must be the same on every run.
class Lcg {
 public:
  // Steps the state, then keeps its top 31 bits, since the low bits of a generator modulo 2^64
  // repeat after short periods. The result runs from 0 to bound - 1, and bound must not be 0. One
  // draw more or fewer changes the rest of a document.
  uint32_t Next(uint32_t bound) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state_ >> 33) % bound;
  }

 private:
  uint64_t state_ = 0x5EEDu;
};

const char* const kWords[] = {"the",    "filter", "reads",   "a",      "document", "in",     "chunks", "and",
                              "tells",  "host",   "every",   "layout", "of",       "tab",    "stops",  "with",
                              "margin", "line",   "spacing", "text",   "Sprint",   "column", "indent", "paragraph"};

constexpr uint8_t kBold = 2, kUnderline = 21, kClose = 14, kMark = 6, kTab = 9, kFormatLine = 11, kReturn = 13,
                  kLineFeed = 10;

void Append(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }
// The floor breaks at the 13 and sends the 10 through EmitSpecial, so when the host stops at
// paragraphs, the next chunk begins with this 10.
void EndParagraph(std::vector<uint8_t>& out) {
  out.push_back(kReturn);
  out.push_back(kLineFeed);
}

// Ten to 69 words. Styles 0 and 1 out of 20 wrap a word, about one in ten, and the closer follows
// that same word, so no attribute is left on at the paragraph end.
void Paragraph(std::vector<uint8_t>& out, Lcg& rng) {
  const uint32_t words = 10 + rng.Next(60);
  for (uint32_t w = 0; w < words; ++w) {
    if (w > 0) out.push_back(' ');
    const uint32_t style = rng.Next(20);
    if (style == 0) out.push_back(kBold);
    if (style == 1) out.push_back(kUnderline);
    Append(out, kWords[rng.Next(std::size(kWords))]);
    if (style <= 1) out.push_back(kClose);
  }
  out.push_back('.');
  EndParagraph(out);
}

// Each cell is a mark, a number, a tab and a decimal part. The draws 4821 and 7 give mark, "4821",
// tab, ".17"; adding 10 keeps the decimals at two digits.
void TableRow(std::vector<uint8_t>& out, Lcg& rng) {
  Append(out, "Item ");
  Append(out, std::to_string(rng.Next(1000)));
  for (int cell = 0; cell < 3; ++cell) {
    out.push_back(kMark);
    Append(out, std::to_string(rng.Next(10000)));
    out.push_back(kTab);
    out.push_back('.');
    Append(out, std::to_string(10 + rng.Next(90)));
  }
  EndParagraph(out);
}

void FormatLine(std::vector<uint8_t>& out, const std::string& keys) {
  out.push_back(kFormatLine);
  Append(out, keys);
  EndParagraph(out);
}

}  // namespace

std::vector<uint8_t> MixedDocument(size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size + 4096);
  Lcg rng;
  // The size is tested only between pieces, so the last piece is whole and the result may run past
  // size. The spare 4096 bytes reserved above hold that overrun without another allocation.
  while (out.size() < size) {
    // Out of 100 draws, 0 and 1 give a lone format line, 2 and 3 a table of 3 to 10 rows between
    // two format lines, and the rest a paragraph.
    const uint32_t pick = rng.Next(100);
    if (pick < 2) {
      FormatLine(out, "L5,R60,I3,J C,Spacing 1.5li,T4 8 12");
    } else if (pick < 4) {
      FormatLine(out, "T10 20 30,J R");
      for (uint32_t r = 0, rows = 3 + rng.Next(8); r < rows; ++r) TableRow(out, rng);
      FormatLine(out, "");
    } else {
      Paragraph(out, rng);
    }
  }
  return out;
}

std::vector<uint8_t> PlainDocument(size_t size, size_t paragraph) {
  std::vector<uint8_t> out;
  out.reserve(size);
  Lcg rng;
  size_t inParagraph = 0;
  while (out.size() < size) {
    // Only text bytes count towards the length, so with paragraph at 400 the ends come every 402
    // bytes. A paragraph of 0 gives one unbroken run of text.
    if (paragraph > 0 && inParagraph == paragraph) {
      EndParagraph(out);
      inParagraph = 0;
      continue;
    }
    out.push_back(static_cast<uint8_t>(rng.Next(5) == 0 ? ' ' : 'a' + rng.Next(26)));
    ++inParagraph;
  }
  // A paragraph end adds two bytes at once and can overshoot by one. With size 401 and paragraph
  // 400 the loop leaves 402 bytes, and the cut makes the 13 the last byte.
  out.resize(size);
  return out;
}

namespace {

// Words of a paragraph, each wrapped now and then in an attribute (`every`: one word in so many).
void Words(std::vector<uint8_t>& out, Lcg& rng, uint32_t words, uint32_t every) {
  // The same five bytes that the floor's control table treats as opening an attribute. One kClose
  // ends whichever was drawn, because the floor closes the newest one.
  static constexpr uint8_t kOpeners[] = {2, 5, 21, 23, 24};
  for (uint32_t w = 0; w < words; ++w) {
    if (w > 0) out.push_back(' ');
    const bool styled = rng.Next(every) == 0;
    if (styled) out.push_back(kOpeners[rng.Next(std::size(kOpeners))]);
    Append(out, kWords[rng.Next(std::size(kWords))]);
    if (styled) out.push_back(kClose);
  }
}

std::vector<uint8_t> AttributeDocument(size_t size) {
  constexpr uint8_t kSuperscript = 17, kSubscript = 19;
  std::vector<uint8_t> out;
  out.reserve(size + 4096);
  Lcg rng;
  bool spanning = false;  // a bold stretch left on across the paragraph end
  while (out.size() < size) {
    // The closer comes first in the next paragraph, so the attribute is on exactly across the
    // break, where a chunk start has to send it again. If the size is reached first, the document
    // ends with it still on.
    if (spanning) {
      out.push_back(kClose);
      spanning = false;
    }
    Words(out, rng, 50 + rng.Next(30), 2);
    out.push_back(kSuperscript);
    Append(out, "2");
    out.push_back(kSubscript);  // back from the superscript
    out.push_back('.');
    if (rng.Next(4) == 0) {
      out.push_back(kBold);
      spanning = true;
    }
    EndParagraph(out);
  }
  return out;
}

std::vector<uint8_t> TableDocument(size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size + 4096);
  Lcg rng;
  FormatLine(out, "T10 20 30 40,J R");
  while (out.size() < size) {
    Append(out, "Accounts of the quarter");
    EndParagraph(out);
    for (int r = 0; r < 10; ++r) TableRow(out, rng);
  }
  return out;
}

std::vector<uint8_t> FormatLineDocument(size_t size) {
  static const char* const kLines[] = {"L5,R60,I3,J C,Spacing 1.5li,T4 8 12", "T10 20 30,J R", "", "I2,L4,Spacing 2li"};
  std::vector<uint8_t> out;
  out.reserve(size + 4096);
  Lcg rng;
  // The four lines are taken in turn, the fifth group using the first again. Each group is
  // finished before the size is tested, so even a tiny size gives a format line and twenty
  // paragraphs.
  for (size_t line = 0; out.size() < size; ++line) {
    FormatLine(out, kLines[line % std::size(kLines)]);
    for (int p = 0; p < 20; ++p) {
      Words(out, rng, 50 + rng.Next(30), 20);
      out.push_back('.');
      EndParagraph(out);
    }
  }
  return out;
}

}  // namespace

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kPlain: return "plain";
    case Kind::kAttributes: return "attributes";
    case Kind::kTables: return "tables";
    case Kind::kFormatLines: return "formatlines";
    case Kind::kMixed: return "mixed";
  }
  return "";
}

std::vector<uint8_t> MakeDocument(Kind kind, size_t size) {
  switch (kind) {
    case Kind::kPlain: return PlainDocument(size, 400);
    case Kind::kAttributes: return AttributeDocument(size);
    case Kind::kTables: return TableDocument(size);
    case Kind::kFormatLines: return FormatLineDocument(size);
    case Kind::kMixed: return MixedDocument(size);
  }
  return {};
}

namespace {

// Valid only while ops is the first member of MemoryStream: the pointer to it is then the pointer
// to the whole stream.
MemoryStream* Self(HostStream* s) { return reinterpret_cast<MemoryStream*>(s); }

int32_t SF_CDECL Unused(HostStream*) { return -1; }

int32_t SF_CDECL Read(HostStream* s, void* buffer, uint32_t count, uint32_t* got) {
  MemoryStream* self = Self(s);
  ++self->hostReads;
  // The comparison keeps the subtraction from wrapping after a seek beyond the end. With size
  // 5000, position 4096 and count 2048, n is 904; the next read gets 0 bytes and still returns
  // success, which is how the end shows.
  const uint32_t n = self->position < self->size ? std::min(count, self->size - self->position) : 0;
  std::memcpy(buffer, self->data + self->position, n);
  self->position += n;
  *got = n;
  return 0;
}

int32_t SF_CDECL Seek(HostStream* s, int32_t origin, uint32_t offset) {
  MemoryStream* self = Self(s);
  // Origin 2 counts from the end, and unsigned wrapping lets a negative offset work: size 5000
  // with -10 as 32 bits gives 4990. Any other origin is taken as the start.
  self->position = origin == 2 ? self->size + offset : offset;
  return 0;
}

int32_t SF_CDECL Tell(HostStream* s, uint32_t* position) {
  *position = Self(s)->position;
  return 0;
}

// userData is two 32-bit words: the benchmarks read one document at a time, so the routines find
// it here rather than in the words.
BenchHost* current = nullptr;

void SF_CDECL OnEmitChar(uint32_t, uint32_t, uint32_t) { ++current->counts.chars; }
void SF_CDECL OnEmitSpecial(uint32_t, uint32_t, uint32_t) { ++current->counts.specials; }
void SF_CDECL OnEmitTabStop(const TabStopRecord*, uint32_t, uint32_t) { ++current->counts.tabStops; }
int16_t SF_CDECL OnEmitBreak(uint32_t kind, uint32_t, uint32_t, uint32_t) {
  ++current->counts.breaks;
  // Kept for ReadChunk, which learns from it whether the document ended. Only a paragraph break
  // can be answered with a stop.
  current->counts.lastBreakKind = kind;
  return current->stopAtParagraphs && kind == SF_BREAK_PARAGRAPH ? SF_BREAK_STOP : 0;
}
void SF_CDECL OnSetSpacing(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { ++current->counts.spacings; }
void SF_CDECL OnSetFormat(uint32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t) { ++current->counts.formats; }

// The cast drops the signature, so the compiler cannot check that a routine fits its slot; each
// VwSetSoRtn call must pair them correctly.
template <typename Fn>
SoRoutine Routine(Fn fn) {
  return reinterpret_cast<SoRoutine>(fn);
}

// State and offset belong together: restoring one without the other would resume with the wrong
// attributes or at the wrong byte.
struct Boundary {
  uint8_t block[SF_SAVE_BLOCK_SIZE];
  uint32_t offset;
};

}  // namespace

// Keeps a pointer into the vector, not a copy: the bytes must outlive the stream and must not be
// reallocated. The size has to fit in 32 bits.
MemoryStream::MemoryStream(const std::vector<uint8_t>& bytes)
    : ops{Unused, Read, Unused, Seek, Tell}, data(bytes.data()), size(static_cast<uint32_t>(bytes.size())),
      position(0) {}

BenchHost::BenchHost(const std::vector<uint8_t>& bytes, bool stop) : stream(bytes), stopAtParagraphs(stop) {
  MakeCurrent();
}

void BenchHost::MakeCurrent() { current = this; }

BenchDocument::BenchDocument(const std::vector<uint8_t>& bytes, bool stop) : BenchHost(bytes, stop) {
  proc = VwAllocProc();
  if (proc == nullptr) throw std::runtime_error("VwAllocProc failed");
  VwLocalUp(&stream.ops, &buffer, proc);
  if (buffer == nullptr) throw std::runtime_error("VwLocalUp failed");
  // The counting routines ignore these two words; the floor is given the same pair, so both
  // readers pass the same arguments.
  VwSetUser(1, 2, proc);
  VwSetSoRtn(SF_SLOT_EMIT_CHAR, Routine(OnEmitChar), proc);
  VwSetSoRtn(SF_SLOT_EMIT_SPECIAL, Routine(OnEmitSpecial), proc);
  VwSetSoRtn(SF_SLOT_EMIT_TAB_STOP, Routine(OnEmitTabStop), proc);
  VwSetSoRtn(SF_SLOT_EMIT_BREAK, Routine(OnEmitBreak), proc);
  VwSetSoRtn(SF_SLOT_SET_SPACING, Routine(OnSetSpacing), proc);
  VwSetSoRtn(SF_SLOT_SET_FORMAT, Routine(OnSetFormat), proc);
  Rewind();
  VwStreamSection(nullptr, proc);
}

BenchDocument::~BenchDocument() {
  VwStreamClose();
  HostStream* back = nullptr;
  VwLocalDown(buffer, &back);
  VwFreeProc(proc);
  // Cleared even if another reading was the current one; that reading's next ReadChunk sets the
  // pointer again.
  current = nullptr;
}

// The counts are not reset, so they add up over repeated readings of the same document.
void BenchDocument::Rewind() {
  FilterFileInfo info{};
  VwStreamOpen(nullptr, nullptr, nullptr, &info, proc);
  const uint32_t start = 0;
  VwStreamSeek(buffer, &start);
}

bool BenchDocument::ReadChunk() {
  MakeCurrent();
  VwStreamRead(buffer, proc);
  return counts.lastBreakKind == SF_BREAK_DOCUMENT;
}

void BenchDocument::SaveAndRestore() {
  Boundary b;
  VwGetData(b.block, proc);
  VwStreamTell(buffer, &b.offset);
  VwSetData(b.block, proc);
  VwStreamSeek(buffer, &b.offset);
}

FloorDocument::FloorDocument(const std::vector<uint8_t>& bytes, bool stop, bool chunkFloor) : BenchHost(bytes, stop) {
  // A local is enough, as FloorOpen copies the structure into the reader. The stream is kept by
  // pointer and must outlive the reader, which it does as a member of the base class.
  const FloorRoutines routines{OnEmitChar, OnEmitSpecial, OnEmitTabStop, OnEmitBreak, OnSetSpacing, OnSetFormat, 1, 2};
  reader = FloorOpen(&stream.ops, &routines, chunkFloor ? 1 : 0);
  if (reader == nullptr) throw std::runtime_error("FloorOpen failed");
  Rewind();
}

FloorDocument::~FloorDocument() {
  FloorClose(reader);
  current = nullptr;
}

// After a full reading the window stands at the end of the data, so this seeks the host stream
// back to 0. While the first window is still loaded, its bytes are reused without a host call.
void FloorDocument::Rewind() { FloorRewind(reader); }

bool FloorDocument::ReadChunk() {
  MakeCurrent();
  FloorRead(reader);
  // FloorRead returns only straight after a break, so the last kind is the one that ended this
  // chunk. Without stops, a single call reads the whole document.
  return counts.lastBreakKind == SF_BREAK_DOCUMENT;
}

void FloorDocument::SaveAndRestore() {
  Boundary b;
  FloorGetData(b.block, reader);
  FloorTell(reader, &b.offset);
  FloorSetData(b.block, reader);
  // The offset just told lies inside the window, so this only sets the cursor and the host stream
  // is not called.
  FloorSeek(reader, &b.offset);
}

}  // namespace sprintbench
