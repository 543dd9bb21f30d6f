// odt_renderer.cpp -- paragraphs as <text:p> in content.xml, streamed inside a ZIP package whose
// styles.xml, written last, holds the paragraph and text styles the body named.
#include "render/word/odt_renderer.h"

#include <algorithm>
#include <charconv>

#include "render/shared/tab_grid.h"
#include "render/word/word_tabs.h"
#include "render/word/xml_text.h"

namespace sprintrender {

namespace {

constexpr std::string_view kMimeType = "application/vnd.oasis.opendocument.text";

constexpr std::string_view kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " office:version=\"1.3\"";

constexpr std::string_view kFontFaces =
    "<office:font-face-decls><style:font-face style:name=\"Courier New\" svg:font-family=\"'Courier New'\""
    " style:font-family-generic=\"modern\" style:font-pitch=\"fixed\"/></office:font-face-decls>";

constexpr std::string_view kManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    " <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
    " <manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

constexpr const char* kAlignment[] = {"", "start", "end", "center", "justify"};

// The text properties of each attribute, in Attribute order; a double underline is written in
// place of an underline when both are on, and a superscript in place of a subscript.
constexpr const char* kTextProperties[sprintlayout::kAttributeCount] = {
    " fo:font-weight=\"bold\"",
    " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" style:text-underline-color=\"font-color\"",
    " fo:font-style=\"italic\"",
    " style:text-position=\"super 58%\"",
    " style:text-position=\"sub 58%\"",
    " fo:background-color=\"#ffff00\"",
    " style:text-underline-style=\"solid\" style:text-underline-type=\"double\" style:text-underline-width=\"auto\" style:text-underline-color=\"font-color\"",
};

// Twips as points: a twip is a twentieth of a point, so two decimals are exact.
void AppendPoints(std::string& out, int64_t twips) {
  if (twips < 0) out += '-', twips = -twips;
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, twips / 20).ptr);
  if (int64_t hundredths = twips % 20 * 5; hundredths != 0) {
    out += '.';
    out += static_cast<char>('0' + hundredths / 10);
    if (hundredths % 10 != 0) out += static_cast<char>('0' + hundredths % 10);
  }
  out += "pt";
}

}  // namespace

OdtRenderer::OdtRenderer(Output& out, const CodePage& codePage, std::string title)
    : zip_(out), codePage_(codePage), title_(std::move(title)) {}

void OdtRenderer::Begin() {
  zip_.AddStored("mimetype", kMimeType);
  Output& manifest = zip_.BeginEntry("META-INF/manifest.xml");
  manifest.Write(kManifest);
  zip_.EndEntry();
  Output& meta = zip_.BeginEntry("meta.xml");
  meta.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta"
             " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
             " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
             " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" office:version=\"1.3\"><office:meta>"
             "<meta:generator>sprintcat</meta:generator><dc:title>");
  WriteXmlUtf8(meta, title_);
  meta.Write("</dc:title></office:meta></office:document-meta>\n");
  zip_.EndEntry();

  content_ = &zip_.BeginEntry("content.xml");
  content_->Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content");
  content_->Write(kNamespaces);
  content_->Write(">");
  content_->Write(kFontFaces);
  content_->Write("<office:automatic-styles/><office:body><office:text>\n");
}

void OdtRenderer::Render(const sprintlayout::Paragraph& paragraph) {
  if (sprintlayout::HoldsOnlyPageBreaks(paragraph)) {
    breakBefore_ = true;  // the next paragraph begins the page; this one has no line
    return;
  }
  if (!paragraph.continuesPrevious) StartParagraph(paragraph);
  Output& out = *content_;
  for (const sprintlayout::Piece& piece : paragraph.pieces) {
    switch (piece.kind) {
      case sprintlayout::PieceKind::kText:
        SetSpan(piece.attributes);
        Text(piece.text);
        break;
      case sprintlayout::PieceKind::kTab:
        SetSpan(0);
        FlushSpaces();
        Open();
        out.Write("<text:tab/>");
        afterCharacter_ = false;
        break;
      case sprintlayout::PieceKind::kPageBreak:
        if (open_) {
          Close();
          continuing_ = true;
        }
        pendingSpaces_ = 0;  // blanks before a page break make no line
        breakBefore_ = true;
        break;
      case sprintlayout::PieceKind::kSoftHyphen:
      case sprintlayout::PieceKind::kHardSpace:
        SetSpan(piece.attributes);
        FlushSpaces();
        Open();
        out.Write(piece.kind == sprintlayout::PieceKind::kSoftHyphen ? "\xC2\xAD" : "\xC2\xA0");
        afterCharacter_ = true;
        break;
    }
  }
  if (paragraph.continuesNext) return;
  // A paragraph that ends just after a page break has begun the page for the next one.
  if (open_ || !continuing_ || pendingSpaces_ != 0) Close();
  continuing_ = false;
}

