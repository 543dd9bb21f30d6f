// stop_columns_test.cpp -- StopColumns (the columns of a list's stops kept, a tab's stop looked up)
// finds for every column the stop NextStop finds by going through the whole list, whatever the list
// holds and however lists follow one another.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/shared/tab_grid.h"

namespace {

using namespace sprintlayout;
using namespace sprintrender;

TabStops StopsAtColumns(const std::vector<int32_t>& twips, bool alignEveryOther = false) {
  TabStops stops{};
  for (size_t i = 0; i < stops.size(); ++i) {
    stops[i].position = twips[i % twips.size()] + static_cast<int32_t>(i / twips.size()) * 7 * kTwipsPerColumn;
    stops[i].aligned = alignEveryOther && i % 2 == 0;
    stops[i].alignChar = stops[i].aligned ? '.' : 0;
  }
  return stops;
}

// Columns from before the line to past the last a stop can stand on.
void ExpectAsNextStop(StopColumns& columns, const TabStops& stops) {
  for (int32_t column = -3; column <= kMaxColumn + 3; ++column) {
    const TabTarget want = NextStop(stops, column);
    const TabTarget got = columns.Next(stops, column);
    ASSERT_EQ(got.stop, want.stop) << "column " << column;
    if (want.stop != nullptr) {
      ASSERT_EQ(got.column, want.column) << "column " << column;
    }
  }
}

TEST(StopColumns, FindsTheStopNextStopFinds) {
  const std::vector<TabStops> lists = {
      StopsAtColumns({10 * kTwipsPerColumn, 20 * kTwipsPerColumn, 30 * kTwipsPerColumn}),
      // Out of order, several on one column (the first in the list wins), some that round to it.
      StopsAtColumns({30 * kTwipsPerColumn, 10 * kTwipsPerColumn, 10 * kTwipsPerColumn + 70, 10 * kTwipsPerColumn - 72}),
      // At and before column 0, negative, past the last column.
      StopsAtColumns({0, -5 * kTwipsPerColumn, 71, 72, (kMaxColumn + 1) * kTwipsPerColumn,
                      kMaxColumn * kTwipsPerColumn}),
      StopsAtColumns({INT32_MIN, INT32_MAX - 20 * 7 * kTwipsPerColumn}),  // the steps added stay in range
      TabStops{},  // every stop at 0: none reached
  };
  for (size_t n = 0; n < lists.size(); ++n) {
    SCOPED_TRACE(n);
    StopColumns columns;
    ExpectAsNextStop(columns, lists[n]);
  }
  // One StopColumns through every list in turn and back again, as a renderer keeps one.
  StopColumns kept;
  for (int round = 0; round < 2; ++round)
    for (size_t n = 0; n < lists.size(); ++n) {
      SCOPED_TRACE(n);
      ExpectAsNextStop(kept, lists[n]);
    }
}

// Lists at the same positions whose stops differ in being aligned, as a table's marks send them:
// the stop found is the list's own, so the tab goes by what that list says.
TEST(StopColumns, ListsAtTheSamePositionsGiveTheirOwnStops) {
  TabStops plain{}, aligned{};
  for (size_t i = 0; i < plain.size(); ++i) {
    plain[i].position = aligned[i].position = static_cast<int32_t>(i + 1) * 10 * kTwipsPerColumn;
    aligned[i] = {i % 2 == 1, i % 2 == 1 ? '.' : 0, aligned[i].position};
  }
  StopColumns columns;
  for (const TabStops* stops : {&plain, &aligned, &plain}) {
    const TabTarget target = columns.Next(*stops, 12);
    ASSERT_NE(target.stop, nullptr);
    EXPECT_EQ(target.stop, &(*stops)[1]);
    EXPECT_EQ(target.column, 20);
    EXPECT_EQ(target.stop->aligned, stops == &aligned);
  }
}

}  // namespace
