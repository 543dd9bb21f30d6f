// rtf_renderer.h -- the RTF form: an RTF 1.x document for a word processor, written paragraph by
// paragraph.
//
// Internal to the host side. The page is US Letter with 1-inch margins, so its text is 9360
// twips wide, the page width the format counts the right indent from; the font is Courier New,
// 12 points, whose characters are one column (144 twips) wide. Each paragraph sets its layout
// with \pard, unless it has the previous paragraph's, which RTF keeps until the next \pard: \li,
// \ri and \fi from the text form's columns (tab_grid.h), \ql \qr \qc \qj, an exact line height
// (\sl-N\slmult0, at least one line), and its stops (word_tabs.h): a plain stop is \txN, a
// stop aligned on a full stop a decimal tab, \tqdec\txN, and one aligned on another character,
// which RTF has no tab for, a right tab (\tqr) where the text aligned on it ends.
// Each stop is written as the paragraph's first tab to reach it saw it (a mark later in the
// paragraph may align a stop for its own tab only). A paragraph that holds a tab is set left, as
// in the text form. Attributes are groups with \b, \ul, \i, \super, \sub, \highlight1 (yellow)
// and \uldb; a hard space is \~ and a soft hyphen \-. A page break is \pagebb on the paragraph,
// or part of one, that begins the new page: one inside a paragraph ends the part before it with
// \par, and the part after it has the paragraph's properties without the first-line indent, as
// the text form's lines after a page break have; blanks alone before a page break are dropped,
// as the text form drops them.
// Characters outside ASCII are \uN escapes, with the Windows-1252 byte as the fallback where
// Latin-1 has the character and "?" elsewhere.
#ifndef SPRINTFILTER_RENDER_WORD_RTF_RENDERER_H
#define SPRINTFILTER_RENDER_WORD_RTF_RENDERER_H

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "layout/renderer.h"
#include "render/shared/byte_runs.h"
#include "render/shared/code_page.h"
#include "render/shared/latest_columns.h"
#include "render/shared/output.h"
#include "render/shared/tab_grid.h"
#include "render/word/word_tabs.h"

namespace sprintrender {

class RtfRenderer final : public sprintlayout::Renderer {
 public:
  // title: the document's title, UTF-8 (a byte that is not is shown as U+FFFD).
  RtfRenderer(Output& out, const CodePage& codePage, std::string title);

  void Begin() override;
  void Render(const sprintlayout::Paragraph& paragraph) override;
  void End() override;

 private:
  void StartParagraph(const sprintlayout::Paragraph& paragraph);
  void WriteProperties();
  void BeginContent();
  size_t WriteLeadingBlanks(std::span<const sprintlayout::Piece> pieces, size_t from);
  void PageBreak();
  void Character(char32_t c);
  void SetAttributes(sprintlayout::AttributeSet want);
  static void AppendNumber(std::string& to, const char* control, int64_t value);

  Output& out_;
  const CodePage& codePage_;
  std::string title_;
  sprintlayout::AttributeSet on_ = 0;  // the attributes of the open group; 0: no group is open
  size_t pageBreaksPending_ = 0;       // the next part written begins a page, after an empty one for each more

  // The paragraph being written, and its part since its start or its latest page break.
  ParagraphColumns columns_{sprintlayout::ParagraphLayout{}};
  int32_t margin_ = 0;  // columns_.margin, or the column its rows reach past it (LatestWordTabs::reach)
  sprintlayout::Alignment alignment_ = sprintlayout::Alignment::kLeft;
  int32_t lineHeight_ = sprintlayout::kTwipsPerLine;
  std::string stops_;                // its tab stops' controls
  bool partPending_ = false;         // the part's properties are not written yet
  bool partHasContent_ = false;      // the part has written something
  bool afterPageBreak_ = false;      // the part began at a page break inside the paragraph
  bool continuing_ = false;          // ... after a part that wrote something: no first-line indent
  std::string header_, lastHeader_;  // the paragraph properties being written, and the latest

  // What the latest written properties were made from, so that a part with the same layout and
  // stops (most paragraphs of a document) skips making them again.
  struct PartKey {
    int32_t leftStart, margin, lineStart;
    sprintlayout::Alignment alignment;
    int32_t lineHeight;
    uint64_t stops;  // stopsMade_ when they were written
    bool operator==(const PartKey&) const = default;
  };
  PartKey lastKey_{};
  bool lastKeyHolds_ = false;  // lastKey_ describes lastHeader_ (no page break was in it)
  // The number of the layout stops_ came from alone, no tab having moved a stop (0: none such).
  uint32_t stopsLayoutNumber_ = 0;
  uint64_t stopsMade_ = 0;  // counts the times stops_ was made
  WordTabs madeTabs_{};     // the stops stops_ was made from
  ByteClass plain_;         // the bytes written as themselves
  LatestWordTabs latestWordTabs_;
  LatestColumns latestColumns_;
};

}  // namespace sprintrender

#endif
