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
#ifndef SPRINTFILTER_RENDER_WORD_DOCX_RENDERER_H
#define SPRINTFILTER_RENDER_WORD_DOCX_RENDERER_H

#include <memory>
#include <string>

#include "layout/renderer.h"
#include "render/shared/code_page.h"
#include "render/shared/output.h"

namespace sprintrender {

// title: the document's title, UTF-8 (a byte that is not is shown as U+FFFD).
std::unique_ptr<sprintlayout::Renderer> MakeDocxRenderer(Output& out, const CodePage& codePage, std::string title);

}  // namespace sprintrender

#endif
