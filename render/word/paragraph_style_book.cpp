// paragraph_style_book.cpp -- a paragraph's indents in a form's XML, the style a paragraph opens in,
// and the styles the body named.
#include "render/word/paragraph_style_book.h"

namespace sprintrender {

void AppendIndents(std::string& to, const IndentXml& xml, const WordParagraphProperties& paragraph, int32_t lineStart) {
  // The right indent is counted in from the page width, whole columns of it.
  constexpr int32_t kPageColumns = sprintlayout::kPageWidthTwips / sprintlayout::kTwipsPerColumn;
  to += xml.beforeLeft;
  xml.appendLength(to, int64_t{paragraph.leftStart} * sprintlayout::kTwipsPerColumn);
  to += xml.beforeRight;
  xml.appendLength(to, int64_t{kPageColumns - paragraph.margin} * sprintlayout::kTwipsPerColumn);
  to += xml.beforeFirstLine;
  xml.appendLength(to, int64_t{lineStart - paragraph.leftStart} * sprintlayout::kTwipsPerColumn);
  to += xml.beforeAlignment;
  to += xml.alignments[static_cast<size_t>(paragraph.alignment)];
}

ParagraphStyleBook::Opening ParagraphStyleBook::Open() {
  const std::string* properties = continuing_ ? &continuation_ : &start_;
  const bool beginsPage = pageBreaks_ != 0;
  const size_t emptyPages = beginsPage ? pageBreaks_ - 1 : 0;
  if (beginsPage && !pageBreakAttribute_.empty()) {
    broken_ = *properties;
    broken_.insert(broken_.find('>'), pageBreakAttribute_);
    properties = &broken_;
  }
  pageBreaks_ = 0;
  // Most paragraphs have the style of the one before.
  if (*properties != lastStyle_) {
    lastStyle_ = *properties;
    lastNumber_ = styles_.Number(lastStyle_);
  }
  open_ = true;
  return {lastNumber_, beginsPage, emptyPages};
}

void ParagraphStyleBook::WriteStyles(ZipWriter& zip, const StylesXml& xml) {
  Output& out = zip.BeginEntry(xml.part);
  for (std::string_view piece : xml.start) out.Write(piece);
  const int error = styles_.ForEach([&](size_t number, std::string_view properties) {
    out.Write(xml.paragraphStyle.beforeId);
    out.Number(number);
    out.Write(xml.paragraphStyle.beforeName);
    out.Write("Layout ");
    out.Number(number);
    out.Write(xml.paragraphStyle.beforeProperties);
    out.Write(properties);
    out.Write(xml.paragraphStyle.after);
  });
  if (error != 0) zip.Fail(error);  // the styles past the budget are lost with their file
  for (unsigned set = 1; set < (1u << sprintlayout::kAttributeCount); ++set) {
    if (!characterStyleUsed_[set]) continue;
    out.Write(xml.characterStyle.beforeId);
    out.Number(set);
    out.Write(xml.characterStyle.beforeName);
    WriteCharacterStyleName(out, static_cast<sprintlayout::AttributeSet>(set));
    out.Write(xml.characterStyle.beforeProperties);
    xml.writeAttributes(out, StyledAttributes(static_cast<sprintlayout::AttributeSet>(set)));
    out.Write(xml.characterStyle.after);
  }
  out.Write(xml.end);
  zip.EndEntry();
}

}  // namespace sprintrender
