// word_tabs.cpp -- the stops of a paragraph for a word processor, and where the text aligned on
// a stop ends when no tab aligned on its character exists.
#include "render/word/word_tabs.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstring>
#include <string_view>

namespace sprintrender {

namespace {

// The paragraph's tabs followed as the text form follows them, each by the stops it came under.
// For each stop: the first tab that reached it (its stop as that tab saw it), and where the text
// after a tab to an aligned stop ends, in columns, when the stop's character falls on the stop
// (the end of the first such run of text). A bit of each mask says which entries hold, so that
// a paragraph costs its tabs, not a clearing of every stop's.
struct TabWalk {
  uint32_t reached = 0;  // bit i: seen[i] holds
  uint32_t ended = 0;    // bit i: alignedEnds[i] holds (else no tab reaches stop i so)
  std::array<const sprintlayout::TabStop*, sprintlayout::kTabStopCount> seen;
  std::array<int32_t, sprintlayout::kTabStopCount> alignedEnds;
};
static_assert(sprintlayout::kTabStopCount <= 32);

// The text form's lines of a paragraph that holds a tab, followed cell by cell as it breaks them,
// for the furthest column one of them reaches: a line breaks only at a space or soft hyphen after
// its start and its last tab, so a row's last cell, or a cell a tab took past the margin, runs on
// past it. Only the columns are kept, not the cells.
class LineReach {
 public:
  LineReach(int32_t lineStart, int32_t leftStart, int32_t margin)
      : lineStart_(lineStart), leftStart_(leftStart), margin_(margin) {}

  // The column a tab on the line starts from.
  int32_t TabColumn() const { return std::max(column_, lineStart_); }
  // The widest line's end, the current one counted.
  int32_t widest() const { return std::max(widest_, end_); }

  void Space() {
    if (column_ >= margin_) {
      breakPending_ = true;  // the line breaks here; spaces past the margin are not kept
      return;
    }
    column_ = std::max(column_, lineStart_);
    spaceAt_ = column_++, endAtSpace_ = end_;
    afterCharacter_ = false;
  }
  // A character; a hard space is one too, but for a soft hyphen after it (HardSpace).
  void Character() {
    if (breakPending_) {
      NewLine();
    } else if (column_ >= margin_ && !runningOn_) {
      Wrap();
    }
    column_ = std::max(column_, lineStart_) + 1;
    end_ = column_;
    afterCharacter_ = true;
  }
  void HardSpace() {
    Character();
    afterCharacter_ = false;
  }
  // A soft hyphen after a character: the line may break after it.
  void SoftHyphen() {
    if (afterCharacter_) hyphenAt_ = column_ - 1;
  }
  // A tab that goes on to column (at least one column on): lines break only after it.
  void TabTo(int32_t column) {
    breakPending_ = false;
    column_ = std::max(column, std::max(column_, lineStart_));
    tabEnd_ = column_;
    afterCharacter_ = false;
  }
  // A page break ends the line; the next starts as the lines after the first do once one was made.
  void PageBreak() {
    if (end_ > 0) NewLine();
  }

 private:
  void NewLine() {
    widest_ = std::max(widest_, end_);
    lineStart_ = leftStart_;
    column_ = end_ = tabEnd_ = 0;
    spaceAt_ = hyphenAt_ = -1;
    breakPending_ = runningOn_ = afterCharacter_ = false;
  }
  // The line is full and a character is to follow: it breaks at the latest space or soft hyphen
  // after its start and its last tab, the rest carried to the next line; without one the word
  // runs on.
  void Wrap() {
    const int32_t from = std::max(lineStart_, tabEnd_);
    const bool space = spaceAt_ > from, hyphen = hyphenAt_ >= from && hyphenAt_ + 1 < column_;
    if (!space && !hyphen) {
      runningOn_ = true;
      return;
    }
    const bool atHyphen = hyphen && (!space || hyphenAt_ >= spaceAt_);
    const int32_t carriedFrom = atHyphen ? hyphenAt_ + 1 : spaceAt_ + 1;
    const int32_t carried = column_ - carriedFrom;
    end_ = atHyphen ? hyphenAt_ + 2 : endAtSpace_;  // a hyphen is shown where the line breaks after one
    NewLine();
    column_ = end_ = leftStart_ + carried;
  }

