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
#ifndef SPRINTFILTER_RENDER_WORD_ODT_RENDERER_H
#define SPRINTFILTER_RENDER_WORD_ODT_RENDERER_H

#include <memory>
#include <string>

#include "layout/renderer.h"
#include "render/shared/code_page.h"
#include "render/shared/output.h"

namespace sprintrender {

// title: the document's title, UTF-8 (a byte that is not is shown as U+FFFD).
std::unique_ptr<sprintlayout::Renderer> MakeOdtRenderer(Output& out, const CodePage& codePage, std::string title);

}  // namespace sprintrender

#endif
