// call_sink.h -- the filter's routine calls as one host consumer receives them.
//
// Internal to the host side. The routines (routines.h) decode each call and pass it here; the
// trace writer prints them, the paragraph builder turns them into paragraphs.
#ifndef SPRINTFILTER_LAYOUT_CALL_SINK_H
#define SPRINTFILTER_LAYOUT_CALL_SINK_H

#include <cstddef>
#include <cstdint>

#include "sprintfilter.h"

namespace sprintlayout {

class CallSink {
 public:
  virtual ~CallSink() = default;

  virtual void EmitChar(uint32_t ch) = 0;
  // Characters 0 to 255 that came one EmitChar call after another, nothing between them: the
  // routines hand such runs on whole. The same as EmitChar for each, in order.
  virtual void EmitChars(const uint8_t* chars, size_t count) {
    for (size_t i = 0; i < count; ++i) EmitChar(chars[i]);
  }
  virtual void EmitSpecial(uint32_t code) = 0;
  virtual void EmitTabStop(const TabStopRecord& stop) = 0;
  // Stops that came one EmitTabStop call after another, nothing between them (a list): the
  // routines hand them on whole. The same as EmitTabStop for each, in order.
  virtual void EmitTabStops(const TabStopRecord* stops, size_t count) {
    for (size_t i = 0; i < count; ++i) EmitTabStop(stops[i]);
  }
  // answer: what the host answers the filter (SF_BREAK_STOP ends the chunk).
  virtual void EmitBreak(uint32_t kind, uint32_t zero, int16_t answer) = 0;
  virtual void BeginSection(uint32_t a, uint32_t b, uint32_t c) = 0;
  virtual void SetSpacing(uint32_t mode, uint32_t height, uint32_t a, uint32_t b) = 0;
  virtual void SetFormat(uint32_t sub, int32_t a, int32_t b, int32_t c) = 0;

  // The driver's marks, between the calls: a VwStreamRead call is about to begin at offset
  // (resumedWith: the save block put back before it, or null), and the document has ended.
  virtual void ChunkStart(uint64_t chunk, uint32_t offset, const uint8_t* resumedWith) = 0;
  virtual void DocumentEnd() = 0;
};

}  // namespace sprintlayout

#endif
