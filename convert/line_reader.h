// line_reader.h -- the bytes of one format line, through the read window, with a budget (internal).
#ifndef SPRINTFILTER_CONVERT_LINE_READER_H
#define SPRINTFILTER_CONVERT_LINE_READER_H

#include <cstdint>

#include "read_buffer.h"

namespace sprint {

// A chunk start reads its format line again from the byte after the 11, but no more than this
// many bytes of it (SF_FORMAT_LINE_REREAD_MAX): so a long line costs each chunk a bounded amount,
// and a whole reading stays linear in the document's size.
inline constexpr uint32_t kRereadLimit = SF_FORMAT_LINE_REREAD_MAX;
inline constexpr uint32_t kNoLimit = 0xFFFFFFFFu;  // the offset limit comes first

// Once the budget is spent the line reads as if its data ended there (kEndOfData, with cut set);
// the top level then ends the line as at its byte 10.
struct LineReader {
  ReadBuffer* rb;
  uint32_t left;  // bytes the reading may still take
  bool cut = false;

  int16_t Next() {
    if (left == 0) {
      cut = true;
      return kEndOfData;
    }
    --left;
    return GetByte(rb);
  }
};

}  // namespace sprint

#endif
