// tab_list.cpp -- announcing the layout's 30 tab stops.
#include "tab_list.h"

#include "output.h"

namespace sprint {

void SetDefaultTabColumns(ProcData* pd) {
  pd->tabInterval = kDefaultTabInterval;
  for (int i = 0; i < kTabStopCount; ++i) pd->tabColumns[i] = kDefaultTabInterval * (i + 1);
}

// The records are made first, each its own, and the routine is loaded once for the 30 calls.
void SendTabList(const ProcData* pd, const int16_t* alignChars, uint32_t fill) {
  TabStopRecord stops[kTabStopCount];
  for (int i = 0; i < kTabStopCount; ++i) {
    TabStopRecord& stop = stops[i];
    stop = {SF_TAB_PLAIN, 0, fill, ColumnToTwips(pd->tabColumns[i])};
    if (alignChars != nullptr && TabBitSet(pd->alignedTabBits, i)) {
      stop.kind = SF_TAB_ALIGNED;
      stop.alignChar = alignChars[i];  // widened with its sign: an end of data arrives as all ones
    }
  }
  SetFormat(pd, SF_FORMAT_TABS_BEGIN, 0, 0, 0);
  if (const auto emit = SlotRoutine<EmitTabStopRoutine>(pd, SF_SLOT_EMIT_TAB_STOP)) {
    const uint32_t user1 = pd->userData[0], user2 = pd->userData[1];
    for (const TabStopRecord& stop : stops) emit(&stop, user1, user2);
  }
  SetFormat(pd, SF_FORMAT_TABS_END, 0, 0, 0);
}

}  // namespace sprint