void OdtRenderer::StartParagraph(const sprintlayout::Paragraph& paragraph) {
  const sprintlayout::ParagraphLayout& layout = paragraph.layout;
  const bool holdsTab = HoldsTab(paragraph);
  ParagraphColumns columns(layout);
  // Paragraphs mostly follow one of the same layout, and a table's rows come to the properties of
  // the row before: theirs stand already.
  if (latestParagraph_.Same(paragraph, columns, holdsTab, true)) return;
  auto attributes = [&](std::string& out, int32_t lineStart) {
    out.clear();
    out += "<style:paragraph-properties fo:margin-left=\"";
    AppendPoints(out, int64_t{columns.leftStart} * sprintlayout::kTwipsPerColumn);
    out += "\" fo:margin-right=\"";
    AppendPoints(out, int64_t{sprintlayout::kPageWidthTwips / sprintlayout::kTwipsPerColumn - columns.margin} * sprintlayout::kTwipsPerColumn);
    out += "\" fo:text-indent=\"";
    AppendPoints(out, int64_t{lineStart - columns.leftStart} * sprintlayout::kTwipsPerColumn);
    out += "\" fo:text-align=\"";
    out += kAlignment[static_cast<int>(holdsTab ? sprintlayout::Alignment::kLeft : layout.alignment)];
    out += "\" fo:line-height=\"";
    AppendPoints(out, ShownLineHeight(layout));
    out += '"';
  };
  attributes(properties_, columns.lineStart);
  attributes(continuation_, columns.leftStart);

  // The stops close the properties; the page break, when there is one, goes before them.
  std::string& stops = scratch_;
  stops = "><style:tab-stops>";
  const WordTabs& tabs = latestParagraph_.tabs();
  for (size_t i = 0; i < tabs.count; ++i) {
    // Counted from the paragraph's indent; no line starts before it, so no tab reaches a stop there.
    const WordTab& stop = tabs.stops[i];
    if (stop.column <= columns.leftStart) continue;
    stops += "<style:tab-stop style:position=\"";
    AppendPoints(stops, int64_t{stop.column - columns.leftStart} * sprintlayout::kTwipsPerColumn);
    stops += '"';
    if (stop.kind == WordTabKind::kRight) stops += " style:type=\"right\"";
    if (stop.kind == WordTabKind::kDecimal || stop.kind == WordTabKind::kCharacter) {
      stops += " style:type=\"char\" style:char=\"";
      AppendXmlByte(stops, codePage_, stop.alignByte);
      stops += '"';
    }
    stops += "/>";
  }
  stops += "</style:tab-stops></style:paragraph-properties>";
  properties_ += stops;
  continuation_ += stops;
}

void OdtRenderer::Open() {
  if (open_) return;
  const std::string* key = continuing_ ? &continuation_ : &properties_;
  if (breakBefore_) {
    broken_ = *key;
    broken_.insert(broken_.find('>'), " fo:break-before=\"page\"");
    key = &broken_;
  }
  breakBefore_ = false;
  if (*key != lastStyle_) {
    lastStyle_ = *key;
    lastNumber_ = paragraphStyles_.Number(lastStyle_);
  }
  content_->Write("<text:p text:style-name=\"P");
  content_->Number(lastNumber_);
  content_->Write("\">");
  open_ = true;
  afterCharacter_ = false;
}

void OdtRenderer::Close() {
  SetSpan(0);
  FlushSpaces();
  Open();
  content_->Write("</text:p>\n");
  open_ = false;
}

