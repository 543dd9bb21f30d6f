// tab_lists.h -- tab lists as the filter sends them made into stops, whole lists lately met kept.
//
// Internal to the host side.
#ifndef SPRINTFILTER_LAYOUT_TAB_LISTS_H
#define SPRINTFILTER_LAYOUT_TAB_LISTS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "layout/paragraph.h"
#include "sprintfilter.h"

namespace sprintlayout {

// The stops count records make, each converted anew: the plain way, which a list cut short takes
// and which the kept lists below agree with.
void MakeStops(const TabStopRecord* records, size_t count, TabStop* stops);

// Whole lists (kTabStopCount records) lately met, each kept beside the stops it makes, so that a
// list met again costs a compare of its records. It assumes what the filter's calls do: a table's
// marks send a few lists over and over, in turn, and every chunk start the layout's; so the list
// after the one met last is compared first, then the layout's, then the rest, and a list not kept
// takes the slot after the one taken last. The stops handed out stay where and as they are while
// their list is the layout's or pinned; any other may give its slot to the next list not kept. No
// two slots hold the same records, so the order of the compares finds the same stops.
class TabListCache {
 public:
  static constexpr int kSlots = 8;

  // The stops of a whole list: the same slot's each time the same records come while it keeps
  // them. Null when every slot is the layout's or pinned: the caller makes the stops (MakeStops).
  const TabStops* Intern(const TabStopRecord* records) {
    const int next = latest_ + 1 < count_ ? latest_ + 1 : 0;  // no slot filled: none, and 0
    if (count_ > 0 && Holds(next, records)) return Met(next);
    return Search(records, count_ > 0 ? next : -1);
  }

  // The layout's stops are these, as Intern gave them (null: no kept list's).
  void SetLayout(const TabStops* stops) { layout_ = stops, layoutSlot_ = SlotOf(stops); }
  const TabStops* Layout() const { return layout_; }

  // The number of the layout's list (0: no kept list's): each list a slot takes has the next, so
  // the same number is the same list, and so the same stops.
  uint64_t LayoutListNumber() const { return layoutSlot_ >= 0 ? listNumbers_[static_cast<size_t>(layoutSlot_)] : 0; }

  // Something still goes by the layout's stops (there are some): they are kept until UnpinAll.
  void PinLayout() { pinned_ |= 1u << layoutSlot_; }
  void UnpinAll() { pinned_ = 0; }

 private:
  using Records = std::array<TabStopRecord, kTabStopCount>;
  static_assert(kSlots <= 32, "a slot is a bit of pinned_");

  int SlotOf(const TabStops* stops) const { return stops != nullptr ? static_cast<int>(stops - stops_.data()) : -1; }
  bool Holds(int slot, const TabStopRecord* records) const {
    return std::memcmp(records, records_[static_cast<size_t>(slot)].data(), sizeof(Records)) == 0;
  }
  const TabStops* Met(int slot) {
    latest_ = slot;
    return &stops_[static_cast<size_t>(slot)];
  }
  const TabStops* Search(const TabStopRecord* records, int compared);  // after slot compared (-1: none)
  const TabStops* Keep(const TabStopRecord* records);

  std::array<Records, kSlots> records_{};
  std::array<TabStops, kSlots> stops_{};
  std::array<uint64_t, kSlots> listNumbers_{};
  uint64_t listsKept_ = 0;
  int count_ = 0;                     // the slots filled so far
  int next_ = 0;                      // the slot a list not kept yet takes, if it is free
  int latest_ = 0;                    // the slot met last
  const TabStops* layout_ = nullptr;  // the layout's slot's stops
  int layoutSlot_ = -1;               // and the slot
  uint32_t pinned_ = 0;               // bit k: slot k is pinned
};

}  // namespace sprintlayout

#endif
