// tab_lists.cpp -- tab lists made into stops, and the whole lists lately met kept.
#include "layout/tab_lists.h"

#include <algorithm>

namespace sprintlayout {

// GCC's vectorized form of this loop (records of 16 bytes to stops of 12, a flag among them) takes
// several times the plain one's time, and a table sends a list for every aligned-tab mark.
#if defined(__GNUC__) && !defined(__clang__)
[[gnu::optimize("no-tree-vectorize")]]
#endif
void MakeStops(const TabStopRecord* records, size_t count, TabStop* stops) {
  for (size_t i = 0; i < count; ++i) {
    const bool aligned = records[i].kind == SF_TAB_ALIGNED;
    stops[i] = {aligned, aligned ? records[i].alignChar : 0, records[i].position};
  }
}

// After the slot compared already (-1: none): the layout's, then the others from the one after it.
const TabStops* TabListCache::Search(const TabStopRecord* records, int compared) {
  if (layoutSlot_ >= 0 && layoutSlot_ != compared && Holds(layoutSlot_, records)) return Met(layoutSlot_);
  int k = compared;
  for (int n = 1; n < count_; ++n) {
    k = k + 1 < count_ ? k + 1 : 0;
    if (k != layoutSlot_ && Holds(k, records)) return Met(k);
  }
  return Keep(records);
}

// A slot for a list not kept yet, but never the layout's nor a pinned one.
const TabStops* TabListCache::Keep(const TabStopRecord* records) {
  int slot = -1;
  for (int n = 0; n < kSlots && slot < 0; ++n) {
    const int s = (next_ + n) % kSlots;
    if (s != layoutSlot_ && (pinned_ & (1u << s)) == 0) slot = s;
  }
  if (slot < 0) return nullptr;
  next_ = (slot + 1) % kSlots;
  count_ = std::max(count_, slot + 1);
  std::memcpy(records_[static_cast<size_t>(slot)].data(), records, sizeof(Records));
  MakeStops(records, kTabStopCount, stops_[static_cast<size_t>(slot)].data());
  listNumbers_[static_cast<size_t>(slot)] = ++listsKept_;
  return Met(slot);
}

}  // namespace sprintlayout