  int32_t lineStart_, leftStart_, margin_;
  int32_t column_ = 0;    // the cells the line has, blanks counted
  int32_t end_ = 0;       // the column after its last character
  int32_t widest_ = 0;    // of the lines before
  int32_t tabEnd_ = 0;    // lines break only after this column
  int32_t spaceAt_ = -1;  // the line's latest space, and end_ before it
  int32_t endAtSpace_ = 0;
  int32_t hyphenAt_ = -1;  // the latest character a soft hyphen follows
  bool breakPending_ = false, runningOn_ = false, afterCharacter_ = false;
};

// reach: the margin a word processor needs to keep the text form's lines of a paragraph that holds
// a tab, one column past the widest where that reaches the margin (else the margin, as for one
// without a tab: prose breaks its lines as a word processor does).
TabWalk WalkTabs(const sprintlayout::Paragraph& paragraph, const ParagraphColumns& columns, StopColumns& stopColumns,
                 int32_t& reach) {
  TabWalk walk;
  const auto& pieces = paragraph.pieces;
  int32_t column = columns.lineStart;
  auto width = [](const sprintlayout::Piece& p) -> int32_t {
    return p.kind == sprintlayout::PieceKind::kText        ? static_cast<int32_t>(p.text.size())
           : p.kind == sprintlayout::PieceKind::kHardSpace ? 1
                                                           : 0;
  };
  // The lines, followed beside the columns the stops are chosen by, which go on unbroken.
  const bool rows = HoldsTab(paragraph);
  LineReach line(columns.lineStart, columns.leftStart, columns.margin);
  auto put = [&line, rows](const sprintlayout::Piece& p) {
    if (!rows) return;
    if (p.kind == sprintlayout::PieceKind::kText) {
      for (char c : p.text) c == ' ' ? line.Space() : line.Character();
    } else if (p.kind == sprintlayout::PieceKind::kHardSpace) {
      line.HardSpace();
    } else if (p.kind == sprintlayout::PieceKind::kSoftHyphen) {
      line.SoftHyphen();
    }
  };
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].kind == sprintlayout::PieceKind::kPageBreak) {
      column = columns.leftStart;
      line.PageBreak();
      continue;
    }
    if (pieces[i].kind != sprintlayout::PieceKind::kTab) {
      column += width(pieces[i]);
      put(pieces[i]);
      continue;
    }
    const sprintlayout::TabStops& stops = sprintlayout::StopsOf(pieces[i], paragraph.layout);
    const int32_t lineColumn = line.TabColumn();
    const TabTarget lineTarget = stopColumns.Next(stops, lineColumn);
    TabTarget target = stopColumns.Next(stops, column);
    if (target.stop == nullptr) {
      column += 1;
      line.TabTo(lineTarget.stop == nullptr ? lineColumn + 1 : lineTarget.column);
      continue;
    }
    auto index = static_cast<size_t>(target.stop - stops.data());
    const uint32_t bit = 1u << index;
    if ((walk.reached & bit) == 0) walk.seen[index] = target.stop, walk.reached |= bit;
    if (!target.stop->aligned) {
      column = target.column;
      line.TabTo(lineTarget.stop == nullptr ? lineColumn + 1 : lineTarget.column);
      continue;
    }
    // The run: the text up to the next tab or page break, and where its character stands in it.
    int32_t length = 0, alignAt = -1;
    size_t k = i + 1;
    for (; k < pieces.size() && pieces[k].kind != sprintlayout::PieceKind::kTab &&
           pieces[k].kind != sprintlayout::PieceKind::kPageBreak;
         ++k) {
      if (pieces[k].kind == sprintlayout::PieceKind::kText && alignAt < 0) {
        auto found = pieces[k].text.find(static_cast<char>(target.stop->alignChar));
        if (target.stop->alignChar >= 0 && target.stop->alignChar <= 255 && found != std::string_view::npos)
          alignAt = length + static_cast<int32_t>(found);
      }
      length += width(pieces[k]);
    }
    const int32_t end = AlignedCellStart(column, target.column, alignAt, length) + length;
    if ((walk.ended & bit) == 0) {
      walk.alignedEnds[index] = end;
      if (end >= 0) walk.ended |= bit;  // a column before the grid's counts as none
    }
    column = end;
    // On the line the run is placed as from its own tab's column and stop.
    if (lineTarget.stop == nullptr)
      line.TabTo(lineColumn + 1);
    else if (!lineTarget.stop->aligned)
      line.TabTo(lineTarget.column);
    else
      line.TabTo(AlignedCellStart(lineColumn, lineTarget.column, alignAt, length));
    for (size_t run = i + 1; run < k; ++run) put(pieces[run]);
    i = k - 1;  // the run is counted
  }
  // LibreOffice moves a cell that ends on the margin itself to a line of its own: a column more.
  reach = rows && line.widest() >= columns.margin ? line.widest() + 1 : columns.margin;
  return walk;
}

// What the paragraph makes of each stop but its column, one number a stop, so that the lists of two
// paragraphs compare as their positions and these: a left tab, a decimal one, or a right tab (the
// column its text ends at, 0 or more).
constexpr int32_t kLeftTab = -1, kDecimalTab = -2;

// The kind of a stop as a tab saw it; ended: the text aligned on it ends at alignedEnd.
int32_t KindOf(const sprintlayout::TabStop& stop, bool ended, int32_t alignedEnd) {
  if (!stop.aligned) return kLeftTab;
  if (stop.alignChar == '.') return kDecimalTab;
  return ended ? alignedEnd : kDecimalTab;
}

// The kinds of the layout's stops where no tab reaches them.
void LayoutKinds(const sprintlayout::TabStops& stops, int32_t* kinds) {
  for (size_t i = 0; i < stops.size(); ++i) kinds[i] = KindOf(stops[i], false, 0);
}

