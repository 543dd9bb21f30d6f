// reader.h -- one chunk of a document: the layout and attributes in force, then the text (internal).
#ifndef SPRINTFILTER_CONVERT_READER_H
#define SPRINTFILTER_CONVERT_READER_H

#include <cstdint>

#include "proc_data.h"
#include "read_buffer.h"

namespace sprint {

// Converts from the window's position until the host answers SF_BREAK_STOP to a paragraph end,
// or the data ends. Returns 0, or SF_READ_FAILED when the host's stream failed during the chunk.
int16_t ReadChunk(ReadBuffer* rb, ProcData* pd);

}  // namespace sprint

#endif
