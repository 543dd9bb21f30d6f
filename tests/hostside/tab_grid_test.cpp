// tab_grid_test.cpp -- the column grid: StopColumns (the columns of a list's stops kept, a tab's
// stop looked up) finds for every column the stop NextStop finds by going through the whole list,
// whatever the list holds and however lists follow one another; and an aligned cell starts where
// AlignedCellStart says, in the text form too.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "layout/paragraph.h"
#include "render/shared/code_page.h"
#include "render/shared/output.h"
#include "render/shared/tab_grid.h"
#include "render/text/text_renderer.h"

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
      StopsAtColumns(
          {30 * kTwipsPerColumn, 10 * kTwipsPerColumn, 10 * kTwipsPerColumn + 70, 10 * kTwipsPerColumn - 72}),
      // At and before column 0, negative, past the last column.
      StopsAtColumns(
          {0, -5 * kTwipsPerColumn, 71, 72, (kMaxColumn + 1) * kTwipsPerColumn, kMaxColumn * kTwipsPerColumn}),
      StopsAtColumns({INT32_MIN, INT32_MAX - 20 * 7 * kTwipsPerColumn}),  // the steps added stay in range
      TabStops{},                                                         // every stop at 0: none reached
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

// The text after a tab at tabColumn to a stop at stop aligned on alignChar, and the column it
// starts at.
struct AlignedCase {
  const char* what;
  int32_t tabColumn;
  int32_t stop;
  std::string text;
  char alignChar;
  int32_t start;
  int32_t margin = 200;  // for the text form
};

const std::vector<AlignedCase> kAlignedCases = {
    {"no alignment character: it ends at the stop", 5, 20, "abc", '.', 17},
    {"no alignment character, as wide as the room", 5, 20, "abcdefghijklmno", '.', 5},
    {"no alignment character, wider than the room", 5, 10, "abcdefgh", '.', 5},
    {"the character first", 5, 20, ".50", '.', 20},
    {"the character last", 5, 20, "12.", '.', 18},
    {"the first of two", 5, 20, "3.412.50", '.', 19},
    {"the character just in reach", 5, 10, "abcde.f", '.', 5},
    {"the character one past reach: the cell is wider than the room", 5, 10, "abcdef.g", '.', 5},
    {"a space as the character", 5, 20, "12 34", ' ', 18},
    {"from column 0", 0, 3, "1.5", '.', 2},
    {"the stop past the right margin", 5, 50, "12.5", '.', 48, 40},
    {"the stop past the last column", 5, kMaxColumn + 200, "1.5", '.', kMaxColumn + 199},
    {"the stop at the tab", 5, 5, "1.5", '.', 5},
    {"a negative stop", 5, -3, "1.5", '.', 5},
    {"a negative stop, no character", 5, -3, "15", '.', 5},
};

TEST(AlignedCell, StartsWhereTheRuleSays) {
  for (const AlignedCase& c : kAlignedCases) {
    SCOPED_TRACE(c.what);
    const size_t found = c.text.find(c.alignChar);
    const int32_t alignAt = found == std::string::npos ? -1 : static_cast<int32_t>(found);
    EXPECT_EQ(AlignedCellStart(c.tabColumn, c.stop, alignAt, static_cast<int32_t>(c.text.size())), c.start);
  }
}

// The text form places each cell a tab can reach there, whether the text comes whole or a byte at a
// time (as it collects it).
TEST(AlignedCell, TheTextFormPlacesItThere) {
  const CodePage codePage(kDefaultEncoding);
  for (const AlignedCase& c : kAlignedCases) {
    if (c.stop <= c.tabColumn || c.stop > kMaxColumn) continue;  // no tab reaches the stop
    SCOPED_TRACE(c.what);
    ParagraphLayout layout;
    layout.rightIndent = kPageWidthTwips - c.margin * kTwipsPerColumn;
    layout.tabs[0] = {true, static_cast<uint8_t>(c.alignChar), c.stop * kTwipsPerColumn};
    const std::string before(static_cast<size_t>(c.tabColumn), 'p');
    const std::string want = before + std::string(static_cast<size_t>(c.start - c.tabColumn), ' ') + c.text + "\n";
    for (bool bytewise : {false, true}) {
      std::vector<Piece> pieces = {{PieceKind::kText, 0, before}, {PieceKind::kTab, 0, {}}};
      for (size_t i = 0; i < c.text.size(); i += bytewise ? 1 : c.text.size())
        pieces.push_back({PieceKind::kText, 0, std::string_view(c.text).substr(i, bytewise ? 1 : std::string::npos)});
      StringOutput out;
      TextRenderer renderer(out, codePage, false);
      renderer.Render({layout, pieces, false, false});
      renderer.End();
      EXPECT_EQ(out.Take(), want) << (bytewise ? "a byte at a time" : "whole");
    }
  }
}

}  // namespace