// Each stop's kind: as the layout has it (layoutKinds) where no tab reached it, else as the
// paragraph's first tab to reach it saw it.
void StopKinds(const TabWalk& walk, const int32_t* layoutKinds, int32_t* kinds) {
  std::memcpy(kinds, layoutKinds, sprintlayout::kTabStopCount * sizeof *kinds);
  for (uint32_t left = walk.reached; left != 0; left &= left - 1) {
    const auto i = static_cast<size_t>(std::countr_zero(left));
    kinds[i] = KindOf(*walk.seen[i], (walk.ended >> i & 1u) != 0, walk.alignedEnds[i]);
  }
}

void ColumnsOf(const sprintlayout::TabStops& stops, int32_t* columns) {
  for (size_t i = 0; i < stops.size(); ++i) columns[i] = ColumnOfTwips(stops[i].position);
}

// The list from each stop's column and kind (StopKinds).
WordTabs MakeTabs(const int32_t* columnOf, const int32_t* kinds) {
  WordTabs tabs;
  auto& stops = tabs.stops;
  size_t& count = tabs.count;
  std::bitset<kMaxColumn + 1> taken;  // the columns of the stops before, that are kept
  for (size_t i = 0; i < sprintlayout::kTabStopCount; ++i) {
    int32_t column = columnOf[i];
    // A stop at the column of one before it: the earlier one is the one a tab goes to.
    if (column <= 0 || column > kMaxColumn || taken[static_cast<size_t>(column)]) continue;
    taken[static_cast<size_t>(column)] = true;
    const int32_t kind = kinds[i];
    if (kind == kLeftTab)
      stops[count++] = {column, WordTabKind::kLeft};
    else if (kind == kDecimalTab)
      stops[count++] = {column, WordTabKind::kDecimal};
    else
      stops[count++] = {kind, WordTabKind::kRight};
  }
  // In column order, equal ones as they came: an insertion sort, since the stops most often are
  // in order already (and a stable sort of the library's would take memory for so few).
  for (size_t i = 1; i < count; ++i) {
    const WordTab moving = stops[i];
    size_t at = i;
    for (; at > 0 && stops[at - 1].column > moving.column; --at) stops[at] = stops[at - 1];
    stops[at] = moving;
  }
  // One stop per column: a right or decimal tab moved onto another stop's column takes its place.
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i + 1 < count && stops[i + 1].column == stops[i].column) {
      if (stops[i].kind != WordTabKind::kLeft) stops[i + 1] = stops[i];
      continue;
    }
    stops[kept++] = stops[i];
  }
  count = kept;
  return tabs;
}

}  // namespace

const WordTabs& LatestWordTabs::Of(const sprintlayout::Paragraph& paragraph, const ParagraphColumns& columns) {
  const sprintlayout::TabStops& layoutTabs = paragraph.layout.tabs;
  const TabWalk walk = WalkTabs(paragraph, columns, stopColumns_, reach_);
  // The layout's columns and kinds, worked out again for a layout other than the latest's; the
  // list made stands while they come out the same.
  if (paragraph.layoutNumber == 0 || paragraph.layoutNumber != layoutNumber_) {
    int32_t columnsOf[sprintlayout::kTabStopCount];
    ColumnsOf(layoutTabs, columnsOf);
    if (std::memcmp(columnsOf, columns_, sizeof columns_) != 0) {
      std::memcpy(columns_, columnsOf, sizeof columns_);
      made_ = false;
    }
    LayoutKinds(layoutTabs, layoutKinds_);
    layoutNumber_ = paragraph.layoutNumber;
  }
  int32_t kinds[sprintlayout::kTabStopCount];
  StopKinds(walk, layoutKinds_, kinds);
  // The same columns and kinds make the same list.
  if (made_ && std::memcmp(kinds, kinds_, sizeof kinds) == 0) return tabs_;
  std::memcpy(kinds_, kinds, sizeof kinds);
  tabs_ = MakeTabs(columns_, kinds);
  made_ = true;
  return tabs_;
}

bool LatestWordParagraph::Same(const sprintlayout::Paragraph& paragraph) {
  const sprintlayout::ParagraphLayout& layout = paragraph.layout;
  if (paragraph.layoutNumber == 0 || paragraph.layoutNumber != layoutNumber_) {
    columns_ = ParagraphColumns(layout);
    lineHeight_ = ShownLineHeight(layout);
    layoutNumber_ = paragraph.layoutNumber;
  }
  const WordTabs& tabs = latestTabs_.Of(paragraph, columns_);
  const WordParagraphProperties properties{
      columns_.leftStart,  columns_.lineStart,
      latestTabs_.reach(), HoldsTab(paragraph) ? sprintlayout::Alignment::kLeft : layout.alignment,
      lineHeight_,         tabs};
  if (made_ && properties == properties_) return true;
  properties_ = properties;
  made_ = true;
  return false;
}

}  // namespace sprintrender
