// format_line.h -- a format line: its keys read into the layout, its text echoed (internal).
#ifndef SPRINTFILTER_CONVERT_FORMAT_LINE_H
#define SPRINTFILTER_CONVERT_FORMAT_LINE_H

#include <cstdint>

#include "line_reader.h"
#include "proc_data.h"
#include "read_buffer.h"

namespace sprint {

// Where a reading of a format line stands: in the text, or again at a chunk start.
enum class LineReading { kInText, kAgain };

// Reads from the byte after a byte 11 up to and including the byte 10 that ends the line, or to
// the end of the data; stores the layout and announces it. Only the first kFormatLineMax bytes
// count; the rest of a longer line, up to its next byte 10, is skipped where the line stands in
// the text, and not read at all when it is read again. Either way the host hears the same, but
// for the end-of-document break of a longer line that runs to the end of the data, which only
// the reading in the text can know of.
void ReadFormatLine(ReadBuffer* rb, ProcData* pd, LineReading reading);

}  // namespace sprint

#endif
