// tab_list.cpp -- announcing the layout's 30 tab stops.
#include "tab_list.h"

#include "output.h"

namespace sprint {

void SetDefaultTabColumns(ProcData* pd) {
  pd->tabInterval = kDefaultTabInterval;
  for (int i = 0; i < kTabStopCount; ++i) pd->tabColumns[i] = kDefaultTabInterval * (i + 1);
}

void SendTabList(const ProcData* pd, const int16_t* alignChars, uint32_t fill) {
  SetFormat(pd, SF_FORMAT_TABS_BEGIN, 0, 0, 0);
  for (int i = 0; i < kTabStopCount; ++i) {
    TabStopRecord stop{SF_TAB_PLAIN, 0, fill, ColumnToTwips(pd->tabColumns[i])};
    if (alignChars != nullptr && TabBitSet(pd->alignedTabBits, i)) {
      stop.kind = SF_TAB_ALIGNED;
      stop.alignChar = alignChars[i];  // widened with its sign: an end of data arrives as all ones
    }
    EmitTabStop(pd, &stop);
  }
  SetFormat(pd, SF_FORMAT_TABS_END, 0, 0, 0);
}

}  // namespace sprint
