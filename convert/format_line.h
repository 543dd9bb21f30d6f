// format_line.h -- a format line: its keys read into the layout, its text echoed (internal).
#ifndef SPRINTFILTER_CONVERT_FORMAT_LINE_H
#define SPRINTFILTER_CONVERT_FORMAT_LINE_H

#include <cstdint>

#include "line_reader.h"
#include "proc_data.h"
#include "read_buffer.h"

namespace sprint {

// Reads from the byte after a byte 11 up to and including the byte 10 that ends the line, or to
// the end of the data; stores the layout and announces it. After `limit` bytes (kRereadLimit at a
// chunk start, else kNoLimit) the line ends as if its byte 10 stood there.
void ReadFormatLine(ReadBuffer* rb, ProcData* pd, uint32_t limit);

}  // namespace sprint

#endif
