// docx_renderer.cpp -- paragraphs as <w:p> in word/document.xml, streamed inside a ZIP package
// whose word/styles.xml, written last, holds the paragraph and character styles the body named.
#include "render/word/docx_renderer.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "render/word/paragraph_style_book.h"
#include "render/word/word_tabs.h"
#include "render/word/xml_text.h"
#include "render/word/zip_writer.h"

namespace sprintrender {

namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kDocumentStart =
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>\n";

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

void WriteRunProperties(Output& out, sprintlayout::AttributeSet styled) {
  for (const RunProperty& p : kRunProperties)
    if (sprintlayout::Has(styled, p.attribute)) out.Write(p.element);
}

// The furthest a stop may stand in Word (22 inches); a stop past it is written there, and the
// ones after it left out, so that the stops before keep their columns.
constexpr int64_t kLastStopTwips = 31680;

void AppendNumber(std::string& out, int64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The spacing comes before the indents: the line height, exact.
constexpr IndentXml kIndents = {"\" w:lineRule=\"exact\"/><w:ind w:left=\"",
                                "\" w:right=\"",
                                "\" w:firstLine=\"",
                                "\"/><w:jc w:val=\"",
                                AppendNumber,
                                {"", "left", "right", "center", "both"}};

// word/styles.xml: the defaults, then the styles the body named.
constexpr std::string_view kStylesStart[] = {
    kXmlDeclaration,
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:docDefaults><w:rPrDefault>"
    "<w:rPr><w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\" w:cs=\"Courier New\" w:eastAsia=\"Courier New\"/>"
    "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
    "<w:widowControl w:val=\"0\"/><w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr></w:pPrDefault></w:docDefaults>\n"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>\n"
    "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
    "<w:name w:val=\"Default Paragraph Font\"/></w:style>\n"};
constexpr StylesXml kStyles = {
    "word/styles.xml",
    kStylesStart,
    {"<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"Layout", "\"><w:name w:val=\"",
     "\"/><w:basedOn w:val=\"Normal\"/><w:pPr>", "</w:pPr></w:style>\n"},
    {"<w:style w:type=\"character\" w:customStyle=\"1\" w:styleId=\"Attr", "\"><w:name w:val=\"",
     "\"/><w:basedOn w:val=\"DefaultParagraphFont\"/><w:rPr>", "</w:rPr></w:style>\n"},
    WriteRunProperties,
    "</w:styles>\n"};

class DocxRenderer final : public sprintlayout::Renderer {
 public:
  DocxRenderer(Output& out, const CodePage& codePage, std::string title)
      : zip_(out), codePage_(codePage), title_(std::move(title)) {}

  void Begin() override {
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
    document_->Write(kDocumentStart);
  }

  void Render(const sprintlayout::Paragraph& paragraph) override { paragraphs_.Render(paragraph, *this); }
  void End() override { paragraphs_.End(*this, zip_, kStyles); }

  // The calls paragraphs_ writes the body through (paragraph_style_book.h).
  void Properties(const WordParagraphProperties& paragraph, std::string& start, std::string& continuation) {
    std::string tabs;
    const WordTabs& stops = paragraph.tabs;
    if (stops.count != 0) {
      tabs = "<w:tabs>";
      for (size_t i = 0; i < stops.count; ++i) {
        const WordTab& stop = stops.stops[i];
        tabs += stop.kind == WordTabKind::kDecimal ? "<w:tab w:val=\"decimal\" w:pos=\""
                : stop.kind == WordTabKind::kRight ? "<w:tab w:val=\"right\" w:pos=\""
                                                   : "<w:tab w:val=\"left\" w:pos=\"";
        AppendNumber(tabs, std::min(int64_t{stop.column} * sprintlayout::kTwipsPerColumn, kLastStopTwips));
        tabs += "\"/>";
        if (int64_t{stop.column} * sprintlayout::kTwipsPerColumn >= kLastStopTwips) break;  // the rest lie past it too
      }
      tabs += "</w:tabs>";
    }
    auto properties = [&](std::string& to, int32_t lineStart) {
      to = tabs;
      to += "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"";
      AppendNumber(to, paragraph.lineHeight);
      AppendIndents(to, kIndents, paragraph, lineStart);
      to += "\"/>";
    };
    properties(start, paragraph.lineStart);
    properties(continuation, paragraph.leftStart);
  }

  void Text(const sprintlayout::Piece& piece) {
    // Blanks that begin a paragraph (or its part after a page break) wait: before a page break
    // they make no line, as in the text form.
    if (!paragraphs_.open() && sprintlayout::IsSpaces(piece.text)) return paragraphs_.HoldSpaces(piece.text.size());
    SetRun(piece.attributes);
    OpenText();
    WriteXmlBytes(*document_, codePage_, piece.text);
  }

  void Tab() {
    SetRun(0);
    CloseText();
    document_->Write("<w:tab/>");
  }

  void SoftHyphen(sprintlayout::AttributeSet attributes) {
    SetRun(attributes);
    CloseText();
    document_->Write("<w:softHyphen/>");
  }

  void HardSpace(sprintlayout::AttributeSet attributes) {
    SetRun(attributes);
    OpenText();
    document_->Write("\xC2\xA0");
  }

  void Close() {
    WriteBlanks();
    Open();
    CloseText();
    if (runOpen_) document_->Write("</w:r>");
    runOpen_ = false;
    document_->Write("</w:p>\n");
    paragraphs_.Closed();
  }

  void EndBody() {
    document_->Write("<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\""
                     " w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>"
                     "</w:body></w:document>\n");
    document_ = nullptr;
  }

 private:
  // DOCX's own: the paragraph's <w:p>, its runs and their text.
  void Open() {
    if (paragraphs_.open()) return;
    const ParagraphStyleBook::Opening opening = paragraphs_.Open();
    for (size_t page = 0; page < opening.emptyPages; ++page) {
      document_->Write("<w:p><w:pPr><w:pStyle w:val=\"Layout");
      document_->Number(opening.style);
      document_->Write("\"/><w:pageBreakBefore/></w:pPr></w:p>\n");
    }
    document_->Write("<w:p><w:pPr><w:pStyle w:val=\"Layout");
    document_->Number(opening.style);
    document_->Write(opening.beginsPage ? "\"/><w:pageBreakBefore/></w:pPr>" : "\"/></w:pPr>");
  }

  // A run begins after the blanks held before it.
  void SetRun(sprintlayout::AttributeSet want) {
    WriteBlanks();
    Open();
    if (runOpen_ && want == runAttributes_) return;
    CloseText();
    if (runOpen_) document_->Write("</w:r>");
    runOpen_ = true;
    runAttributes_ = want;
    if (want == 0) return document_->Write("<w:r>");
    paragraphs_.UseCharacterStyle(want);
    document_->Write("<w:r><w:rPr><w:rStyle w:val=\"Attr");
    document_->Number(want);
    document_->Write("\"/></w:rPr>");
  }

  void OpenText() {
    if (textOpen_) return;
    document_->Write("<w:t xml:space=\"preserve\">");
    textOpen_ = true;
  }

  void CloseText() {
    if (!textOpen_) return;
    document_->Write("</w:t>");
    textOpen_ = false;
  }

  void WriteBlanks() {
    const size_t blanks = paragraphs_.TakeHeldSpaces();
    if (blanks == 0) return;
    SetRun(0);
    OpenText();
    for (size_t i = 0; i < blanks; ++i) document_->Put(' ');
  }

  ZipWriter zip_;
  const CodePage& codePage_;
  std::string title_;
  Output* document_ = nullptr;  // word/document.xml, while it is written
  ParagraphStyleBook paragraphs_{std::string_view{}};
  // What of the paragraph is open inside its <w:p>, which paragraphs_ keeps.
  bool runOpen_ = false;  // <w:r> is written, with runAttributes_
  sprintlayout::AttributeSet runAttributes_ = 0;
  bool textOpen_ = false;  // <w:t> is written
};

}  // namespace

std::unique_ptr<sprintlayout::Renderer> MakeDocxRenderer(Output& out, const CodePage& codePage, std::string title) {
  return std::make_unique<DocxRenderer>(out, codePage, std::move(title));
}

}  // namespace sprintrender
