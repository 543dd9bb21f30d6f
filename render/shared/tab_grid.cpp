// tab_grid.cpp -- the text form's column arithmetic, shared by every form that places tabs.
#include "render/shared/tab_grid.h"

#include <algorithm>
#include <climits>

namespace sprintrender {

int32_t ColumnOfTwips(int64_t twips) {
  int64_t half = sprintlayout::kTwipsPerColumn / 2;
  int64_t column = twips >= 0 ? (twips + half) / sprintlayout::kTwipsPerColumn
                              : -((-twips + half) / sprintlayout::kTwipsPerColumn);
  return static_cast<int32_t>(std::clamp<int64_t>(column, INT32_MIN / 2, INT32_MAX / 2));
}

ParagraphColumns::ParagraphColumns(const sprintlayout::ParagraphLayout& layout) {
  margin = std::clamp(ColumnOfTwips(layout.RightMargin()), kMinLineWidth, kMaxColumn);
  auto start = [&](int64_t twips) { return std::clamp(ColumnOfTwips(twips), 0, margin - kMinLineWidth); };
  leftStart = start(layout.leftIndent);
  lineStart = start(int64_t{layout.leftIndent} + layout.firstIndent);
}

TabTarget NextStop(const sprintlayout::TabStops& stops, int32_t column) {
  TabTarget best{nullptr, INT32_MAX};
  for (const sprintlayout::TabStop& stop : stops) {
    int32_t at = ColumnOfTwips(stop.position);
    if (at > column && at <= kMaxColumn && at < best.column) best = {&stop, at};
  }
  return best;
}

namespace {

// Nonzero when a stop's position is not the one kept for its place: all at once, without a branch
// per stop, and unrolled, three instructions a stop. GCC's vectorized form of it gathers the
// positions through the stack, several times the plain loop's work.
#if defined(__GNUC__) && !defined(__clang__)
[[gnu::optimize("no-tree-vectorize")]]
#endif
uint32_t
PositionsDiffer(const sprintlayout::TabStops& stops, const int32_t* positions) {
  uint32_t differ = 0;
#pragma GCC unroll 30
  for (size_t i = 0; i < sprintlayout::kTabStopCount; ++i)
    differ |= static_cast<uint32_t>(stops[i].position ^ positions[i]);
  return differ;
}

}  // namespace

TabTarget StopColumns::Next(const sprintlayout::TabStops& stops, int32_t column) {
  // A table's lists differ in which stops are aligned, seldom in where they stand.
  if (!made_ || PositionsDiffer(stops, positions_) != 0) Make(stops);
  if (column >= 0 && column < kGridColumns) {
    const int8_t next = nextAt_[column];
    if (next == kNoStop) return {nullptr, INT32_MAX};
    return {&stops[static_cast<size_t>(next)], columns_[next]};
  }
  const Reachable* const end = reachable_ + reachableCount_;
  const Reachable* next = std::upper_bound(static_cast<const Reachable*>(reachable_), end, column,
                                           [](int32_t at, const Reachable& r) { return at < r.column; });
  if (next == end) return {nullptr, INT32_MAX};
  return {&stops[static_cast<size_t>(next->index)], next->column};
}

void StopColumns::Make(const sprintlayout::TabStops& stops) {
  static_assert(sprintlayout::kTabStopCount <= INT8_MAX);
  reachableCount_ = 0;
  for (size_t i = 0; i < stops.size(); ++i) {
    positions_[i] = stops[i].position;
    const int32_t at = ColumnOfTwips(stops[i].position);
    columns_[i] = at;
    if (at <= kMaxColumn) reachable_[reachableCount_++] = {at, static_cast<int32_t>(i)};
  }
  std::sort(reachable_, reachable_ + reachableCount_, [](const Reachable& a, const Reachable& b) {
    return a.column != b.column ? a.column < b.column : a.index < b.index;
  });
  // The columns before each reachable stop's (and after the one before it) go to it; the first of
  // several on one column is the one the search finds.
  int32_t filled = 0;  // nextAt_ is set below this column
  for (int32_t r = 0; r < reachableCount_; ++r) {
    const int32_t at = reachable_[r].column;
    if (at <= filled) continue;  // at or before column 0, or a later stop on a column already met
    std::fill(nextAt_ + filled, nextAt_ + at, static_cast<int8_t>(reachable_[r].index));
    filled = at;
  }
  std::fill(nextAt_ + filled, nextAt_ + kGridColumns, kNoStop);
  made_ = true;
}

int32_t ShownLineHeight(const sprintlayout::ParagraphLayout& layout) {
  return std::clamp(layout.lineHeight, sprintlayout::kTwipsPerLine, (kMaxBlankLines + 1) * sprintlayout::kTwipsPerLine);
}

}  // namespace sprintrender
