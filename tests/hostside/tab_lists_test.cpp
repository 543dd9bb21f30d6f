// tab_lists_test.cpp -- the kept tab lists give the stops each list makes when converted anew, and
// keep the layout's and the pinned lists where they are while other lists come and go.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <vector>

#include "layout/tab_lists.h"

namespace {

using namespace sprintlayout;
using Records = std::array<TabStopRecord, kTabStopCount>;

// A whole list, different for each seed: plain and aligned stops, and fill bytes as the lists sent
// for aligned-tab marks have them (they make no difference to the stops).
Records List(int seed) {
  Records records{};
  for (int i = 0; i < kTabStopCount; ++i) {
    const bool aligned = (seed + i) % 7 == 0;
    records[static_cast<size_t>(i)] = {aligned ? uint32_t{SF_TAB_ALIGNED} : uint32_t{SF_TAB_PLAIN}, aligned ? '.' : 0,
                                       seed % 3 == 0 ? 32u : 0u, (i + 1) * 720 + seed * 11};
  }
  return records;
}

TabStops Converted(const Records& records) {
  TabStops stops{};
  MakeStops(records.data(), records.size(), stops.data());
  return stops;
}

// The list received and the stops the cache gave for it, or the ones made by hand when none was kept.
const TabStops& Interned(TabListCache& cache, const Records& records, TabStops& notKept) {
  const TabStops* stops = cache.Intern(records.data());
  if (stops != nullptr) return *stops;
  MakeStops(records.data(), records.size(), notKept.data());
  return notKept;
}

TEST(TabLists, ATablesFewListsComeBackAsTheSameStops) {
  TabListCache cache;
  const std::vector<Records> lists = {List(1), List(2), List(3), List(4)};  // the layout's, then a row's three
  std::vector<const TabStops*> first(lists.size(), nullptr);
  for (int round = 0; round < 20; ++round) {
    for (size_t k = 0; k < lists.size(); ++k) {
      const TabStops* stops = cache.Intern(lists[k].data());
      ASSERT_NE(stops, nullptr);
      EXPECT_EQ(*stops, Converted(lists[k])) << round << " " << k;
      if (round == 0) first[k] = stops;
      EXPECT_EQ(stops, first[k]) << "converted again: " << round << " " << k;
      if (k == 0) cache.SetLayout(stops);
    }
  }
}

// Among them lists that differ in their last stop alone.
TEST(TabLists, MoreListsThanSlotsStillGiveTheirStops) {
  TabListCache cache;
  TabStops notKept{};
  for (int round = 0; round < 3; ++round)
    for (int seed = 0; seed < 3 * TabListCache::kSlots; ++seed) {
      Records list = List(seed / 2);
      if (seed % 2 != 0) list.back().position += 1;
      EXPECT_EQ(Interned(cache, list, notKept), Converted(list)) << round << " " << seed;
    }
}

TEST(TabLists, TheLayoutsAndPinnedListsAreNeverTakenOver) {
  TabListCache cache;
  const TabStops* layout = cache.Intern(List(100).data());
  cache.SetLayout(layout);
  cache.PinLayout();
  const TabStops* pinned = layout;
  layout = cache.Intern(List(101).data());
  cache.SetLayout(layout);
  for (int seed = 0; seed < 4 * TabListCache::kSlots; ++seed) cache.Intern(List(seed).data());
  EXPECT_EQ(*pinned, Converted(List(100)));
  EXPECT_EQ(*layout, Converted(List(101)));
  EXPECT_EQ(cache.Intern(List(100).data()), pinned);
  EXPECT_EQ(cache.Intern(List(101).data()), layout);

  // Every slot pinned: a new list is not kept, and none of theirs is lost.
  cache.PinLayout();
  for (int seed = 200; seed < 200 + TabListCache::kSlots - 2; ++seed) {
    cache.SetLayout(cache.Intern(List(seed).data()));
    cache.PinLayout();
  }
  cache.SetLayout(layout);
  EXPECT_EQ(cache.Intern(List(300).data()), nullptr);
  EXPECT_EQ(*pinned, Converted(List(100)));
  EXPECT_EQ(cache.Intern(List(101).data()), layout);
  cache.UnpinAll();
  const TabStops* kept = cache.Intern(List(300).data());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(*kept, Converted(List(300)));
  EXPECT_EQ(*layout, Converted(List(101)));
}

// Lists met at random from a pool larger than the slots or not, the layout set, pinned and
// unpinned as the builder does (a tab pins the layout's list until the delivery; a list cut short
// leaves the layout no kept list's): every list gets its stops, the layout's and every pinned list
// keep theirs, and the layout's list's number, met again, is the same stops.
TEST(TabLists, AnyOrderOfListsAgreesWithConvertingEachAnew) {
  std::mt19937 random(29);
  for (int run = 0; run < 20; ++run) {
    TabListCache cache;
    TabStops notKept{};
    TabStops layoutStops{};
    std::map<const TabStops*, TabStops> pinned;
    std::map<uint64_t, TabStops> numbered;
    const auto pool = static_cast<unsigned>(4 + run % 12);
    for (int step = 0; step < 400; ++step) {
      const Records list = List(static_cast<int>(random() % pool));
      const TabStops& stops = Interned(cache, list, notKept);
      ASSERT_EQ(stops, Converted(list)) << run << " " << step;
      switch (random() % 8) {
        case 0:
        case 1:
          if (&stops != &notKept) cache.SetLayout(&stops), layoutStops = stops;
          break;
        case 2: cache.SetLayout(nullptr); break;
        case 3:
          if (cache.Layout() != nullptr) cache.PinLayout(), pinned[cache.Layout()] = layoutStops;
          break;
        case 4: cache.UnpinAll(), pinned.clear(); break;
        default: break;
      }
      if (cache.Layout() != nullptr) {
        ASSERT_EQ(*cache.Layout(), layoutStops) << run << " " << step;
        ASSERT_NE(cache.LayoutListNumber(), 0u);
        const auto at = numbered.try_emplace(cache.LayoutListNumber(), layoutStops).first;
        ASSERT_EQ(at->second, layoutStops) << run << " " << step;
      } else {
        ASSERT_EQ(cache.LayoutListNumber(), 0u);
      }
      for (const auto& [where, was] : pinned) ASSERT_EQ(*where, was) << run << " " << step;
    }
  }
}

}  // namespace
