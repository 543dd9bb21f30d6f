// tab_list.h -- the 30-stop tab list as the host receives it (internal).
#ifndef SPRINTFILTER_CONVERT_TAB_LIST_H
#define SPRINTFILTER_CONVERT_TAB_LIST_H

#include <cstdint>

#include "proc_data.h"

namespace sprint {

// tabColumns := 5, 10, ..., 150 and tabInterval := 5.
void SetDefaultTabColumns(ProcData* pd);

// Twips of a tab column; the product wraps in 32 bits as the format does.
inline int32_t ColumnToTwips(int32_t column) {
  return static_cast<int32_t>(static_cast<uint32_t>(column) * static_cast<uint32_t>(kTwipsPerColumn));
}

// SetFormat 21, one EmitTabStop per column of tabColumns, SetFormat 23. Stops whose bit is set
// in alignedTabBits are aligned on their entry of alignChars (may be null when no bit is set);
// every stop carries `fill`.
void SendTabList(const ProcData* pd, const int16_t* alignChars, uint32_t fill);

// The plain list that layouts send: no stop aligned, fill 0.
inline void SendPlainTabList(const ProcData* pd) { SendTabList(pd, nullptr, 0); }

inline bool TabBitSet(const uint8_t* bits, int stop) { return ((bits[stop / 8] >> (stop % 8)) & 1) != 0; }

}  // namespace sprint

#endif
