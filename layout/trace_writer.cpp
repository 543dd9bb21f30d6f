// trace_writer.cpp -- one line per routine call, formatted straight into the output buffer.
#include "trace_writer.h"

namespace sprintlayout {

// Turns each call it receives into one line of text: the call's name, then its numbers in argument
// order, each after a space. Most calls go through Line, whose comma fold keeps that order;
// EmitChar, EmitBreak and ChunkStart write their own lines, as they add more than numbers.
template <typename... Numbers>
void TraceWriter::Line(std::string_view name, Numbers... numbers) {
  out_.Write(name);
  ((out_.Put(' '), out_.Number(numbers)), ...);
  out_.Put('\n');
}

void TraceWriter::EmitChar(uint32_t ch) {
  uint32_t c = ch & 0xFFFF;  // the host reads only the low 16 bits
  out_.Write("EmitChar ");
  // Printable ASCII also shows its character: 65 gives "EmitChar 65 'A'", while 10 gives only
  // "EmitChar 10".
  if (c >= 32 && c < 127) {
    out_.Number(c);
    out_.Write(" '");
    out_.Put(static_cast<char>(c));
    out_.Write("'\n");
  } else {
    // Writes all of ch, not the masked c, so 0x1000A shows as 65546.
    out_.Number(ch);
    out_.Put('\n');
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
  // Unless chunks are marked, a chunk start leaves no line.
  if (!markChunks_) return;
  out_.Write("# chunk ");
  out_.Number(chunk);
  out_.Write(" at offset ");
  out_.Number(offset);
  if (resumedWith != nullptr) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out_.Write(" resumed with ");
    for (size_t i = 0; i < SF_SAVE_BLOCK_SIZE; ++i) {
      // High nibble first and two digits a byte, so 0x0F reads "0f"; resumedWith must hold
      // SF_SAVE_BLOCK_SIZE bytes.
      out_.Put(kDigits[resumedWith[i] >> 4]);
      out_.Put(kDigits[resumedWith[i] & 0xF]);
    }
  }
  out_.Put('\n');
}

}  // namespace sprintlayout
