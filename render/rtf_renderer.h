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
// A paragraph that holds a tab is set left, as in the text form. Attributes are groups with \b,
// \ul, \i, \super, \sub, \highlight1 (yellow) and \uldb; a page break is \page, or \pagebb on the next
// paragraph when a paragraph holds nothing else; a hard space is \~ and a soft hyphen \-.
// Characters outside ASCII are \uN escapes, with the Windows-1252 byte as the fallback where
// Latin-1 has the character and "?" elsewhere.
#ifndef SPRINTFILTER_RENDER_RTF_RENDERER_H
#define SPRINTFILTER_RENDER_RTF_RENDERER_H

#include <array>
#include <string>

#include "code_page.h"
#include "output.h"
#include "renderer.h"
#include "tab_grid.h"

namespace sprintlayout {

class RtfRenderer final : public Renderer {
 public:
  // title: the document's title, UTF-8 (a byte that is not is shown as U+FFFD).
  RtfRenderer(Output& out, const CodePage& codePage, std::string title);

  void Begin() override;
  void Render(const Paragraph& paragraph) override;
  void End() override;

 private:
  void StartParagraph(const Paragraph& paragraph);
  void Character(char32_t c);
  void SetAttributes(AttributeSet want);

  Output& out_;
  const CodePage& codePage_;
  std::string title_;
  AttributeSet on_ = 0;            // the attributes of the open group; 0: no group is open
  bool pageBreakPending_ = false;  // the next paragraph begins a page
  std::string header_, lastHeader_;  // the paragraph properties being written, and the latest
};

}  // namespace sprintlayout

#endif
