// docx_renderer.h -- the DOCX form: an Office Open XML (transitional) word-processing package for
// Word and the programs that read it, written paragraph by paragraph.
//
// Internal to the host side. The page is the RTF form's: US Letter with 1-inch margins, in
// Courier New 12pt, whose characters are one column (144 twips) wide. Each paragraph has its
// indents from the text form's columns (tab_grid.h), its alignment (set left when it holds a
// tab), an exact line height and its own tab stops (word_tabs.h: DOCX, like RTF, has no tab
// aligned on a character other than the decimal sign, so such a stop is a right tab where the
// text aligned on it ends), in a named paragraph style shared by every paragraph of the same
// layout; attributes are named character styles: bold, underline, italic, superscript,
// subscript, yellow shading and double underline. A page break starts the next paragraph on a
// new page (w:pageBreakBefore), or, inside a paragraph, goes on in a paragraph of its own that
// begins the page (blanks alone before it make no line); a hard space is U+00A0 and a soft hyphen
// w:softHyphen. The document's name
// is its title (docProps/core.xml).
//
// The package is streamed: the content types, the relationships, the core properties and the
// settings, then word/document.xml as the paragraphs come, then word/styles.xml, with the
// styles the body used, at the end.
#ifndef SPRINTFILTER_RENDER_DOCX_RENDERER_H
#define SPRINTFILTER_RENDER_DOCX_RENDERER_H

#include <string>

#include "render/shared/code_page.h"
#include "render/shared/output.h"
#include "layout/renderer.h"
#include "render/word/style_book.h"
#include "render/shared/tab_grid.h"
#include "render/word/word_tabs.h"
#include "render/word/zip_writer.h"

namespace sprintrender {

class DocxRenderer final : public sprintlayout::Renderer {
 public:
  // title: the document's title, UTF-8 (a byte that is not is shown as U+FFFD).
  DocxRenderer(Output& out, const CodePage& codePage, std::string title);

  void Begin() override;
  void Render(const sprintlayout::Paragraph& paragraph) override;
  void End() override;

 private:
  void StartParagraph(const sprintlayout::Paragraph& paragraph);
  void Open();
  void Close();
  void SetRun(sprintlayout::AttributeSet want);
  void OpenText();
  void CloseText();
  void WriteBlanks();
  void WriteStyles();

  ZipWriter zip_;
  const CodePage& codePage_;
  std::string title_;
  Output* document_ = nullptr;  // word/document.xml, while it is written

  StyleBook paragraphStyles_;
  bool characterStyleUsed_[1u << sprintlayout::kAttributeCount] = {};

  // The paragraph being written: its style's properties, and what of it is open.
  std::string properties_;    // of its layout
  std::string continuation_;  // the same, for its part after a page break inside it
  bool breakBefore_ = false;  // the paragraph (or the part to come) begins a page
  bool continuing_ = false;   // the part to come follows a page break inside the paragraph
  bool open_ = false;         // <w:p> is written
  bool runOpen_ = false;      // <w:r> is written, with runAttributes_
  sprintlayout::AttributeSet runAttributes_ = 0;
  bool textOpen_ = false;     // <w:t> is written
  size_t pendingBlanks_ = 0;  // spaces that began the paragraph or its part, not yet written
  LatestWordParagraph latestParagraph_;  // what properties_ and continuation_ were made of
  std::string lastStyle_;     // the properties of the latest paragraph written, and its style
  size_t lastNumber_ = 0;
};

}  // namespace sprintrender

#endif
