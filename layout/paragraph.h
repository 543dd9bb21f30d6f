// paragraph.h -- what the host layer hands a renderer: one paragraph, its layout and its pieces.
//
// Internal to the host side. Plain structs: a renderer reads what it needs and ignores the rest.
#ifndef SPRINTFILTER_LAYOUT_PARAGRAPH_H
#define SPRINTFILTER_LAYOUT_PARAGRAPH_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "layout/attributes.h"

namespace sprintlayout {

constexpr int kTabStopCount = 30;
constexpr int32_t kTwipsPerColumn = 144;  // the monospace grid the format is laid out on
constexpr int32_t kTwipsPerLine = 240;
constexpr int32_t kPageWidthTwips = 9360;  // the right indent is counted back from here

enum class Alignment : uint8_t { kLeft = 1, kRight = 2, kCentre = 3, kJustify = 4 };

struct TabStop {
  bool aligned = false;   // an aligned stop: alignChar falls on the stop
  int32_t alignChar = 0;  // document byte, or -1 when the data ended where it stood
  int32_t position = 0;   // twips from the left edge; may be negative

  bool operator==(const TabStop&) const = default;
};

using TabStops = std::array<TabStop, kTabStopCount>;

// The layout in force for a paragraph, as the calls set it.
struct ParagraphLayout {
  Alignment alignment = Alignment::kLeft;
  int32_t leftIndent = 0;              // twips from the left edge
  int32_t rightIndent = 0;             // twips in from the page width (kPageWidthTwips); may be negative
  int32_t firstIndent = 0;             // twips, the first line's start counted from leftIndent
  int32_t lineHeight = kTwipsPerLine;  // twips from baseline to baseline
  TabStops tabs{};

  int32_t RightMargin() const { return kPageWidthTwips - rightIndent; }  // twips from the left edge
  bool operator==(const ParagraphLayout&) const = default;
};

enum class PieceKind : uint8_t {
  kText,  // document bytes, as sent (no code page applied)
  kTab,
  kPageBreak,
  kSoftHyphen,
  kHardSpace,
};

struct Piece {
  PieceKind kind;
  AttributeSet attributes;  // the attributes on where the piece stands
  std::string_view text;    // kText only: the bytes; valid during the Paragraph call
  // kTab: the stops in force when the tab came (a mark later in the paragraph may align one of
  // them for its own tab only); null: the layout's. Valid during the Paragraph call.
  const TabStops* stops = nullptr;
};

// The stops a tab piece goes by.
inline const TabStops& StopsOf(const Piece& tab, const ParagraphLayout& layout) {
  return tab.stops != nullptr ? *tab.stops : layout.tabs;
}

// One paragraph, or one stretch of it: a paragraph longer than the layer holds at once comes in
// several deliveries, each but the last with continuesNext set. The layout is the one in force
// when the delivery is made, so it includes the aligned stops announced inside the paragraph;
// each tab carries the stops it came under.
struct Paragraph {
  const ParagraphLayout& layout;
  std::span<const Piece> pieces;
  bool continuesPrevious;  // the stretch goes on from the previous delivery
  bool continuesNext;      // the paragraph goes on in the next delivery
  // The layout's number among the builder's deliveries: a delivery with the number of one before
  // has exactly that one's layout; one whose layout differs from the delivery before has a new
  // number. 0: not numbered (a paragraph made by hand), whose layout a renderer works out anew.
  uint32_t layoutNumber = 0;
};

// A paragraph that holds a tab: the forms set it left, as the text form does, which keeps its
// columns.
inline bool HoldsTab(const Paragraph& paragraph) {
  return std::any_of(paragraph.pieces.begin(), paragraph.pieces.end(),
                     [](const Piece& p) { return p.kind == PieceKind::kTab; });
}

// Text of spaces alone, or none.
inline bool IsSpaces(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// A piece that shows nothing but room: a tab, or text of spaces alone.
inline bool IsBlank(const Piece& piece) {
  return piece.kind == PieceKind::kTab || (piece.kind == PieceKind::kText && IsSpaces(piece.text));
}

// Blanks alone make no line before a page break. For a part of a paragraph that begins at
// pieces[from] (the paragraph's start, or just after a page break): the number of blanks it begins
// with when a page break follows them in these pieces, which are then dropped; 0 when something
// else follows them, or the pieces end first (a form that cannot see the rest then writes them).
inline size_t BlanksBeforePageBreak(std::span<const Piece> pieces, size_t from) {
  size_t end = from;
  while (end < pieces.size() && IsBlank(pieces[end])) ++end;
  return end < pieces.size() && pieces[end].kind == PieceKind::kPageBreak ? end - from : 0;
}

// A whole paragraph of page breaks and nothing else: a word processor's form gives it no line and
// begins the next paragraph on a new page.
inline bool HoldsOnlyPageBreaks(const Paragraph& paragraph) {
  return !paragraph.continuesPrevious && !paragraph.continuesNext && !paragraph.pieces.empty() &&
         std::all_of(paragraph.pieces.begin(), paragraph.pieces.end(),
                     [](const Piece& p) { return p.kind == PieceKind::kPageBreak; });
}

}  // namespace sprintlayout

#endif
