// docx_renderer.cpp -- paragraphs as <w:p> in word/document.xml, streamed inside a ZIP package
// whose word/styles.xml, written last, holds the paragraph and character styles the body named.
#include "render/word/docx_renderer.h"

#include <algorithm>
#include <charconv>

#include "render/shared/tab_grid.h"
#include "render/word/word_tabs.h"
#include "render/word/xml_text.h"

namespace sprintrender {

namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

constexpr std::string_view kContentTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "<Override PartName=\"/word/settings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "</Types>\n";

constexpr std::string_view kPackageRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
    "</Relationships>\n";

constexpr std::string_view kDocumentRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>"
    "</Relationships>\n";

// Plain stops every half inch past the last of a paragraph's own, as RTF's \deftab720.
constexpr std::string_view kSettings =
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:defaultTabStop w:val=\"720\"/><w:compat><w:compatSetting w:name=\"compatibilityMode\""
    " w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat></w:settings>\n";

constexpr const char* kJustification[] = {"", "left", "right", "center", "both"};

// The run properties of each attribute, in the order the schema puts them: a double underline
// is written in place of an underline when both are on, and a superscript in place of a
// subscript. A highlight is yellow shading: w:highlight is direct formatting only, which a
// style cannot carry.
struct RunProperty {
  sprintlayout::Attribute attribute;
  const char* element;
};
constexpr RunProperty kRunProperties[] = {
    {sprintlayout::Attribute::kBold, "<w:b/>"},
    {sprintlayout::Attribute::kItalic, "<w:i/>"},
    {sprintlayout::Attribute::kDoubleUnderline, "<w:u w:val=\"double\"/>"},
    {sprintlayout::Attribute::kUnderline, "<w:u w:val=\"single\"/>"},
    {sprintlayout::Attribute::kHighlight, "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/>"},
    {sprintlayout::Attribute::kSuperscript, "<w:vertAlign w:val=\"superscript\"/>"},
    {sprintlayout::Attribute::kSubscript, "<w:vertAlign w:val=\"subscript\"/>"},
};

void AppendNumber(std::string& out, int64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

DocxRenderer::DocxRenderer(Output& out, const CodePage& codePage, std::string title)
    : zip_(out), codePage_(codePage), title_(std::move(title)) {}

void DocxRenderer::Begin() {
  auto part = [&](std::string_view name, std::string_view content) {
    Output& out = zip_.BeginEntry(name);
    out.Write(kXmlDeclaration);
    out.Write(content);
    zip_.EndEntry();
  };
  part("[Content_Types].xml", kContentTypes);
  part("_rels/.rels", kPackageRelationships);
  Output& core = zip_.BeginEntry("docProps/core.xml");
  core.Write(kXmlDeclaration);
  core.Write("<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
             " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>");
  WriteXmlUtf8(core, title_);
  core.Write("</dc:title></cp:coreProperties>\n");
  zip_.EndEntry();
  part("word/_rels/document.xml.rels", kDocumentRelationships);
  part("word/settings.xml", kSettings);

  document_ = &zip_.BeginEntry("word/document.xml");
  document_->Write(kXmlDeclaration);
  document_->Write("<w:document xmlns:w=\"");
  document_->Write(kWordNamespace);
  document_->Write("\"><w:body>\n");
}

void DocxRenderer::Render(const sprintlayout::Paragraph& paragraph) {
  if (sprintlayout::HoldsOnlyPageBreaks(paragraph)) {
    breakBefore_ = true;  // the next paragraph begins the page; this one has no line
    return;
  }
  if (!paragraph.continuesPrevious) StartParagraph(paragraph);
  Output& out = *document_;
  for (const sprintlayout::Piece& piece : paragraph.pieces) {
    // Blanks that begin a paragraph (or its part after a page break) wait: before a page break
    // they make no line, as in the text form.
    if (!open_ && piece.kind == sprintlayout::PieceKind::kText && sprintlayout::IsSpaces(piece.text)) {
      pendingBlanks_ += piece.text.size();
      continue;
    }
    if (piece.kind != sprintlayout::PieceKind::kPageBreak) WriteBlanks();
    switch (piece.kind) {
      case sprintlayout::PieceKind::kText:
        SetRun(piece.attributes);
        OpenText();
        WriteXmlBytes(out, codePage_, piece.text);
        break;
      case sprintlayout::PieceKind::kTab:
        SetRun(0);
        CloseText();
        out.Write("<w:tab/>");
        break;
      case sprintlayout::PieceKind::kPageBreak:
        if (open_) {
          Close();
          continuing_ = true;
        }
        pendingBlanks_ = 0;
        breakBefore_ = true;
        break;
      case sprintlayout::PieceKind::kSoftHyphen:
        SetRun(piece.attributes);
        CloseText();
        out.Write("<w:softHyphen/>");
        break;
      case sprintlayout::PieceKind::kHardSpace:
        SetRun(piece.attributes);
        OpenText();
        out.Write("\xC2\xA0");
        break;
    }
  }
  if (paragraph.continuesNext) return;
  WriteBlanks();
  // A paragraph that ends just after a page break has begun the page for the next one.
  if (open_ || !continuing_) Close();
  continuing_ = false;
}

void DocxRenderer::WriteBlanks() {
  if (pendingBlanks_ == 0) return;
  SetRun(0);
  OpenText();
  for (; pendingBlanks_ > 0; --pendingBlanks_) document_->Put(' ');
}

void DocxRenderer::StartParagraph(const sprintlayout::Paragraph& paragraph) {
  const sprintlayout::ParagraphLayout& layout = paragraph.layout;
  const bool holdsTab = HoldsTab(paragraph);
  ParagraphColumns columns(layout);
  // Paragraphs mostly follow one of the same layout, and a table's rows come to the properties of
  // the row before: theirs stand already.
  if (latestParagraph_.Same(paragraph, columns, holdsTab, false)) return;
  std::string tabs;
  const WordTabs& stops = latestParagraph_.tabs();
  if (stops.count != 0) {
    tabs = "<w:tabs>";
    for (size_t i = 0; i < stops.count; ++i) {
      const WordTab& stop = stops.stops[i];
      tabs += stop.kind == WordTabKind::kDecimal ? "<w:tab w:val=\"decimal\" w:pos=\""
              : stop.kind == WordTabKind::kRight ? "<w:tab w:val=\"right\" w:pos=\""
                                                 : "<w:tab w:val=\"left\" w:pos=\"";
      AppendNumber(tabs, int64_t{stop.column} * sprintlayout::kTwipsPerColumn);
      tabs += "\"/>";
    }
    tabs += "</w:tabs>";
  }
  auto properties = [&](std::string& out, int32_t lineStart) {
    out = tabs;
    out += "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"";
    AppendNumber(out, ShownLineHeight(layout));
    out += "\" w:lineRule=\"exact\"/><w:ind w:left=\"";
    AppendNumber(out, int64_t{columns.leftStart} * sprintlayout::kTwipsPerColumn);
    out += "\" w:right=\"";
    AppendNumber(out, int64_t{sprintlayout::kPageWidthTwips / sprintlayout::kTwipsPerColumn - columns.margin} * sprintlayout::kTwipsPerColumn);
    out += "\" w:firstLine=\"";
    AppendNumber(out, int64_t{lineStart - columns.leftStart} * sprintlayout::kTwipsPerColumn);
    out += "\"/><w:jc w:val=\"";
    out += kJustification[static_cast<int>(holdsTab ? sprintlayout::Alignment::kLeft : layout.alignment)];
    out += "\"/>";
  };
  properties(properties_, columns.lineStart);
  properties(continuation_, columns.leftStart);
}

void DocxRenderer::Open() {
  if (open_) return;
  const std::string& key = continuing_ ? continuation_ : properties_;
  if (key != lastStyle_) {
    lastStyle_ = key;
    lastNumber_ = paragraphStyles_.Number(lastStyle_);
  }
  document_->Write("<w:p><w:pPr><w:pStyle w:val=\"Layout");
  document_->Number(lastNumber_);
  document_->Write(breakBefore_ ? "\"/><w:pageBreakBefore/></w:pPr>" : "\"/></w:pPr>");
  breakBefore_ = false;
  open_ = true;
}

void DocxRenderer::Close() {
  Open();
  CloseText();
  if (runOpen_) document_->Write("</w:r>");
  runOpen_ = false;
  document_->Write("</w:p>\n");
  open_ = false;
}

void DocxRenderer::SetRun(sprintlayout::AttributeSet want) {
  Open();
  if (runOpen_ && want == runAttributes_) return;
  CloseText();
  if (runOpen_) document_->Write("</w:r>");
  runOpen_ = true;
  runAttributes_ = want;
  if (want == 0) return document_->Write("<w:r>");
  characterStyleUsed_[want] = true;
  document_->Write("<w:r><w:rPr><w:rStyle w:val=\"Attr");
  document_->Number(want);
  document_->Write("\"/></w:rPr>");
}

void DocxRenderer::OpenText() {
  if (textOpen_) return;
  document_->Write("<w:t xml:space=\"preserve\">");
  textOpen_ = true;
}

void DocxRenderer::CloseText() {
  if (!textOpen_) return;
  document_->Write("</w:t>");
  textOpen_ = false;
}

void DocxRenderer::End() {
  if (open_) Close();
  document_->Write("<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\""
                   " w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>"
                   "</w:body></w:document>\n");
  zip_.EndEntry();
  document_ = nullptr;
  WriteStyles();
  zip_.Finish();
}

void DocxRenderer::WriteStyles() {
  Output& out = zip_.BeginEntry("word/styles.xml");
  out.Write(kXmlDeclaration);
  out.Write("<w:styles xmlns:w=\"");
  out.Write(kWordNamespace);
  out.Write("\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\""
            " w:cs=\"Courier New\" w:eastAsia=\"Courier New\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr>"
            "</w:rPrDefault><w:pPrDefault><w:pPr><w:widowControl w:val=\"0\"/><w:spacing w:before=\"0\" w:after=\"0\"/>"
            "</w:pPr></w:pPrDefault></w:docDefaults>\n"
            "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>\n"
            "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
            "<w:name w:val=\"Default Paragraph Font\"/></w:style>\n");
  for (size_t number = 1; number <= paragraphStyles_.size(); ++number) {
    out.Write("<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"Layout");
    out.Number(number);
    out.Write("\"><w:name w:val=\"Layout ");
    out.Number(number);
    out.Write("\"/><w:basedOn w:val=\"Normal\"/><w:pPr>");
    out.Write(paragraphStyles_.properties(number));
    out.Write("</w:pPr></w:style>\n");
  }
  for (unsigned set = 1; set < (1u << sprintlayout::kAttributeCount); ++set) {
    if (!characterStyleUsed_[set]) continue;
    const sprintlayout::AttributeSet attributes = StyledAttributes(static_cast<sprintlayout::AttributeSet>(set));
    out.Write("<w:style w:type=\"character\" w:customStyle=\"1\" w:styleId=\"Attr");
    out.Number(set);
    out.Write("\"><w:name w:val=\"");
    WriteCharacterStyleName(out, static_cast<sprintlayout::AttributeSet>(set));
    out.Write("\"/><w:basedOn w:val=\"DefaultParagraphFont\"/><w:rPr>");
    for (const RunProperty& p : kRunProperties)
      if (sprintlayout::Has(attributes, p.attribute)) out.Write(p.element);
    out.Write("</w:rPr></w:style>\n");
  }
  out.Write("</w:styles>\n");
  zip_.EndEntry();
}

}  // namespace sprintrender
