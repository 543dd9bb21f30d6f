// page_forms_test.cpp -- the HTML and RTF renderers fed paragraphs directly: long paragraphs in
// stretches, table rows on the text form's columns, every byte escaped, the title, page breaks
// and the RTF tab stops.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "render/html/html_renderer.h"
#include "render/shared/code_page.h"
#include "render/shared/output.h"
#include "render/text/text_renderer.h"
#include "render/word/rtf_renderer.h"

namespace sprintrender {
namespace {

constexpr sprintlayout::AttributeSet kBold = sprintlayout::Bit(sprintlayout::Attribute::kBold);
constexpr sprintlayout::AttributeSet kItalic = sprintlayout::Bit(sprintlayout::Attribute::kItalic);

// A paragraph written compactly: text pieces, and '\t' for a tab, '\f' for a page break, '~'
// for a hard space and '^' for a soft hyphen, each piece with its attributes.
struct Part {
  std::string text;
  sprintlayout::AttributeSet attributes = 0;
};

struct Built {
  std::vector<std::string> storage;
  std::vector<sprintlayout::Piece> pieces;
};

Built Build(const std::vector<Part>& parts) {
  Built b;
  b.storage.reserve(1000);
  for (const Part& s : parts) {
    std::string run;
    auto flush = [&] {
      if (run.empty()) return;
      b.storage.push_back(run);
      b.pieces.push_back({sprintlayout::PieceKind::kText, s.attributes, b.storage.back()});
      run.clear();
    };
    for (char c : s.text) {
      sprintlayout::PieceKind kind;
      switch (c) {
        case '\t': kind = sprintlayout::PieceKind::kTab; break;
        case '\f': kind = sprintlayout::PieceKind::kPageBreak; break;
        case '~': kind = sprintlayout::PieceKind::kHardSpace; break;
        case '^': kind = sprintlayout::PieceKind::kSoftHyphen; break;
        default: run += c; continue;
      }
      flush();
      b.pieces.push_back({kind, s.attributes, {}});
    }
    flush();
  }
  return b;
}

sprintlayout::ParagraphLayout DefaultLayout() {
  sprintlayout::ParagraphLayout layout;
  for (size_t i = 0; i < layout.tabs.size(); ++i) layout.tabs[i].position = static_cast<int32_t>(i + 1) * 720;
  return layout;
}

enum class Form { kHtml, kRtf, kText };

// The form's whole output for paragraphs, each delivered in the stretches cut at the given piece
// indexes.
std::unique_ptr<sprintlayout::Renderer> MakeRenderer(Form form, Output& out, const std::string& title) {
  static const CodePage codePage("CP437");
  if (form == Form::kHtml) return std::make_unique<HtmlRenderer>(out, codePage, title);
  if (form == Form::kRtf) return std::make_unique<RtfRenderer>(out, codePage, title);
  return std::make_unique<TextRenderer>(out, codePage, false);
}

std::string Render(Form form, const sprintlayout::ParagraphLayout& layout,
                   const std::vector<std::vector<Part>>& paragraphs, const std::vector<size_t>& cuts = {},
                   const std::string& title = "t.spr") {
  StringOutput out;
  std::unique_ptr<sprintlayout::Renderer> r = MakeRenderer(form, out, title);
  r->Begin();
  for (const auto& parts : paragraphs) {
    Built b = Build(parts);
    std::span<const sprintlayout::Piece> all(b.pieces);
    size_t from = 0;
    for (size_t cut : cuts) {
      if (cut <= from || cut >= all.size()) continue;
      r->Render(sprintlayout::Paragraph{layout, all.subspan(from, cut - from), from != 0, true});
      from = cut;
    }
    r->Render(sprintlayout::Paragraph{layout, all.subspan(from), from != 0, false});
  }
  r->End();
  return out.Take();
}

// The page's paragraphs as text: tags dropped, the entities the renderer writes read back.
std::string PageText(const std::string& html) {
  std::string body = html.substr(html.find("<div class=\"page\">\n") + 19);
  body = std::regex_replace(body, std::regex("<[^>]*>"), "");
  for (auto [entity, text] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", " "}, {"&shy;", ""}, {"&amp;", "&"}})
    body = std::regex_replace(body, std::regex(entity), text);
  return body;
}

TEST(PageForms, AParagraphInStretchesIsWrittenAsInOne) {
  std::vector<Part> parts = {{"Plain words, "},
                             {"bold ones", kBold},
                             {" and "},
                             {"both", kBold | kItalic},
                             {" with a hard~space, a soft^hyphen\fand a page break."}};
  size_t pieces = Build(parts).pieces.size();
  for (Form form : {Form::kHtml, Form::kRtf}) {
    std::string whole = Render(form, DefaultLayout(), {parts, {{"Next."}}});
    for (size_t cut = 1; cut < pieces; ++cut)
      EXPECT_EQ(Render(form, DefaultLayout(), {parts, {{"Next."}}}, {cut}), whole) << "cut before piece " << cut;
    EXPECT_EQ(Render(form, DefaultLayout(), {parts, {{"Next."}}}, {1, 3, 5, 7}), whole);
  }
}

// Rows whose tabs the HTML places itself: its text must be the text form's line, column for
// column, whatever stops, aligned characters and attributes the row has.
TEST(PageForms, HtmlRowsStandOnTheTextFormsColumns) {
  struct Case {
    const char* what;
    std::vector<Part> row;
    std::vector<std::pair<int, int32_t>> aligned;  // stop index, character
    int32_t leftIndent;
  };
  const std::vector<Case> cases = {
      {"plain stops", {{"Item\tEach\tBox"}}, {}, 0},
      {"a word past a stop", {{"Fountain pen\t12\t3"}}, {}, 0},
      {"decimal stops", {{"Books\t3,412.50\t3,690.00"}}, {{0, '.'}, {1, '.'}}, 720},
      {"no character in the cell", {{"Total\t120\tend"}}, {{0, '.'}}, 0},
      {"a cell too long for its room", {{"A\t123456789.5"}}, {{0, '.'}}, 0},
      {"attributes in and around cells", {{"Bold", kBold}, {"\t1", kBold}, {"2.5\tx", kItalic}}, {{0, '.'}}, 0},
      {"a hard space in a cell", {{"A\t1~000.5"}}, {{0, '.'}}, 0},
      {"text after the last tab", {{"Signed:\tM. Okafor, Librarian"}}, {}, 0},
      {"a tab beyond every stop", {{"x\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\ty"}}, {}, 0},
  };
  for (const Case& c : cases) {
    sprintlayout::ParagraphLayout layout = DefaultLayout();
    layout.leftIndent = c.leftIndent;
    for (auto [index, ch] : c.aligned)
      layout.tabs[static_cast<size_t>(index)] = {true, ch, layout.tabs[static_cast<size_t>(index)].position};
    std::string text = Render(Form::kText, layout, {c.row});
    std::string page = PageText(Render(Form::kHtml, layout, {c.row}));
    page = page.substr(0, page.find('\n'));
    // The page's <p> starts at the left indent; the text form writes it as spaces.
    EXPECT_EQ(std::string(static_cast<size_t>(c.leftIndent / sprintlayout::kTwipsPerColumn), ' ') + page + "\n", text)
        << c.what;
  }
}

// One paragraph of one text piece, as it stands.
std::string RenderText(Form form, const std::string& text) {
  StringOutput out;
  std::unique_ptr<sprintlayout::Renderer> r = MakeRenderer(form, out, "t.spr");
  sprintlayout::ParagraphLayout layout = DefaultLayout();
  sprintlayout::Piece piece{sprintlayout::PieceKind::kText, 0, text};
  r->Begin();
  r->Render(sprintlayout::Paragraph{layout, std::span<const sprintlayout::Piece>(&piece, 1), false, false});
  r->End();
  return out.Take();
}

// A paragraph whose text reaches the margin before its tab is prose: the row ends there, and the
// tab is counted from the line the text wraps onto.
TEST(PageForms, HtmlRowsPastTheMarginBreakWhereTheTextFormDoes) {
  std::string words;
  for (int i = 0; i < 14; ++i) words += "word ";  // 70 columns: past the margin at 65
  std::string html = Render(Form::kHtml, DefaultLayout(), {{{words + "last\tx"}}});
  // The row breaks its own line at the space before the word that passes the margin, and keeps
  // its columns: "word last" stands on the second line, columns 0 to 8, and the tab goes to 10.
  EXPECT_NE(html.find("<span class=\"row\">" + words.substr(0, 64) + "<br>word last x</span></p>"), std::string::npos)
      << html;
  // A first word that passes the margin runs on in its row, past the page's width, which the
  // paragraph's mark widens; rows that fit keep their words, written as they came.
  sprintlayout::ParagraphLayout indented = DefaultLayout();
  indented.firstIndent = 40 * sprintlayout::kTwipsPerColumn;
  std::string first =
      Render(Form::kHtml, indented, {{{"x"}}, {{"supercalifragilisticexpialidocious	x"}}, {{"Item 7	8 9"}}});
  EXPECT_NE(
      first.find("<span class=\"row\"><span class=\"over\"></span>supercalifragilisticexpialidocious x</span></p>"),
      std::string::npos)
      << first;
  EXPECT_NE(first.find("<span class=\"row\">Item 7    8</span> 9</p>"), std::string::npos) << first;
  // Stops every 13 columns, two past the margin: the words after them stay on the row's line (555 at
  // 65, Retired at 78), and the space past the margin ends the line, as in the text form.
  sprintlayout::ParagraphLayout stops = DefaultLayout();
  stops.tabs = {};
  for (size_t i = 0; i < 6; ++i)
    stops.tabs[i].position = static_cast<int32_t>(i + 1) * 13 * sprintlayout::kTwipsPerColumn;
  std::string row = Render(
      Form::kHtml, stops, {{{"Christopher\tApartment 22B, The Towers, Riverside Walk\t555\tRetired engineer\tLikes"}}});
  EXPECT_NE(
      row.find(
          "Riverside Walk           <span class=\"over\"></span>555          Retired<br>engineer     Likes</span>"),
      std::string::npos)
      << row;
}

// A code page where byte 32 is not the space but a character that may break a word (EBCDIC):
// words still part at byte 32, as in the text form, and a word kept whole ends there.
TEST(PageForms, HtmlWordsKeptWholeEndAtByte32InAnyCodePage) {
  const CodePage ebcdic("CP037");
  for (const std::string text : {"tion-     (x+1) super", "a\x60"
                                                          "b \x60 c"}) {  // 0x60: the hyphen in CP037
    StringOutput out;
    HtmlRenderer r(out, ebcdic, "t.spr");
    sprintlayout::Piece piece{sprintlayout::PieceKind::kText, 0, text};
    r.Begin();
    r.Render(sprintlayout::Paragraph{DefaultLayout(), std::span<const sprintlayout::Piece>(&piece, 1), false, false});
    r.End();
    const std::string html = out.Take();
    EXPECT_NE(html.find("</p>"), std::string::npos) << html;
  }
}

TEST(PageForms, EveryByteIsEscaped) {
  std::string all;
  for (int b = 32; b < 256; ++b) all += static_cast<char>(b);
  std::string html = RenderText(Form::kHtml, all);
  const size_t open = html.find('>', html.find("<p")) + 1;  // <p class="spaces">: it begins with a space
  // The bytes are one word with a hyphen in it, which stands whole in a span: the span aside.
  std::string body = std::regex_replace(html.substr(open, html.find("</p>") - open), std::regex("</?span[^>]*>"), "");
  EXPECT_NE(body.find("&lt;=&gt;?@"), std::string::npos);
  EXPECT_NE(body.find("%&amp;'"), std::string::npos);
  EXPECT_EQ(std::regex_replace(body, std::regex("&(lt|gt|amp);"), "").find_first_of("<>&"), std::string::npos);
  EXPECT_NE(body.find("\xC3\xA9"), std::string::npos);      // byte 130: é in code page 437
  EXPECT_NE(body.find("\xE2\x94\x80"), std::string::npos);  // byte 196: a box-drawing line
  for (char c : body) EXPECT_FALSE(static_cast<unsigned char>(c) < 32) << "a control character in the page";

  std::string rtf = RenderText(Form::kRtf, all);
  for (char c : rtf) ASSERT_LT(static_cast<unsigned char>(c), 128) << "RTF is 7-bit";
  EXPECT_NE(rtf.find("[\\\\]^_`"), std::string::npos);
  EXPECT_NE(rtf.find("z\\{|\\}~"), std::string::npos);
  EXPECT_NE(rtf.find("\\u233\\'e9"), std::string::npos);  // é, with its Windows-1252 byte
  EXPECT_NE(rtf.find("\\u9472?"), std::string::npos);     // the line, which Windows-1252 lacks
  EXPECT_NE(rtf.find("~\\u-3?\\u199"), std::string::npos) << "byte 127, a control: U+FFFD, written signed";
}

TEST(PageForms, TheTitleIsEscapedAndKeptToWellFormedUtf8) {
  std::string html = Render(Form::kHtml, DefaultLayout(), {}, {}, "a<b&c \xFF caf\xC3\xA9.spr");
  EXPECT_NE(html.find("<title>a&lt;b&amp;c \xEF\xBF\xBD caf\xC3\xA9.spr</title>"), std::string::npos);
  std::string rtf = Render(Form::kRtf, DefaultLayout(), {}, {}, "{caf\xC3\xA9}.spr");
  EXPECT_NE(rtf.find("{\\info{\\title \\{caf\\u233\\'e9\\}.spr}}"), std::string::npos);
}

TEST(PageForms, PageBreaks) {
  std::string rtf = Render(Form::kRtf, DefaultLayout(), {{{"One\fTwo"}}, {{"\f"}}, {{"Three"}}});
  // A page break inside a paragraph ends its part: the part after it begins the page, unindented.
  EXPECT_NE(rtf.find(" One\\par\n\\pard\\plain\\f0\\fs24\\pagebb\\li0\\ri0\\fi0\\ql"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find(" Two\\par"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.find("\\page "), std::string::npos) << "no \\page inside a paragraph";
  EXPECT_EQ(rtf.find("\\page \\par"), std::string::npos) << "a paragraph of a page break alone has no line";
  EXPECT_NE(rtf.find("\\pagebb\\li0"), std::string::npos);
  std::string html = Render(Form::kHtml, DefaultLayout(), {{{"One\fTwo"}}, {{"\f"}}, {{"Three"}}});
  EXPECT_NE(html.find("<p>One</p>\n<hr class=\"page-break\">\n<p>Two</p>\n<hr class=\"page-break\">\n<p>Three</p>"),
            std::string::npos);
  // RTF keeps paragraph properties until the next \pard: a paragraph with the previous one's
  // writes none, but the page break before one paragraph must not pass on to the next.
  rtf = Render(Form::kRtf, DefaultLayout(), {{{"One"}}, {{"Two"}}, {{"\f"}}, {{"Three"}}, {{"Four"}}});
  EXPECT_NE(rtf.find(" One\\par\nTwo\\par\n\\pard\\plain\\f0\\fs24\\pagebb\\li0"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find(" Three\\par\n\\pard\\plain\\f0\\fs24\\li0"), std::string::npos) << rtf;
  std::string empty = Render(Form::kHtml, DefaultLayout(), {{}});
  EXPECT_NE(empty.find("<p><br></p>"), std::string::npos) << "an empty paragraph is a blank line";
}

TEST(PageForms, RtfTabStops) {
  sprintlayout::ParagraphLayout layout = DefaultLayout();
  layout.tabs[0] = {true, ',', 720};              // column 5, aligned on a comma
  layout.tabs[1] = {true, '.', 1440};             // column 10, a decimal tab
  layout.tabs[2] = {false, 0, 1440};              // the same column again: never reached
  layout.tabs[3] = {false, 0, -144};              // before the left edge
  layout.tabs[4] = {false, 0, 1000 * 144 + 144};  // past the last column
  for (size_t i = 5; i < layout.tabs.size(); ++i) layout.tabs[i] = {false, 0, 2160};
  std::string rtf = Render(Form::kRtf, layout, {{{"A\t12,5\t3.25"}}});
  // "12,5" puts its comma on column 5: the run ends at column 7, where the right tab stands.
  EXPECT_NE(rtf.find("\\slmult0\\tqr\\tx1008\\tqdec\\tx1440\\tx2160 A\\tab 12,5\\tab 3.25\\par"), std::string::npos)
      << rtf;
  // Two such stops in a row: the second run is counted from where the first one ends.
  sprintlayout::ParagraphLayout commas = DefaultLayout();
  commas.tabs[0] = {true, ',', 720};
  commas.tabs[1] = {true, ',', 1440};
  std::string two = Render(Form::kRtf, commas, {{{"A\t1,5\t2,5"}}});
  EXPECT_NE(two.find("\\slmult0\\tqr\\tx1008\\tqr\\tx1728\\tx2160"), std::string::npos) << two;
  // The text before the character fills the room before the stop: it still falls on the stop.
  std::string fits = Render(Form::kRtf, commas, {{{"ABCD\t1,5"}}});
  EXPECT_NE(fits.find("\\slmult0\\tqr\\tx1008\\tqdec\\tx1440"), std::string::npos) << fits;
  EXPECT_EQ(Render(Form::kText, commas, {{{"ABCD\t1,5"}}}), "ABCD1,5\n");
  // Rows one after another, their stops where the row before's stood: each makes its own (a row
  // like the one before writes no properties).
  std::string rows = Render(Form::kRtf, commas, {{{"A\t1,5"}}, {{"A\t1,5"}}, {{"A\t1,55"}}, {{"A\t\t2,5"}}, {{"A"}}});
  EXPECT_NE(rows.find("\\tqr\\tx1008\\tqdec\\tx1440\\tx2160\\tx2880"), std::string::npos) << rows;
  EXPECT_NE(rows.find(" A\\tab 1,5\\par\nA\\tab 1,5\\par\n"), std::string::npos) << rows;
  EXPECT_NE(rows.find("\\tqr\\tx1152\\tqdec\\tx1440\\tx2160\\tx2880"), std::string::npos) << rows;
  EXPECT_NE(rows.find("\\tqr\\tx720\\tqr\\tx1728\\tx2160\\tx2880"), std::string::npos) << rows;
  EXPECT_NE(rows.find("\\tqdec\\tx720\\tqdec\\tx1440\\tx2160\\tx2880"), std::string::npos) << rows;
  // A stop on another character that no tab of the paragraph reaches stays a decimal tab.
  std::string unused = Render(Form::kRtf, layout, {{{"No tabs"}}});
  EXPECT_NE(unused.find("\\slmult0\\tqdec\\tx720\\tqdec\\tx1440\\tx2160 No tabs"), std::string::npos) << unused;
}

TEST(PageForms, LayoutAsStyle) {
  sprintlayout::ParagraphLayout layout = DefaultLayout();
  layout.alignment = sprintlayout::Alignment::kJustify;
  layout.leftIndent = 1440, layout.rightIndent = 720, layout.firstIndent = -720, layout.lineHeight = 250;
  std::string html = Render(Form::kHtml, layout, {{{"Words"}}});
  EXPECT_NE(
      html.find(
          "<p style=\"margin-left:10ch;margin-right:5ch;text-indent:-5ch;text-align:justify;--line:12.5pt\">Words</p>"),
      std::string::npos);
  std::string rtf = Render(Form::kRtf, layout, {{{"Words"}}});
  EXPECT_NE(rtf.find("\\li1440\\ri720\\fi-720\\qj\\sl-250\\slmult0"), std::string::npos);
  // A row keeps its columns: it is set left.
  EXPECT_NE(
      Render(Form::kHtml, layout, {{{"A\tB"}}})
          .find("<p class=\"spaces\" style=\"margin-left:10ch;margin-right:5ch;text-indent:-5ch;--line:12.5pt\">"),
      std::string::npos);
  // Line heights below one line are one line; an indent keeps ten columns before the margin.
  layout.lineHeight = 100, layout.leftIndent = 9000, layout.firstIndent = 0;
  EXPECT_NE(Render(Form::kRtf, layout, {{{"x"}}}).find("\\li7200\\ri720\\fi0\\qj\\sl-240\\slmult0"), std::string::npos);
}

}  // namespace
}  // namespace sprintrender
