// tab_grid.cpp -- the text form's column arithmetic, shared by every form that places tabs.
#include "tab_grid.h"

#include <algorithm>
#include <climits>

#include "text_renderer.h"

namespace sprintlayout {

int32_t ColumnOfTwips(int64_t twips) {
  int64_t half = kTwipsPerColumn / 2;
  int64_t column = twips >= 0 ? (twips + half) / kTwipsPerColumn : -((-twips + half) / kTwipsPerColumn);
  return static_cast<int32_t>(std::clamp<int64_t>(column, INT32_MIN / 2, INT32_MAX / 2));
}

ParagraphColumns::ParagraphColumns(const ParagraphLayout& layout) {
  margin = std::clamp(ColumnOfTwips(layout.RightMargin()), TextRenderer::kMinLineWidth, TextRenderer::kMaxColumn);
  auto start = [&](int64_t twips) { return std::clamp(ColumnOfTwips(twips), 0, margin - TextRenderer::kMinLineWidth); };
  leftStart = start(layout.leftIndent);
  lineStart = start(int64_t{layout.leftIndent} + layout.firstIndent);
}

TabTarget NextStop(const TabStops& stops, int32_t column) {
  TabTarget best{nullptr, INT32_MAX};
  for (const TabStop& stop : stops) {
    int32_t at = ColumnOfTwips(stop.position);
    if (at > column && at <= TextRenderer::kMaxColumn && at < best.column) best = {&stop, at};
  }
  return best;
}

TabTarget StopColumns::Next(const TabStops& stops, int32_t column) {
  // A table's lists differ in which stops are aligned, seldom in where they stand.
  size_t same = 0;
  while (same < stops.size() && stops[same].position == positions_[same]) ++same;
  if (!made_ || same != stops.size()) Make(stops);
  const Reachable* const end = reachable_ + reachableCount_;
  const Reachable* next =
      std::upper_bound(static_cast<const Reachable*>(reachable_), end, column, [](int32_t at, const Reachable& r) { return at < r.column; });
  if (next == end) return {nullptr, INT32_MAX};
  return {&stops[static_cast<size_t>(next->index)], next->column};
}

void StopColumns::Make(const TabStops& stops) {
  reachableCount_ = 0;
  for (size_t i = 0; i < stops.size(); ++i) {
    positions_[i] = stops[i].position;
    const int32_t at = ColumnOfTwips(stops[i].position);
    if (at <= TextRenderer::kMaxColumn) reachable_[reachableCount_++] = {at, static_cast<int32_t>(i)};
  }
  std::sort(reachable_, reachable_ + reachableCount_,
            [](const Reachable& a, const Reachable& b) { return a.column != b.column ? a.column < b.column : a.index < b.index; });
  made_ = true;
}

int32_t ShownLineHeight(const ParagraphLayout& layout) {
  return std::clamp(layout.lineHeight, kTwipsPerLine, (TextRenderer::kMaxBlankLines + 1) * kTwipsPerLine);
}

}  // namespace sprintlayout
