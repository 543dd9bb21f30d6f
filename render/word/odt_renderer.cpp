// odt_renderer.cpp -- paragraphs as <text:p> in content.xml, streamed inside a ZIP package whose
// styles.xml, written last, holds the paragraph and text styles the body named.
#include "render/word/odt_renderer.h"

#include <charconv>
#include <memory>

#include "render/word/paragraph_style_book.h"
#include "render/word/word_tabs.h"
#include "render/word/xml_text.h"
#include "render/word/zip_writer.h"

namespace sprintrender {

namespace {

constexpr std::string_view kMimeType = "application/vnd.oasis.opendocument.text";

constexpr std::string_view kNamespaces = " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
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

void WriteTextProperties(Output& out, sprintlayout::AttributeSet styled) {
  for (int a = 0; a < sprintlayout::kAttributeCount; ++a)
    if (sprintlayout::Has(styled, static_cast<sprintlayout::Attribute>(a))) out.Write(kTextProperties[a]);
}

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

constexpr IndentXml kIndents = {"<style:paragraph-properties fo:margin-left=\"",
                                "\" fo:margin-right=\"",
                                "\" fo:text-indent=\"",
                                "\" fo:text-align=\"",
                                AppendPoints,
                                {"", "start", "end", "center", "justify"}};

// styles.xml: the defaults, the styles the body named, then the page.
constexpr std::string_view kStylesStart[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles", kNamespaces, ">", kFontFaces,
    "\n<office:styles>\n"
    "<style:default-style style:family=\"paragraph\"><style:paragraph-properties fo:orphans=\"0\" fo:widows=\"0\"/>"
    "<style:text-properties style:font-name=\"Courier New\" fo:font-size=\"12pt\" fo:language=\"none\""
    " fo:country=\"none\" fo:hyphenate=\"false\"/></style:default-style>\n"
    "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\">"
    "<style:paragraph-properties fo:margin-top=\"0pt\" fo:margin-bottom=\"0pt\"/>"
    "<style:text-properties style:font-name=\"Courier New\" fo:font-size=\"12pt\"/></style:style>\n"};
constexpr StylesXml kStyles = {
    "styles.xml",
    kStylesStart,
    {"<style:style style:name=\"P", "\" style:display-name=\"",
     "\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">", "</style:style>\n"},
    {"<style:style style:name=\"T", "\" style:display-name=\"", "\" style:family=\"text\"><style:text-properties",
     "/></style:style>\n"},
    WriteTextProperties,
    "</office:styles>\n<office:automatic-styles><style:page-layout style:name=\"Page\">"
    "<style:page-layout-properties fo:page-width=\"8.5in\" fo:page-height=\"11in\""
    " style:print-orientation=\"portrait\" fo:margin-top=\"1in\" fo:margin-bottom=\"1in\""
    " fo:margin-left=\"1in\" fo:margin-right=\"1in\"/></style:page-layout></office:automatic-styles>\n"
    "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"Page\"/>"
    "</office:master-styles></office:document-styles>\n"};

class OdtRenderer final : public sprintlayout::Renderer {
 public:
  OdtRenderer(Output& out, const CodePage& codePage, std::string title)
      : zip_(out), codePage_(codePage), title_(std::move(title)) {}

  void Begin() override {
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

  void Render(const sprintlayout::Paragraph& paragraph) override { paragraphs_.Render(paragraph, *this); }
  void End() override { paragraphs_.End(*this, zip_, kStyles); }

  // The calls paragraphs_ writes the body through (paragraph_style_book.h).
  void Properties(const WordParagraphProperties& paragraph, std::string& start, std::string& continuation) {
    auto attributes = [&](std::string& to, int32_t lineStart) {
      to.clear();
      AppendIndents(to, kIndents, paragraph, lineStart);
      to += "\" fo:line-height=\"";
      AppendPoints(to, paragraph.lineHeight);
      to += '"';
    };
    attributes(start, paragraph.lineStart);
    attributes(continuation, paragraph.leftStart);

    // The stops close the properties; the page break, when there is one, goes before them.
    stops_ = "><style:tab-stops>";
    const WordTabs& tabs = paragraph.tabs;
    for (size_t i = 0; i < tabs.count; ++i) {
      // Counted from the paragraph's indent; no line starts before it, so no tab reaches a stop there.
      const WordTab& stop = tabs.stops[i];
      if (stop.column <= paragraph.leftStart) continue;
      stops_ += "<style:tab-stop style:position=\"";
      AppendPoints(stops_, int64_t{stop.column - paragraph.leftStart} * sprintlayout::kTwipsPerColumn);
      stops_ += '"';
      if (stop.kind == WordTabKind::kRight) stops_ += " style:type=\"right\"";
      if (stop.kind == WordTabKind::kDecimal) stops_ += " style:type=\"char\" style:char=\".\"";
      stops_ += "/>";
    }
    stops_ += "</style:tab-stops></style:paragraph-properties>";
    start += stops_;
    continuation += stops_;
  }

  // ODF collapses runs of spaces, and drops those that begin a paragraph: every space but one
  // that follows a character is a <text:s/>.
  void Text(const sprintlayout::Piece& piece) {
    SetSpan(piece.attributes);
    const std::string_view bytes = piece.text;
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == ' ') {
        paragraphs_.HoldSpaces(1);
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

  void Tab() {
    SetSpan(0);
    FlushSpaces();
    Open();
    content_->Write("<text:tab/>");
    afterCharacter_ = false;
  }

  void SoftHyphen(sprintlayout::AttributeSet attributes) { Character(attributes, "\xC2\xAD"); }
  void HardSpace(sprintlayout::AttributeSet attributes) { Character(attributes, "\xC2\xA0"); }

  void Close() {
    SetSpan(0);
    FlushSpaces();
    Open();
    content_->Write("</text:p>\n");
    paragraphs_.Closed();
  }

  void EndBody() {
    content_->Write("</office:text></office:body></office:document-content>\n");
    content_ = nullptr;
  }

 private:
  // ODT's own: the paragraph's <text:p>, its spans, and the spaces ODF would collapse.
  void Open() {
    if (paragraphs_.open()) return;
    const ParagraphStyleBook::Opening opening = paragraphs_.Open();
    for (size_t page = 0; page < opening.emptyPages; ++page) {
      content_->Write("<text:p text:style-name=\"P");
      content_->Number(opening.style);
      content_->Write("\"/>\n");
    }
    content_->Write("<text:p text:style-name=\"P");
    content_->Number(opening.style);
    content_->Write("\">");
    afterCharacter_ = false;
  }

  void Character(sprintlayout::AttributeSet attributes, std::string_view utf8) {
    SetSpan(attributes);
    FlushSpaces();
    Open();
    content_->Write(utf8);
    afterCharacter_ = true;
  }

  void SetSpan(sprintlayout::AttributeSet want) {
    if (want == span_) return;
    FlushSpaces();  // they carry the attributes they came with
    Open();
    if (span_ != 0) content_->Write("</text:span>");
    span_ = want;
    if (want == 0) return;
    paragraphs_.UseCharacterStyle(want);
    content_->Write("<text:span text:style-name=\"T");
    content_->Number(want);
    content_->Write("\">");
  }

  void FlushSpaces() {
    size_t count = paragraphs_.TakeHeldSpaces();
    if (count == 0) return;
    Open();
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

  ZipWriter zip_;
  const CodePage& codePage_;
  std::string title_;
  Output* content_ = nullptr;  // content.xml, while it is written
  ParagraphStyleBook paragraphs_{" fo:break-before=\"page\""};
  // What of the paragraph is open inside its <text:p>, which paragraphs_ keeps.
  sprintlayout::AttributeSet span_ = 0;  // the attributes of the open <text:span>; 0: none is open
  bool afterCharacter_ = false;          // the latest thing written is a character that is not a space
  std::string stops_;                    // the tab stops' properties, while they are made
};

}  // namespace

std::unique_ptr<sprintlayout::Renderer> MakeOdtRenderer(Output& out, const CodePage& codePage, std::string title) {
  return std::make_unique<OdtRenderer>(out, codePage, std::move(title));
}

}  // namespace sprintrender
