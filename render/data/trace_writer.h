// trace_writer.h -- the trace: every routine call of the filter as one line of text.
//
// Internal to the host side. Lines, one per call, arguments in decimal:
//   EmitChar 65 'A'          (the character in quotes when it is printable ASCII)
//   EmitSpecial 1
//   EmitTabStop 4 46 32 720  (kind, alignment character, fill character, position)
//   EmitBreak 1 0 -> 1       (kind, 0, and the host's answer)
//   BeginSection 0 0 0
//   SetSpacing 3 240 0 0
//   SetFormat 8 2 1 0
// and, when chunks are marked, "# chunk N at offset X" before each VwStreamRead call, with
// " resumed with HEX" when a save block was put back before it.
#ifndef SPRINTFILTER_RENDER_DATA_TRACE_WRITER_H
#define SPRINTFILTER_RENDER_DATA_TRACE_WRITER_H

#include "layout/call_sink.h"
#include "render/shared/output.h"

namespace sprintrender {

class TraceWriter final : public sprintlayout::CallSink {
 public:
  TraceWriter(Output& out, bool markChunks);

  void EmitChar(uint32_t ch) override;
  void EmitChars(const uint8_t* chars, size_t count) override;
  void EmitSpecial(uint32_t code) override;
  void EmitTabStop(const TabStopRecord& stop) override;
  void EmitBreak(uint32_t kind, uint32_t zero, int16_t answer) override;
  void BeginSection(uint32_t a, uint32_t b, uint32_t c) override;
  void SetSpacing(uint32_t mode, uint32_t height, uint32_t a, uint32_t b) override;
  void SetFormat(uint32_t sub, int32_t a, int32_t b, int32_t c) override;
  void ChunkStart(uint64_t chunk, uint32_t offset, const uint8_t* resumedWith) override;
  void DocumentEnd() override {}

 private:
  template <typename... Numbers>
  void Line(std::string_view name, Numbers... numbers);

  Output& out_;
  bool markChunks_;

  // The line of every character the filter sends (0 to 255), made once.
  static constexpr uint32_t kCharLines = 256;
  struct CharLine {
    char text[24];  // "EmitChar 255\n", "EmitChar 65 'A'\n"; copied whole
    uint8_t length;
  };
  CharLine charLines_[kCharLines];
};

}  // namespace sprintrender

#endif
