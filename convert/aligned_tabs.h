// aligned_tabs.h -- byte 6, the mark that turns the next tab into a character-aligned stop (internal).
#ifndef SPRINTFILTER_CONVERT_ALIGNED_TABS_H
#define SPRINTFILTER_CONVERT_ALIGNED_TABS_H

#include "chunk_state.h"
#include "proc_data.h"
#include "read_buffer.h"

namespace sprint {

// Called just after a byte 6; returns with the window where it stood on entry.
void MarkAlignedTab(ReadBuffer* rb, ProcData* pd, ChunkState* cs);

// The 30 stops, those marked so far aligned on their characters, every one with fill 32.
void SendAlignedTabList(const ProcData* pd, const int16_t* alignChars);

}  // namespace sprint

#endif
