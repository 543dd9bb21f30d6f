// xml_text.h -- text for the XML forms (ODT, DOCX): document bytes through the code page, and
// names the user gave, with the characters XML reserves escaped.
//
// Internal to the host side. The code page already turns control characters into U+FFFD, and
// XML 1.0 has every other character a code page yields, so nothing else needs care.
#ifndef SPRINTFILTER_RENDER_WORD_XML_TEXT_H
#define SPRINTFILTER_RENDER_WORD_XML_TEXT_H

#include <string>
#include <string_view>

#include "render/shared/code_page.h"
#include "render/shared/output.h"

namespace sprintrender {

// Document bytes as XML character data (or an attribute value: '"' is escaped too).
void WriteXmlBytes(Output& out, const CodePage& codePage, std::string_view bytes);

// UTF-8 the user gave (a file name) as XML: a byte that is not well formed, and a control
// character, become U+FFFD.
void WriteXmlUtf8(Output& out, std::string_view text);

}  // namespace sprintrender

#endif
