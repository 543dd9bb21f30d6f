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
  auto same = [&] {
    for (size_t i = 0; i < stops.size(); ++i)
      if (stops[i].position != of_[i].position) return false;
    return true;
  };
  if (!made_ || !same()) {
    for (size_t i = 0; i < stops.size(); ++i) {
      const int32_t at = ColumnOfTwips(stops[i].position);
      columns_[i] = at <= TextRenderer::kMaxColumn ? at : INT32_MIN;
    }
    of_ = stops;
    made_ = true;
  }
  TabTarget best{nullptr, INT32_MAX};
  for (size_t i = 0; i < stops.size(); ++i)
    if (columns_[i] > column && columns_[i] < best.column) best = {&stops[i], columns_[i]};
  return best;
}

int32_t ShownLineHeight(const ParagraphLayout& layout) {
  return std::clamp(layout.lineHeight, kTwipsPerLine, (TextRenderer::kMaxBlankLines + 1) * kTwipsPerLine);
}

}  // namespace sprintlayout
