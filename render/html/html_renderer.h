// html_renderer.h -- the HTML form: one self-contained UTF-8 page, written paragraph by paragraph.
//
// Internal to the host side. The page is set in a monospace font on the document's column grid:
// one column is 1ch, so indents, margins and tab stops are whole numbers of ch and every
// character, bold or not, raised or not, takes one column. A paragraph is a <p> with its left
// indent, right margin (counted back from the page width, 65ch), first-line indent, alignment
// and line height as inline CSS; the browser wraps it. Tabs are placed on the grid as the text
// form places them (tab_grid.h): a tab is the run of spaces up to its stop, and an aligned stop
// puts its alignment character on the stop's column. So that those counts hold, a paragraph that
// holds a tab is a table row: it is set left and is not wrapped up to the first word after its
// last tab (of each delivery, for a paragraph long enough to come in several). A row whose text
// passes the right margin keeps its columns: from there to its end it breaks its own lines (<br>)
// where the text form breaks them, at the space before the word that passes the margin, a word
// that follows a tab there running on; a paragraph with a line past the page's width holds a
// mark (class over) that widens the page to hold it. Prose breaks only at spaces and soft
// hyphens, as in the text form: a word holding a character the browser would break at (a
// hyphen, a dash, a question mark, an ideograph) stands whole in a span that does not wrap
// (class whole), its characters as typed.
// Each tab goes by the stops in force when it came. Prose set one space apart wraps as HTML
// wraps, so a line's last space is dropped and no underline runs on into it; a paragraph whose
// spaces must all stand (class spaces) keeps them. Blanks alone before a page break make no
// line, as in the text form. Attributes are
// <b>, <u>, <i>, <sup>, <sub>, <mark> and <u class="double">; a page break is an <hr> that breaks
// the printed page; a hard space is U+00A0 and a soft hyphen U+00AD. No scripts, no resources
// from outside the page. The page has a viewport, padding that gives way on a narrow window, a
// dark style on a dark screen, and a little more leading on screen than in print.
#ifndef SPRINTFILTER_RENDER_HTML_HTML_RENDERER_H
#define SPRINTFILTER_RENDER_HTML_HTML_RENDERER_H

#include <string>
#include <string_view>
#include <vector>

#include "layout/renderer.h"
#include "render/shared/byte_runs.h"
#include "render/shared/code_page.h"
#include "render/shared/latest_columns.h"
#include "render/shared/output.h"
#include "render/shared/tab_grid.h"

namespace sprintrender {

// The characters beside which a browser may break a word, where the text form never breaks one:
// the bytes of a code page that are such characters, and the scans that find them.
class HtmlWordBreaks {
 public:
  explicit HtmlWordBreaks(const CodePage& codePage);

  // Whether a browser may break the word at text[at] beside that character, so that the word
  // must be kept whole. goesOn: the text's last word goes on after it.
  bool BreaksAt(const char* text, size_t at, size_t size, bool goesOn) const;
  // Where, from `from`, the first such character of text stands (size: none).
  size_t Next(const char* text, size_t from, size_t size, bool goesOn) const;

 private:
  ByteClass quiet_;            // the bytes beside which a browser never breaks a word, but that
                               // ( < [ { are left to a closer look (kHtmlProseText, less)
  ByteClass breaks_;           // the bytes it may break a word before or after, whatever is beside them
  ByteClass breaksOnlyAfter_;  // of those, the hyphen and the question mark, after them only
  ByteClass opensBracket_;     // ( < [ {: it breaks before them after punctuation
  ByteClass punctuation_;      // printable ASCII but letters, digits and the space
};

class HtmlRenderer final : public sprintlayout::Renderer {
 public:
  // title: the page's title, UTF-8 (a byte that is not is shown as U+FFFD).
  HtmlRenderer(Output& out, const CodePage& codePage, std::string title);

  void Begin() override;
  void Render(const sprintlayout::Paragraph& paragraph) override;
  void End() override;

 private:
  struct Cell {
    sprintlayout::PieceKind kind;  // kText (one byte) or kHardSpace
    uint8_t byte;
    sprintlayout::AttributeSet attributes;
  };
  enum class Row : uint8_t { kNone, kOpen, kClosing };

  void StartParagraph(const sprintlayout::Paragraph& paragraph, bool hasTab);
  struct OpeningKey {  // what a paragraph's <p> is made from
    int32_t leftStart, margin, start, lineHeight;
    sprintlayout::Alignment alignment;
    bool keepSpaces;
    bool operator==(const OpeningKey&) const = default;
  };

