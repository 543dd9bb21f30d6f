// jsonl_renderer.h -- the JSON Lines form: the document as data, one JSON object a line, for
// indexers and scripts in any language (docs/sprintcat-jsonl.schema.json is its schema).
//
// Internal to the host side. The first line names the document, the form's version and the code
// page; then one line per paragraph (per stretch, for one long enough to come in several, which
// share its index): its layout in twips as the calls set it and in columns as the text form
// counts them (indents, alignment, line height, the 30 tab stops with their kind and alignment
// character), and its items: runs of text with their attributes (a hard space U+00A0 and a soft
// hyphen U+00AD inside them), tabs and page breaks. The last line has what is known only at the
// end: the paragraphs, format lines, attribute switches and page breaks counted, and which bytes
// from 128 to 255 the text holds, for choosing a code page. Text is UTF-8 through the code page.
#ifndef SPRINTFILTER_RENDER_DATA_JSONL_RENDERER_H
#define SPRINTFILTER_RENDER_DATA_JSONL_RENDERER_H

#include <bitset>
#include <string>

#include "layout/paragraph.h"
#include "layout/renderer.h"
#include "render/shared/code_page.h"
#include "render/shared/output.h"

namespace sprintrender {

class JsonlRenderer final : public sprintlayout::Renderer {
 public:
  static constexpr int kVersion = 1;

  // name: the document's name, UTF-8 (a byte that is not is shown as U+FFFD).
  JsonlRenderer(Output& out, const CodePage& codePage, std::string name);

  void Begin() override;
  void Render(const sprintlayout::Paragraph& paragraph) override;
  void Counted(const sprintlayout::ReadingCounts& counts) override { counts_ = counts; }
  void End() override;

 private:
  void WriteLayout(const sprintlayout::Paragraph& paragraph);  // its layout
  void Layout(Output& to, const sprintlayout::ParagraphLayout& layout);
  void String(Output& to, std::string_view bytes);  // document bytes, as a JSON string's characters

  Output& out_;
  const CodePage& codePage_;
  std::string name_;
  uint64_t paragraphs_ = 0;
  uint64_t pageBreaks_ = 0;
  std::bitset<128> highBytes_;  // bytes 128 to 255 seen in the text
  sprintlayout::ReadingCounts counts_;
  // Most paragraphs have the layout of the one before: its JSON is made once and written again.
  uint32_t latestLayoutNumber_ = 0;  // of the layout latestLayoutJson_ was made from (0: none)
  std::string latestLayoutJson_;
  StringOutput layoutJson_;  // where it is made, kept to spare its buffer
};

}  // namespace sprintrender

#endif
