// chunk_state.h -- the state of one VwStreamRead call, dropped when the call returns (internal).
#ifndef SPRINTFILTER_CONVERT_CHUNK_STATE_H
#define SPRINTFILTER_CONVERT_CHUNK_STATE_H

#include <cstdint>

#include "proc_data.h"

namespace sprint {

struct ChunkState {
  bool tabPending = false;                 // a mark sent its tab early; the next byte 9 sends nothing
  int16_t alignChars[kTabStopCount] = {};  // alignment character of each stop marked this call
};

}  // namespace sprint

#endif
