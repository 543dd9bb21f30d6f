// tab_grid.h -- a paragraph on the column grid as the text form counts it: where its lines start,
// where its margin stands, and which stop a tab at a column reaches.
//
// Internal to the host side. The text form lays its lines out with it, and the HTML and RTF forms
// place tabs with it, so that their columns are the text form's: positions are rounded to whole
// columns, an indent keeps at least kMinLineWidth columns before the margin, and stops past
// kMaxColumn (or at or before column 0) are never reached.
#ifndef SPRINTFILTER_RENDER_SHARED_TAB_GRID_H
#define SPRINTFILTER_RENDER_SHARED_TAB_GRID_H

#include <cstdint>

#include "layout/paragraph.h"

namespace sprintrender {

constexpr int32_t kMinLineWidth = 10;  // columns a line always keeps before its margin
constexpr int32_t kMaxColumn = 1000;   // the last column a margin or a tab stop can stand on
constexpr int kMaxBlankLines = 9;      // blank lines a line height puts between two lines, at most

// Where the text form breaks its lines.
struct TextWidth {
  bool wrap = true;   // false: no line breaks but the paragraph's end (one line a paragraph, for
                      // indexing and grep), and no alignment or blank lines of line height
  int32_t width = 0;  // no line passes this column (a paragraph whose margin lies past it wraps
                      // at it, its indents kept as far as kMinLineWidth lets); 0: the margins'
};

// Twips to the nearest column.
int32_t ColumnOfTwips(int64_t twips);

struct ParagraphColumns {
  int32_t margin;     // column of the right margin
  int32_t leftStart;  // column where the lines after the first start
  int32_t lineStart;  // column where the first line starts

  explicit ParagraphColumns(const sprintlayout::ParagraphLayout& layout);
};

// The stop a tab at column goes to: stop is null when no stop lies after the column (the tab is
// then one column wide).
struct TabTarget {
  const sprintlayout::TabStop* stop;
  int32_t column;
};
TabTarget NextStop(const sprintlayout::TabStops& stops, int32_t column);

// Where an aligned cell starts: the text after a tab to an aligned stop, up to the next tab, page
// break or the paragraph's end, placed alike by every form. Its alignment character stands on the
// stop's column where it can: where it lies at most room = stop - tabColumn characters in (the
// cell then starts at or after the tab). Without one in reach, text that fits before the stop
// ends at it; text wider than room starts where the tab stood. It never starts left of the tab,
// wherever the stop stands (past the margin, before the tab).
//   tabColumn: the column the tab stood at; stop: the stop's column;
//   alignAt: where the text's first alignment character is, counted from 0; -1: it holds none;
//   length: the text's width in columns.
// Only its first room + 1 characters decide it, so a form that collects the text as it comes may
// stop there: a cell that has room + 1 characters and no alignment character starts at the tab.
constexpr int32_t AlignedCellStart(int32_t tabColumn, int32_t stop, int32_t alignAt, int32_t length) {
  const int32_t room = stop - tabColumn;
  if (alignAt >= 0 && alignAt <= room) return stop - alignAt;
  if (length <= room) return stop - length;
  return tabColumn;
}

// NextStop with the stops' columns worked out once for a list and kept while its positions are the
// same, so that a tab costs a compare of the positions and a look-up, not a division per stop: a
// renderer keeps one.
class StopColumns {
 public:
  TabTarget Next(const sprintlayout::TabStops& stops, int32_t column);

 private:
  void Make(const sprintlayout::TabStops& stops);

  // A stop that can be reached, by its column and then its place in the list: the first after a
  // column is the one NextStop finds.
  struct Reachable {
    int32_t column;
    int32_t index;
  };
  static constexpr int32_t kGridColumns = kMaxColumn + 1;  // columns 0 to kMaxColumn
  static constexpr int8_t kNoStop = -1;

  bool made_ = false;
  int32_t positions_[sprintlayout::kTabStopCount] = {};  // the positions the columns were worked out for
  int32_t columns_[sprintlayout::kTabStopCount] = {};    // of each stop
  Reachable reachable_[sprintlayout::kTabStopCount] = {};
  int32_t reachableCount_ = 0;
  // For a tab at each column of the grid, the place in the list of the stop it goes to (kNoStop:
  // none), so that the usual tab costs one load; a column off the grid searches reachable_.
  int8_t nextAt_[kGridColumns] = {};
};

// The line height the HTML and RTF forms give a paragraph: at least one line, at most the text
// form's largest gap (kMaxBlankLines), in twips.
int32_t ShownLineHeight(const sprintlayout::ParagraphLayout& layout);

}  // namespace sprintrender

#endif
