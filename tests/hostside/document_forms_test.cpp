// document_forms_test.cpp -- the ODT, DOCX, Markdown and JSON Lines renderers fed paragraphs
// directly: a paragraph in stretches is written as in one (Markdown's escapes too), the word
// processors' forms (RTF too) with their layouts numbered or not, a package's fixed parts, the ZIP
// writer's CRC and a stretch's counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/forms.h"
#include "render/shared/code_page.h"
#include "render/shared/output.h"
#include "render/word/zip_writer.h"

namespace sprintrender {
namespace {

constexpr sprintlayout::AttributeSet kBold = sprintlayout::Bit(sprintlayout::Attribute::kBold);

sprintlayout::ParagraphLayout DefaultLayout() {
  sprintlayout::ParagraphLayout layout;
  for (size_t i = 0; i < layout.tabs.size(); ++i) layout.tabs[i].position = static_cast<int32_t>(i + 1) * 720;
  return layout;
}

// One paragraph of pieces, delivered whole or cut into stretches after every piece.
std::string Render(Form form, const std::vector<sprintlayout::Piece>& pieces, bool inStretches) {
  static const CodePage codePage("CP437");
  StringOutput out;
  std::unique_ptr<sprintlayout::Renderer> r = MakeRenderer(form, out, codePage, {"t.spr", false, {}});
  sprintlayout::ParagraphLayout layout = DefaultLayout();
  r->Begin();
  std::span<const sprintlayout::Piece> all(pieces);
  if (!inStretches) {
    r->Render(sprintlayout::Paragraph{layout, all, false, false});
  } else {
    for (size_t i = 0; i < all.size(); ++i)
      r->Render(sprintlayout::Paragraph{layout, all.subspan(i, 1), i != 0, i + 1 != all.size()});
  }
  r->Counted({});
  r->End();
  return out.Take();
}

const std::vector<sprintlayout::Piece> kPieces = {
    {sprintlayout::PieceKind::kText, 0, "Plain  words, "},
    {sprintlayout::PieceKind::kText, kBold, "bold ones"},
    {sprintlayout::PieceKind::kTab, 0, {}},
    {sprintlayout::PieceKind::kText, kBold, "and on"},
    {sprintlayout::PieceKind::kHardSpace, kBold, {}},
    {sprintlayout::PieceKind::kText, 0, "<&> soft"},
    {sprintlayout::PieceKind::kSoftHyphen, 0, {}},
    {sprintlayout::PieceKind::kText, 0, "hyphen"},
};

TEST(DocumentForms, APackageParagraphInStretchesIsWrittenAsInOne) {
  // The word processors' paragraphs go on across deliveries: the same bytes either way.
  for (Form form : {Form::kOdt, Form::kDocx})
    EXPECT_EQ(Render(form, kPieces, true), Render(form, kPieces, false)) << InfoOf(form).name;
}

TEST(DocumentForms, JsonLinesStretchesShareTheirParagraphsIndex) {
  std::string lines = Render(Form::kJsonl, kPieces, true);
  size_t paragraphs = 0, continued = 0;
  for (size_t at = lines.find("\"type\":\"paragraph\",\"index\":0,"); at != std::string::npos;
       at = lines.find("\"type\":\"paragraph\",\"index\":0,", at + 1))
    ++paragraphs;
  for (size_t at = lines.find("\"continuesPrevious\":true"); at != std::string::npos;
       at = lines.find("\"continuesPrevious\":true", at + 1))
    ++continued;
  EXPECT_EQ(paragraphs, kPieces.size());
  EXPECT_EQ(continued, kPieces.size() - 1);
  EXPECT_NE(lines.find("\"paragraphs\":1,"), std::string::npos) << lines;
  std::string whole = Render(Form::kJsonl, kPieces, false);
  EXPECT_NE(whole.find("{\"type\":\"text\",\"text\":\"<&> soft\xC2\xADhyphen\",\"attributes\":[]}"), std::string::npos)
      << "a soft hyphen inside its run: " << whole;
}

TEST(DocumentForms, MarkdownStretchesMakeOneParagraph) {
  std::string whole = Render(Form::kMarkdown, kPieces, false);
  std::string stretches = Render(Form::kMarkdown, kPieces, true);
  // Bold off at the tab, which is a space here; on again before a hard space, which is not a
  // character a closing ** may follow.
  EXPECT_EQ(whole, "Plain  words, **bold ones** <strong>and on\xC2\xA0</strong>\\<\\&\\> soft\xC2\xADhyphen\n")
      << whole;
  EXPECT_EQ(std::count(stretches.begin(), stretches.end(), '\n'), 1) << stretches;
}

// What a reader's typographic rules would change is escaped by what came before it, so a line cut
// into pieces, or into stretches, byte by byte, is written as a whole one.
TEST(DocumentForms, MarkdownTypographyIsEscapedAlikeInPiecesAndStretches) {
  const std::string_view line = "Quotes 'a' \"b\", dashes -- and ---, dots ... and :smile: 10:30:45";
  std::vector<sprintlayout::Piece> whole = {{sprintlayout::PieceKind::kText, 0, line}}, bytewise;
  for (size_t i = 0; i < line.size(); ++i) bytewise.push_back({sprintlayout::PieceKind::kText, 0, line.substr(i, 1)});
  const std::string expected =
      "Quotes \\'a\\' \\\"b\\\", dashes -\\- and -\\-\\-, dots .\\.\\. and :smile\\: 10:30\\:45\n";
  EXPECT_EQ(Render(Form::kMarkdown, whole, false), expected);
  EXPECT_EQ(Render(Form::kMarkdown, bytewise, false), expected);
  EXPECT_EQ(Render(Form::kMarkdown, bytewise, true), expected);
}

// Markdown and JSON Lines take a run of plain bytes whole: a byte that must be escaped or decoded
// (mark-up, a quotation mark, a backslash, a control byte, one past ASCII) at every place of runs
// of 1 to 20 bytes, after words that open the line, is written as when each byte comes alone.
TEST(DocumentForms, RunsAreWrittenAsByteByByte) {
  for (const char byte : {'*', '\\', '`', '|', '"', '#', '.', '\'', '-', ':', '\x01', '\x7f', '\x82', ' '}) {
    for (size_t length = 1; length <= 20; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::string run = "Words first ";
        for (size_t i = 0; i < length; ++i) run += static_cast<char>('a' + i % 26);
        run[12 + at] = byte;
        std::vector<sprintlayout::Piece> whole = {{sprintlayout::PieceKind::kText, 0, run}}, bytewise;
        for (size_t i = 0; i < run.size(); ++i)
          bytewise.push_back({sprintlayout::PieceKind::kText, 0, std::string_view(run).substr(i, 1)});
        for (Form form : {Form::kMarkdown, Form::kJsonl}) {
          SCOPED_TRACE(std::string(InfoOf(form).name) + ", byte " + std::to_string(static_cast<uint8_t>(byte)) +
                       ", length " + std::to_string(length) + ", at " + std::to_string(at));
          ASSERT_EQ(Render(form, whole, false), Render(form, bytewise, false));
        }
      }
    }
  }
}

// Paragraphs of two layouts, A B A B, delivered with the numbers given (0: not numbered): the
// layouts differ in their indents, line height and stops; the first two paragraphs hold a tab,
// which reaches an aligned stop in B, and the last two none, so that their stops are the layout's.
std::string RenderNumbered(Form form, const std::array<uint32_t, 4>& numbers) {
  static const CodePage codePage("CP437");
  StringOutput out;
  std::unique_ptr<sprintlayout::Renderer> r = MakeRenderer(form, out, codePage, {"t.spr", false, {}});
  const sprintlayout::ParagraphLayout a = DefaultLayout();
  sprintlayout::ParagraphLayout b = a;
  b.leftIndent = 1440;
  b.lineHeight = 480;
  b.tabs[2] = {true, ',', 2160};
  const std::vector<sprintlayout::Piece> withTab = {{sprintlayout::PieceKind::kText, 0, "It"},
                                                    {sprintlayout::PieceKind::kTab, 0, {}},
                                                    {sprintlayout::PieceKind::kText, 0, "12,50"}};
  const std::vector<sprintlayout::Piece> plain = {{sprintlayout::PieceKind::kText, 0, "Words"}};
  r->Begin();
  for (size_t i = 0; i < numbers.size(); ++i)
    r->Render(sprintlayout::Paragraph{i % 2 == 0 ? a : b, i < 2 ? withTab : plain, false, false, numbers[i]});
  r->End();
  return out.Take();
}

TEST(DocumentForms, WordFormsTakeTheLayoutNumberForTheLayout) {
  // A number met again is the same layout, a new one another, and 0 tells nothing: the same bytes
  // every way.
  for (Form form : {Form::kRtf, Form::kOdt, Form::kDocx}) {
    SCOPED_TRACE(InfoOf(form).name);
    const std::string unnumbered = RenderNumbered(form, {0, 0, 0, 0});
    EXPECT_EQ(RenderNumbered(form, {1, 2, 1, 2}), unnumbered);
    EXPECT_EQ(RenderNumbered(form, {1, 2, 3, 4}), unnumbered);
    EXPECT_EQ(RenderNumbered(form, {1, 0, 1, 0}), unnumbered);
  }
}

TEST(DocumentForms, PackagesBeginWithTheirFirstEntry) {
  std::string odt = Render(Form::kOdt, kPieces, false);
  // ODF: the mimetype entry first, stored, its name and content at byte 30.
  EXPECT_EQ(odt.substr(0, 4), "PK\x03\x04");
  EXPECT_EQ(odt.substr(30, 47), "mimetypeapplication/vnd.oasis.opendocument.text");
  std::string docx = Render(Form::kDocx, kPieces, false);
  EXPECT_EQ(docx.substr(30, 19), "[Content_Types].xml");
  // Both end with the end of the central directory, no comment.
  for (const std::string& package : {odt, docx}) EXPECT_EQ(package.substr(package.size() - 22, 4), "PK\x05\x06");
}

TEST(ZipWriter, Crc32OfTheCheckString) {
  EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
  // Carried on over pieces.
  EXPECT_EQ(Crc32(Crc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
  EXPECT_EQ(Crc32(0, "", 0), 0u);
}

TEST(ZipWriter, AFailedOutputStaysFailed) {
  class Refusing final : public Output {
   protected:
    void Send(const char*, size_t) override { Fail(28); }  // ENOSPC
  } out;
  {
    ZipWriter zip(out);
    zip.AddStored("mimetype", "x");
    Output& entry = zip.BeginEntry("big.xml");
    for (int i = 0; i < 100000; ++i) entry.Write("some text to fill the buffers\n");
    zip.EndEntry();
    zip.Finish();
  }
  out.Flush();
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error(), 28);
}

}  // namespace
}  // namespace sprintrender