  void OpenParagraph();
  void MakeOpening(const OpeningKey& key);
  // Opens the <p> and the row, as the next write needs them (inline: once per character in a row).
  void BeforeWrite() {
    hasLine_ = true;
    if (!paragraphOpen_) OpenParagraph();
    if (tabsAhead_ && row_ == Row::kNone) OpenRow();
    wroteContent_ = true;
  }
  // A character: placed, or collected for an aligned cell (inline: once per character in a row).
  void PutCell(Cell cell) { cellActive_ ? Collect(cell) : Place(cell); }
  void Collect(Cell cell);
  void Place(Cell cell);
  void PutTextPiece(const sprintlayout::Paragraph& paragraph, const sprintlayout::Piece& piece);
  void PutTextPart(std::string_view text, sprintlayout::AttributeSet attributes, bool endsWord);
  void PutText(std::string_view text, sprintlayout::AttributeSet attributes, bool endsWord);
  bool RowLineEnds(bool space);
  void BreakRowLine();
  void MarkOverPage();
  static bool EndsWord(const sprintlayout::Paragraph& paragraph, const sprintlayout::Piece* text);
  size_t CollectRun(const char* text, size_t count, sprintlayout::AttributeSet attributes);
  size_t PlaceRun(const char* text, size_t count, sprintlayout::AttributeSet attributes, bool endsWord);
  template <typename ByteAt>
  void PlacePlain(size_t count, sprintlayout::AttributeSet attributes, bool endsWord, ByteAt byteAt);
  void PlaceCells(const Cell* cells, size_t count);
  size_t PlainCells(const Cell* cells, size_t count) const;
  void WriteProse(std::string_view text, sprintlayout::AttributeSet attributes);
  void FlushHeld();
  void Emit(Cell cell);
  void Spaces(int32_t count);
  void PutSpace();
  void Tab(const sprintlayout::TabStops& stops);
  void PlayTab(const sprintlayout::Piece& piece, const sprintlayout::ParagraphLayout& layout, size_t& tabsLeft);
  void FlushAlignedCell(bool foundAlignChar);
  void EndAlignedCell(bool foundAlignChar, int32_t width);
  void SoftHyphen(sprintlayout::AttributeSet attributes);
  void PageBreak();
  void EndParagraph();
  void OpenRow();
  void CloseRow();
  void SetAttributes(sprintlayout::AttributeSet want);

  Output& out_;
  const CodePage& codePage_;
  std::string title_;

  // The paragraph being written.
  int32_t margin_ = 0, leftStart_ = 0, firstStart_ = 0;
  int32_t lineHeight_ = sprintlayout::kTwipsPerLine;
  sprintlayout::Alignment alignment_ = sprintlayout::Alignment::kLeft;
  bool paragraphOpen_ = false;  // its <p> is written
  bool wroteContent_ = false;   // the open <p> holds something
  bool hasLine_ = false;        // content, or the start of the paragraph, since the last page break
  bool hadText_ = false;        // a line was begun before the latest page break
  int32_t column_ = 0;
  bool tabsAhead_ = false;  // a tab of this delivery is still to come
  Row row_ = Row::kNone;
  bool rowWord_ = false;  // kClosing: a word has followed the last tab
  // A row whose text passed the margin breaks its own lines, as the text form does, to its end.
  bool rowWrapsItself_ = false;
  bool runningOn_ = false;     // the row's line ends in a word longer than the line, past the margin
  bool breakPending_ = false;  // a space fell past the margin: the row's next character starts a line
  int32_t lineStart_ = 0;      // where the row's current line starts
  int32_t lastTabEnd_ = 0;     // where the latest tab of the row's line ends: no break before it
  bool markedOver_ = false;    // the open <p> holds the mark of a line past the page's width
  bool wholeGoesOn_ = false;   // the latest text ended inside a word kept whole
  int32_t wordLength_ = 0;     // characters since the latest space or tab
  std::vector<Cell> held_;     // in a row: the spaces and word not yet known to end before the margin
  bool heldWord_ = false;      // held_ holds a word after its spaces

  bool partHasContent_ = false;  // the paragraph, or its part after a page break, is past the blanks it began with
  bool keepSpaces_ = false;      // every space stands as it is (pre-wrap), not only single ones
  bool afterSpace_ = false;      // the latest character written is a space

  bool cellActive_ = false;  // collecting the text after a tab to an aligned stop
  int32_t cellStop_ = 0;
  int32_t cellAlignChar_ = 0;
  std::vector<Cell> cell_, placing_;

  std::string opening_;  // the latest <p>, made from openingKey_
  OpeningKey openingKey_{};
  bool openingHolds_ = false;  // opening_ is made

  sprintlayout::Attribute open_[sprintlayout::kAttributeCount + 1] = {};  // the elements open, outermost first
  int openCount_ = 0;
  sprintlayout::AttributeSet openSet_ = 0;  // the attributes of open_

  StopColumns stopColumns_;
  LatestColumns latestColumns_;
  ByteClass plain_;             // the bytes written as themselves: ASCII in the code page, no entity, no space
  ByteClass prose_;             // those and the space, where it is itself
  bool spaceIsItself_ = false;  // byte 32 is a space in the code page
  HtmlWordBreaks wordBreaks_;
};

}  // namespace sprintrender

#endif
