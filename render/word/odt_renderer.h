// odt_renderer.h -- the ODT form: an OpenDocument Text 1.3 package for LibreOffice and the other
// word processors that read ODF, written paragraph by paragraph.
//
// Internal to the host side. The page is the RTF form's: US Letter with 1-inch margins, in
// Courier New 12pt, whose characters are one column (144 twips, 7.2pt) wide. Each paragraph has
// its indents from the text form's columns (tab_grid.h), its alignment (set left when it holds a
// tab), an exact line height and its own tab stops (word_tabs.h; a stop aligned on any character
// is a character tab, style:char), in a named paragraph style shared by every paragraph of the
// same layout; attributes are named text styles: bold, underline, italic, superscript,
// subscript, a yellow background and a double underline. A page break starts the next paragraph
// on a new page (fo:break-before), or, inside a paragraph, goes on in a paragraph of its own that
// begins the page; a hard space is U+00A0 and a soft hyphen U+00AD; runs of spaces are text:s.
// The document's name is its title (meta.xml).
//
// The package is streamed: mimetype (first, stored), the manifest and meta.xml, then content.xml
// as the paragraphs come, then styles.xml, with the styles the body used, at the end. Tab
// positions are counted from the paragraph's left indent, as ODF counts them.
#ifndef SPRINTFILTER_RENDER_ODT_RENDERER_H
#define SPRINTFILTER_RENDER_ODT_RENDERER_H

#include <string>

#include "render/shared/code_page.h"
#include "render/shared/output.h"
#include "layout/renderer.h"
#include "render/word/style_book.h"
#include "render/shared/tab_grid.h"
#include "render/word/word_tabs.h"
#include "render/word/zip_writer.h"

namespace sprintrender {

class OdtRenderer final : public sprintlayout::Renderer {
 public:
  // title: the document's title, UTF-8 (a byte that is not is shown as U+FFFD).
  OdtRenderer(Output& out, const CodePage& codePage, std::string title);

  void Begin() override;
  void Render(const sprintlayout::Paragraph& paragraph) override;
  void End() override;

 private:
  void StartParagraph(const sprintlayout::Paragraph& paragraph);
  void Open();
  void Close();
  void SetSpan(sprintlayout::AttributeSet want);
  void Text(std::string_view bytes);
  void FlushSpaces();
  void WriteStyles();

  ZipWriter zip_;
  const CodePage& codePage_;
  std::string title_;
  Output* content_ = nullptr;  // content.xml, while it is written

  StyleBook paragraphStyles_;
  bool textStyleUsed_[1u << sprintlayout::kAttributeCount] = {};

  // The paragraph being written: its properties, and whether its <text:p> is open.
  std::string properties_;      // of its layout, without the page break or continuation
  std::string continuation_;    // the same, for its part after a page break inside it
  bool breakBefore_ = false;    // the paragraph (or the part to come) begins a page
  bool continuing_ = false;     // the part to come follows a page break inside the paragraph
  bool open_ = false;
  sprintlayout::AttributeSet span_ = 0;       // the attributes of the open <text:span>; 0: none is open
  size_t pendingSpaces_ = 0;    // spaces not yet written, with span_'s attributes
  bool afterCharacter_ = false;  // the latest thing written is a character that is not a space
  LatestWordParagraph latestParagraph_;  // what properties_ and continuation_ were made of
  std::string broken_;         // properties with a page break before
  std::string lastStyle_;      // the properties of the latest paragraph written, and its style
  size_t lastNumber_ = 0;
  std::string scratch_;
};

}  // namespace sprintrender

#endif
