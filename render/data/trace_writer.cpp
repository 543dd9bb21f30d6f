// trace_writer.cpp -- one line per routine call, formatted straight into the output buffer.
#include "render/data/trace_writer.h"

#include <charconv>
#include <cstring>

namespace sprintrender {

namespace {

constexpr size_t kLineRoom = 256;  // the longest line: a name of 64 and six numbers

// Formats `value` in decimal at `at`; the end.
template <typename Integer>
char* Decimal(char* at, Integer value) {
  return std::to_chars(at, at + 24, value).ptr;
}

char* Text(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

}  // namespace

// Every line is formatted in place in the output buffer: a name, its numbers, a line feed.
template <typename... Numbers>
void TraceWriter::Line(std::string_view name, Numbers... numbers) {
  static_assert(sizeof...(Numbers) <= 6);
  char* const start = out_.Reserve(kLineRoom);
  char* at = Text(start, name.substr(0, 64));
  ((*at++ = ' ', at = Decimal(at, numbers)), ...);
  *at++ = '\n';
  out_.Commit(static_cast<size_t>(at - start));
}

TraceWriter::TraceWriter(Output& out, bool markChunks) : out_(out), markChunks_(markChunks) {
  for (uint32_t ch = 0; ch < kCharLines; ++ch) {
    CharLine& line = charLines_[ch];
    char* at = Text(line.text, "EmitChar ");
    at = Decimal(at, ch);
    if (ch >= 32 && ch < 127) at = Text(at, " '"), *at++ = static_cast<char>(ch), *at++ = '\'';
    *at++ = '\n';
    line.length = static_cast<uint8_t>(at - line.text);
  }
}

// The line of a character below 256 is made once; it is copied whole, its length taken.
void TraceWriter::EmitChar(uint32_t ch) {
  if (ch < kCharLines) {
    const CharLine& line = charLines_[ch];
    char* at = out_.Reserve(sizeof line.text);
    std::memcpy(at, line.text, sizeof line.text);
    out_.Commit(line.length);
    return;
  }
  uint32_t c = ch & 0xFFFF;  // the host reads only the low 16 bits
  char* const start = out_.Reserve(kLineRoom);
  char* at = Text(start, "EmitChar ");
  if (c >= 32 && c < 127) {
    at = Decimal(at, c);
    at = Text(at, " '");
    *at++ = static_cast<char>(c);
    at = Text(at, "'\n");
  } else {
    at = Decimal(at, ch);
    *at++ = '\n';
  }
  out_.Commit(static_cast<size_t>(at - start));
}

void TraceWriter::EmitChars(const uint8_t* chars, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const CharLine& line = charLines_[chars[i]];
    char* at = out_.Reserve(sizeof line.text);
    std::memcpy(at, line.text, sizeof line.text);
    out_.Commit(line.length);
  }
}

void TraceWriter::EmitSpecial(uint32_t code) { Line("EmitSpecial", code); }

void TraceWriter::EmitTabStop(const TabStopRecord& stop) {
  Line("EmitTabStop", stop.kind, stop.alignChar, stop.fillChar, stop.position);
}

void TraceWriter::EmitBreak(uint32_t kind, uint32_t zero, int16_t answer) {
  out_.Write("EmitBreak ");
  out_.Number(kind);
  out_.Put(' ');
  out_.Number(zero);
  out_.Write(" -> ");
  out_.Number(answer);
  out_.Put('\n');
}

void TraceWriter::BeginSection(uint32_t a, uint32_t b, uint32_t c) { Line("BeginSection", a, b, c); }

void TraceWriter::SetSpacing(uint32_t mode, uint32_t height, uint32_t a, uint32_t b) {
  Line("SetSpacing", mode, height, a, b);
}

void TraceWriter::SetFormat(uint32_t sub, int32_t a, int32_t b, int32_t c) { Line("SetFormat", sub, a, b, c); }

void TraceWriter::ChunkStart(uint64_t chunk, uint32_t offset, const uint8_t* resumedWith) {
  if (!markChunks_) return;
  out_.Write("# chunk ");
  out_.Number(chunk);
  out_.Write(" at offset ");
  out_.Number(offset);
  if (resumedWith != nullptr) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out_.Write(" resumed with ");
    for (size_t i = 0; i < SF_SAVE_BLOCK_SIZE; ++i) {
      out_.Put(kDigits[resumedWith[i] >> 4]);
      out_.Put(kDigits[resumedWith[i] & 0xF]);
    }
  }
  out_.Put('\n');
}

}  // namespace sprintrender