void OdtRenderer::SetSpan(sprintlayout::AttributeSet want) {
  if (want == span_) return;
  FlushSpaces();  // they carry the attributes they came with
  Open();
  if (span_ != 0) content_->Write("</text:span>");
  span_ = want;
  if (want == 0) return;
  textStyleUsed_[want] = true;
  content_->Write("<text:span text:style-name=\"T");
  content_->Number(want);
  content_->Write("\">");
}

// ODF collapses runs of spaces, and drops those that begin a paragraph: every space but one
// that follows a character is a <text:s/>.
void OdtRenderer::Text(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == ' ') {
      ++pendingSpaces_;
      ++i;
      continue;
    }
    size_t end = bytes.find(' ', i);
    if (end == std::string_view::npos) end = bytes.size();
    FlushSpaces();
    Open();
    WriteXmlBytes(*content_, codePage_, bytes.substr(i, end - i));
    afterCharacter_ = true;
    i = end;
  }
}

void OdtRenderer::FlushSpaces() {
  if (pendingSpaces_ == 0) return;
  Open();
  size_t count = pendingSpaces_;
  pendingSpaces_ = 0;
  if (afterCharacter_) content_->Put(' '), --count;
  afterCharacter_ = false;
  if (count == 0) return;
  content_->Write("<text:s");
  if (count > 1) {
    content_->Write(" text:c=\"");
    content_->Number(count);
    content_->Put('"');
  }
  content_->Write("/>");
}

void OdtRenderer::End() {
  if (open_) Close();
  content_->Write("</office:text></office:body></office:document-content>\n");
  zip_.EndEntry();
  content_ = nullptr;
  WriteStyles();
  zip_.Finish();
}

void OdtRenderer::WriteStyles() {
  Output& out = zip_.BeginEntry("styles.xml");
  out.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles");
  out.Write(kNamespaces);
  out.Write(">");
  out.Write(kFontFaces);
  out.Write("\n<office:styles>\n"
            "<style:default-style style:family=\"paragraph\"><style:paragraph-properties fo:orphans=\"0\" fo:widows=\"0\"/>"
            "<style:text-properties style:font-name=\"Courier New\" fo:font-size=\"12pt\" fo:language=\"none\""
            " fo:country=\"none\" fo:hyphenate=\"false\"/></style:default-style>\n"
            "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\">"
            "<style:paragraph-properties fo:margin-top=\"0pt\" fo:margin-bottom=\"0pt\"/>"
            "<style:text-properties style:font-name=\"Courier New\" fo:font-size=\"12pt\"/></style:style>\n");
  for (size_t number = 1; number <= paragraphStyles_.size(); ++number) {
    out.Write("<style:style style:name=\"P");
    out.Number(number);
    out.Write("\" style:display-name=\"Layout ");
    out.Number(number);
    out.Write("\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">");
    out.Write(paragraphStyles_.properties(number));
    out.Write("</style:style>\n");
  }
  for (unsigned set = 1; set < (1u << sprintlayout::kAttributeCount); ++set) {
    if (!textStyleUsed_[set]) continue;
    const sprintlayout::AttributeSet attributes = StyledAttributes(static_cast<sprintlayout::AttributeSet>(set));
    out.Write("<style:style style:name=\"T");
    out.Number(set);
    out.Write("\" style:display-name=\"");
    WriteCharacterStyleName(out, static_cast<sprintlayout::AttributeSet>(set));
    out.Write("\" style:family=\"text\"><style:text-properties");
    for (int a = 0; a < sprintlayout::kAttributeCount; ++a)
      if (sprintlayout::Has(attributes, static_cast<sprintlayout::Attribute>(a))) out.Write(kTextProperties[a]);
    out.Write("/></style:style>\n");
  }
  out.Write("</office:styles>\n<office:automatic-styles><style:page-layout style:name=\"Page\">"
            "<style:page-layout-properties fo:page-width=\"8.5in\" fo:page-height=\"11in\""
            " style:print-orientation=\"portrait\" fo:margin-top=\"1in\" fo:margin-bottom=\"1in\""
            " fo:margin-left=\"1in\" fo:margin-right=\"1in\"/></style:page-layout></office:automatic-styles>\n"
            "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"Page\"/>"
            "</office:master-styles></office:document-styles>\n");
  zip_.EndEntry();
}

}  // namespace sprintrender
