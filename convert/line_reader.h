// line_reader.h -- the bytes of one format line, through the read window, with a budget (internal).
#ifndef SPRINTFILTER_CONVERT_LINE_READER_H
#define SPRINTFILTER_CONVERT_LINE_READER_H

#include <cstdint>

#include "read_buffer.h"

namespace sprint {

// The bytes of a format line that count, from the byte after its 11 (SF_FORMAT_LINE_MAX). Every
// chunk start reads its line again, so a longer line would cost every chunk its whole length; cut
// here, it costs each chunk a bounded amount, and a whole reading stays linear in the document.
inline constexpr uint32_t kFormatLineMax = SF_FORMAT_LINE_MAX;

// Once the budget is spent, the byte after the bytes that count is asked for first: the end of
// the data is no byte of the line and costs none of the budget, so where the data ends there the
// line reads as the data ends it, call for call (kEndOfData, and the stream asked again at every
// later Next, as at the end of any data). Otherwise the line is cut: that byte is kept in past,
// and the line reads as if its data ended there (kEndOfData, with cut set, and no further byte
// read), so that a key being read ends as at the end of the data, and the top level ends the line.
// Either way the stream is asked for that byte before anything the key sends at its end.
struct LineReader {
  ReadBuffer* rb;
  uint32_t left;  // bytes the reading may still take
  bool cut = false;
  int16_t past = kEndOfData;  // once cut: the first byte after the bytes that count

  int16_t Next() {
    if (left > 0) {
      const int16_t byte = GetByte(rb);
      if (byte != kEndOfData) --left;
      return byte;
    }
    if (!cut) {
      const int16_t byte = GetByte(rb);
      if (byte == kEndOfData) return kEndOfData;
      cut = true;
      past = byte;
    }
    return kEndOfData;
  }
};

}  // namespace sprint

#endif
