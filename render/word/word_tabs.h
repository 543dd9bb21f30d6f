// word_tabs.h -- a paragraph's tab stops as a word processor takes them (RTF, ODT, DOCX): on the
// text form's columns, each once, in order, with its kind.
//
// Internal to the host side. A tab goes to the nearest stop after its column, the first of equal
// ones in the list, so stops at a column taken already, at or before column 0 or past the last
// column are left out; each stop is written as the paragraph's first tab to reach it saw it (a
// tab goes by the stops in force when it came). A plain stop is a left tab; a stop aligned on a full stop is a decimal
// tab. A stop aligned on another character becomes a right tab where the paragraph's text aligned on it ends, so that
// the character falls on the stop's column, as in the text form, and a stop the paragraph does not use that way stays a
// decimal tab: RTF and DOCX have no tab aligned on any character, and ODF's, as LibreOffice sets it, aligns on a full
// stop that comes first. (Where that text runs on past the next stop, a word processor sends the tab to the nearer stop
// instead; the text form's text then overlaps that stop too.) A right or decimal tab moved onto another stop's column
// takes its place.
#ifndef SPRINTFILTER_RENDER_WORD_WORD_TABS_H
#define SPRINTFILTER_RENDER_WORD_WORD_TABS_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "layout/paragraph.h"
#include "render/shared/tab_grid.h"

namespace sprintrender {

enum class WordTabKind : uint8_t { kLeft, kDecimal, kRight };

struct WordTab {
  int32_t column;  // from the page's left edge
  WordTabKind kind;

  bool operator==(const WordTab&) const = default;
};

struct WordTabs {
  std::array<WordTab, sprintlayout::kTabStopCount> stops;
  size_t count = 0;

  // The same stops, the places past count aside.
  bool operator==(const WordTabs& other) const {
    return count == other.count &&
           std::equal(stops.begin(), stops.begin() + static_cast<std::ptrdiff_t>(count), other.stops.begin());
  }
};

// The stops of a paragraph (its first delivery, for one that comes in stretches), for a renderer
// that writes many paragraphs: the latest list kept, and given again for a paragraph whose stops
// stand where the latest's stood and that makes the same of each (a table's rows), without making
// it anew. The layout's columns and kinds are worked out again only for a layout numbered other
// than the latest (or not numbered). A renderer keeps one.
class LatestWordTabs {
 public:
  // Without a tab in the paragraph they are its layout's alone.
  const WordTabs& Of(const sprintlayout::Paragraph& paragraph, const ParagraphColumns& columns);
  // Of the paragraph Of was given last: a column past the one its widest line reaches in the text
  // form where that reaches the margin (a row whose last cell runs on past it, or whose tab goes to
  // a stop past it), else the margin. A word processor given this margin keeps the row on its
  // line, each cell on its column, where it would move what reaches its margin to a line of its own.
  int32_t reach() const { return reach_; }

 private:
  StopColumns stopColumns_;
  uint32_t layoutNumber_ = 0;  // the layout columns_ and layoutKinds_ are of; 0: none
  int32_t reach_ = 0;
  int32_t columns_[sprintlayout::kTabStopCount] = {};      // its stops' columns
  int32_t layoutKinds_[sprintlayout::kTabStopCount] = {};  // their kinds where no tab reaches them
  bool made_ = false;                                      // tabs_ is made for columns_ and kinds_
  int32_t kinds_[sprintlayout::kTabStopCount] = {};        // what the paragraph made of each stop
  WordTabs tabs_{};
};

// What a word processor's paragraph properties are made of: its columns (tab_grid.h), its margin
// moved out to the column its rows reach (LatestWordTabs::reach), the alignment it is set with,
// its line height and its stops.
struct WordParagraphProperties {
  int32_t leftStart = 0, lineStart = 0, margin = 0;
  sprintlayout::Alignment alignment = sprintlayout::Alignment::kLeft;  // left for a paragraph that holds a tab
  int32_t lineHeight = 0;                                              // twips, as shown (ShownLineHeight)
  WordTabs tabs{};

  bool operator==(const WordParagraphProperties&) const = default;
};

// The latest paragraph's properties kept, so that a form that writes them per paragraph makes
// them again only for a paragraph whose differ; its layout's columns and line height are worked
// out again only for a layout numbered other than the latest (or not numbered).
class LatestWordParagraph {
 public:
  // True when the paragraph's properties are the latest's; else they become the latest.
  bool Same(const sprintlayout::Paragraph& paragraph);
  const WordParagraphProperties& properties() const { return properties_; }  // the latest's

 private:
  LatestWordTabs latestTabs_;
  uint32_t layoutNumber_ = 0;  // the layout columns_ and lineHeight_ are of; 0: none
  ParagraphColumns columns_{sprintlayout::ParagraphLayout{}};
  int32_t lineHeight_ = 0;
  bool made_ = false;  // properties_ holds
  WordParagraphProperties properties_;
};

}  // namespace sprintrender

#endif
