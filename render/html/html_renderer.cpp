// html_renderer.cpp -- paragraphs as <p> elements on a ch grid, streamed between a fixed head and
// tail.
#include "render/html/html_renderer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "render/shared/byte_runs.h"
#include "render/shared/utf8.h"

namespace sprintrender {

namespace {

// The element each attribute is shown as, in Attribute order, and last the span that keeps a
// word whole, which goes on a bit of its own past the attributes' (kWhole).
struct AttributeElement {
  Output::Literal open;
  Output::Literal close;
};
constexpr int kElementCount = sprintlayout::kAttributeCount + 1;
constexpr sprintlayout::AttributeSet kWhole = 1u << sprintlayout::kAttributeCount;
static_assert(kElementCount <= 8, "the span's bit is in an AttributeSet");
constexpr AttributeElement kElements[kElementCount] = {
    {"<b>", "</b>"},
    {"<u>", "</u>"},
    {"<i>", "</i>"},
    {"<sup>", "</sup>"},
    {"<sub>", "</sub>"},
    {"<mark>", "</mark>"},
    {"<u class=\"double\">", "</u>"},
    {"<span class=\"whole\">", "</span>"},
};

constexpr int32_t kPageColumns = sprintlayout::kPageWidthTwips / sprintlayout::kTwipsPerColumn;

// One column is 1ch of the page's font; a raised or lowered run is set smaller, and its letter
// spacing makes up the difference, so it keeps the grid: a hair less than a third of its own ch,
// since the browser rounds each advance up to its layout unit and a column a little over 1ch
// would push a full line's last word onto the next. A paragraph's line height is --line, the
// document's; the screen opens it a little (--leading), print keeps it. Prose whose words stand
// one space apart wraps as HTML wraps (white-space: normal), so a line's last space is dropped
// and no underline or mark runs on into it; a paragraph whose spaces must all stand (a run of
// them, a leading one, a tab) keeps them (.spaces, pre-wrap); a word kept whole does not wrap.
// The page is a grid of the 65ch its paragraphs wrap in and a column that grows to hold a row's
// line past the page's width (a paragraph marked .over spans both), so that no line stands
// outside the page and the other paragraphs keep their margins. On a narrow window the padding
// gives way before the page scrolls sideways; a dark style follows the reader's colours.
constexpr const char* kHead =
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<meta name=\"color-scheme\" content=\"light dark\">\n"
    "<meta name=\"generator\" content=\"sprintcat\">\n"
    "<style>\n"
    ":root { --leading: 1.2; --pad: clamp(12px, 5vw, 1in); }\n"
    "html { background: #e8e8e8; }\n"
    "body { margin: 0; padding: clamp(0px, 3vw, 24px) 0; color: #000;\n"
    "  font: 12pt/12pt \"DejaVu Sans Mono\", \"Liberation Mono\", \"Courier New\", monospace; }\n"
    ".page { display: grid; grid-template-columns: 65ch auto; width: max-content; margin: 0 auto; padding: var(--pad);\n"
    "  background: #fff; box-shadow: 0 1px 4px #888; }\n"
    ".page > * { grid-column: 1; }\n"
    ".page > hr, .page > p:has(.over) { grid-column: 1 / -1; }\n"
    "p { margin: 0; text-align: left; line-height: calc(var(--line, 12pt) * var(--leading)); }\n"
    "p.spaces { white-space: pre-wrap; }\n"
    ".row { white-space: pre; }\n"
    ".whole { white-space: nowrap; }\n"
    "sup, sub { font-size: 75%; letter-spacing: calc(1ch / 3 - 0.02px); line-height: 0; }\n"
    "u.double { text-decoration-style: double; }\n"
    "hr.page-break { break-after: page; height: 0; margin: 24px calc(-1 * var(--pad)); border: 0; border-top: 1px dashed #999; }\n"
    "@page { margin: 1in; }\n"
    "@media screen and (prefers-color-scheme: dark) {\n"
    "  html { background: #202124; }\n"
    "  body { color: #e3e3e3; }\n"
    "  .page { background: #121212; box-shadow: 0 1px 4px #000; }\n"
    "  mark { background: #6b5a00; color: inherit; }\n"
    "  hr.page-break { border-top-color: #666; }\n"
    "}\n"
    "@media print {\n"
    "  :root { --leading: 1; }\n"
    "  html, body { background: none; padding: 0; }\n"
    "  .page { margin: 0; padding: 0; box-shadow: none; }\n"
    "  hr.page-break { margin: 0; border: 0; }\n"
    "}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<div class=\"page\">\n";

// Whether every space of the paragraph must stand as it is: a run of spaces, a space that begins
// it or a part after a page break, or a tab (its spaces). Judged by its first delivery; a later
// stretch of a paragraph judged otherwise writes a space after a space as a no-break space.
bool KeepsItsSpaces(const sprintlayout::Paragraph& paragraph) {
  bool afterSpace = true;  // the start counts as one: a space there is leading
  const sprintlayout::Piece* const end = paragraph.pieces.data() + paragraph.pieces.size();
  for (const sprintlayout::Piece* piece = paragraph.pieces.data(); piece != end; ++piece) {
    switch (piece->kind) {
      case sprintlayout::PieceKind::kTab: return true;
      case sprintlayout::PieceKind::kPageBreak: afterSpace = true; break;
      case sprintlayout::PieceKind::kText: {
        // Texts that follow one another where they are held (the same words in other
        // attributes) are looked at as one, the space before each being the byte before it.
        const char* const from = piece->text.data();
        const char* to = from + piece->text.size();
        for (; piece + 1 != end && piece[1].kind == sprintlayout::PieceKind::kText && piece[1].text.data() == to;
             ++piece)
          to += piece[1].text.size();
        const auto size = static_cast<size_t>(to - from);
        if (FirstSpaceAfterSpace(from, to, afterSpace) != size) return true;
        if (size != 0) afterSpace = to[-1] == ' ';
        break;
      }
      default: afterSpace = false; break;
    }
  }
  return false;
}

constexpr std::string_view kAlignment[] = {"", "left", "right", "center", "justify"};

// Whether a browser may break a word beside the character, before or after it, whatever its
// neighbours (as Chromium breaks lines): the hyphen and the question mark (after them), the
// dashes and the other breaking punctuation, the ideographs and the symbols that stand alone, and
// the scripts it breaks by dictionary. Where it is unsure it says yes: a word kept whole that
// would not have broken shows the same.
bool BreaksInWord(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kBreaking[] = {
      {'-', '-'},       {'?', '?'},       {0x00AD, 0x00AD},   {0x00B4, 0x00B4}, {0x02C8, 0x02C8}, {0x02CC, 0x02CC},
      {0x02DF, 0x02DF}, {0x058A, 0x058A}, {0x05BE, 0x05BE},   {0x05C6, 0x05C6}, {0x061B, 0x061F}, {0x06D4, 0x06D4},
      {0x0964, 0x0965}, {0x0E00, 0x0EFF}, {0x0F00, 0x0FFF},   {0x1000, 0x109F}, {0x1100, 0x11FF}, {0x1680, 0x1680},
      {0x1780, 0x17FF}, {0x2000, 0x2006}, {0x2008, 0x200B},   {0x2010, 0x2010}, {0x2012, 0x2014}, {0x2024, 0x2029},
      {0x203C, 0x203D}, {0x2046, 0x2049}, {0x2056, 0x2056},   {0x2058, 0x205B}, {0x205D, 0x205F}, {0x207E, 0x207E},
      {0x208E, 0x208E}, {0x22EF, 0x22EF}, {0x2309, 0x2309},   {0x230B, 0x230B}, {0x231A, 0x231B}, {0x2329, 0x232A},
      {0x23F0, 0x23F3}, {0x2600, 0x27FF}, {0x2E00, 0x10FFFF},
  };
  for (const Range& range : kBreaking)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

// The hyphen and the question mark let a browser break only after them: beside a space they
// break nothing a space does not.
bool BreaksOnlyAfter(char32_t c) { return c == '-' || c == '?'; }

}  // namespace

HtmlWordBreaks::HtmlWordBreaks(const CodePage& codePage) {
  const CodePage& page = codePage;
  breaks_ = ByteClass([&page](uint8_t byte) { return BreaksInWord(page.CodePoint(byte)); });
  breaksOnlyAfter_ = ByteClass([&page](uint8_t byte) { return BreaksOnlyAfter(page.CodePoint(byte)); });
  opensBracket_ = ByteClass([&page](uint8_t byte) {
    const char32_t c = page.CodePoint(byte);
    return c == '(' || c == '<' || c == '[' || c == '{';
  });
  punctuation_ = ByteClass([&page](uint8_t byte) {
    const char32_t c = page.CodePoint(byte);
    return c > ' ' && c < 0x7F && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z');
  });
  const ByteClass& breaks = breaks_;
  const ByteClass& opens = opensBracket_;
  quiet_ = ByteClass([&breaks, &opens](uint8_t byte) { return !breaks.Holds(byte) && !opens.Holds(byte); });
}

bool HtmlWordBreaks::BreaksAt(const char* text, size_t at, size_t size, bool goesOn) const {
  const auto byte = static_cast<uint8_t>(text[at]);
  if (byte == ' ') return false;  // words part at byte 32, as in the text form, whatever it is in the code page
  const bool after = at + 1 < size ? text[at + 1] != ' ' : goesOn, before = at > 0 && text[at - 1] != ' ';
  if (breaksOnlyAfter_.Holds(byte)) return after;
  if (breaks_.Holds(byte)) return after || before;
  return opensBracket_.Holds(byte) && at > 0 && punctuation_.Holds(static_cast<uint8_t>(text[at - 1]));
}

size_t HtmlWordBreaks::Next(const char* text, size_t from, size_t size, bool goesOn) const {
  for (size_t at = from; at < size; ++at) {
    at += RunLength(quiet_, text + at, text + size);
    if (at == size) break;
    if (BreaksAt(text, at, size, goesOn)) return at;
  }
  return size;
}

HtmlRenderer::HtmlRenderer(Output& out, const CodePage& codePage, std::string title)
    : out_(out), codePage_(codePage), title_(std::move(title)), wordBreaks_(codePage) {
  for (std::vector<Cell>* v : {&cell_, &placing_, &held_}) v->reserve(kMaxColumn + 2);
  // The bytes that are their own ASCII character in the page and need no entity.
  plain_ = ThemselvesIn(codePage_, kHtmlWordText);
  prose_ = ThemselvesIn(codePage_, kHtmlProseText);
  spaceIsItself_ = codePage_.CodePoint(' ') == U' ';
}

void HtmlRenderer::Begin() {
  out_.Write("<!DOCTYPE html>\n<html lang=\"und\">\n<head>\n<meta charset=\"utf-8\">\n<title>");
  std::string text;
  ForEachCodePoint(title_, [&](char32_t c) {
    text.clear();
    switch (c) {
      case '<': text = "&lt;"; break;
      case '>': text = "&gt;"; break;
      case '&': text = "&amp;"; break;
      default: AppendUtf8(text, IsControlCharacter(c) ? CodePage::kReplacement : c); break;
    }
    out_.Write(text);
  });
  out_.Write("</title>\n");
  out_.Write(kHead);
}

void HtmlRenderer::End() { out_.Write("</div>\n</body>\n</html>\n"); }

void HtmlRenderer::Render(const sprintlayout::Paragraph& paragraph) {
  size_t tabsLeft = static_cast<size_t>(
      std::count_if(paragraph.pieces.begin(), paragraph.pieces.end(),
                    [](const sprintlayout::Piece& p) { return p.kind == sprintlayout::PieceKind::kTab; }));
  if (!paragraph.continuesPrevious) {
    StartParagraph(paragraph, tabsLeft > 0);
    keepSpaces_ = KeepsItsSpaces(paragraph);
  }
  tabsAhead_ = tabsLeft > 0;
  const std::span<const sprintlayout::Piece> pieces = paragraph.pieces;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!partHasContent_) {
      // The blanks that begin the part are dropped, with their tabs, where a page break follows.
      const size_t dropped = sprintlayout::BlanksBeforePageBreak(pieces, i);
      for (const size_t end = i + dropped; i < end; ++i)
        if (pieces[i].kind == sprintlayout::PieceKind::kTab && --tabsLeft == 0) tabsAhead_ = false;
      if (pieces[i].kind != sprintlayout::PieceKind::kPageBreak) partHasContent_ = true;
    }
    const sprintlayout::Piece& piece = pieces[i];
    switch (piece.kind) {
      case sprintlayout::PieceKind::kText:
        if (!cellActive_ && row_ == Row::kNone && !tabsAhead_ && held_.empty()) {
          WriteProse(piece.text, piece.attributes);  // which finds the words to keep whole as it goes
          break;
        }
        PutTextPiece(paragraph, piece);
        break;
      case sprintlayout::PieceKind::kTab:
        wholeGoesOn_ = false;
        PlayTab(piece, paragraph.layout, tabsLeft);
        break;
      case sprintlayout::PieceKind::kPageBreak:
        wholeGoesOn_ = false;
        PageBreak();
        break;
      case sprintlayout::PieceKind::kSoftHyphen:
        wholeGoesOn_ = false;
        SoftHyphen(piece.attributes);
        break;
      case sprintlayout::PieceKind::kHardSpace: {
        // A hard space joins the words beside it: inside a word kept whole it is kept with it.
        const sprintlayout::AttributeSet whole = wholeGoesOn_ ? kWhole : 0;
        PutCell({sprintlayout::PieceKind::kHardSpace, ' ',
                 static_cast<sprintlayout::AttributeSet>(piece.attributes | whole)});
        break;
      }
    }
  }
  // A later stretch cannot tell what this one began with: its blanks stand.
  partHasContent_ = true;
  if (!paragraph.continuesNext) EndParagraph();
}

// A text piece outside prose, its words that a browser would break inside kept whole where the
// browser wraps the text (after a row's end): each part goes on as a piece of its own would.
void HtmlRenderer::PutTextPiece(const sprintlayout::Paragraph& paragraph, const sprintlayout::Piece& piece) {
  const char* const text = piece.text.data();
  const size_t size = piece.text.size();
  if (tabsAhead_ || cellActive_ || row_ == Row::kOpen || size == 0) {
    wholeGoesOn_ = wholeGoesOn_ && size == 0;
    return PutText(piece.text, piece.attributes, EndsWord(paragraph, &piece));
  }
  const bool endsWord = EndsWord(paragraph, &piece);
  const auto whole = static_cast<sprintlayout::AttributeSet>(piece.attributes | kWhole);
  auto wordEnd = [text, size](size_t from) {
    const void* space = std::memchr(text + from, ' ', size - from);
    return space != nullptr ? static_cast<size_t>(static_cast<const char*>(space) - text) : size;
  };
  size_t at = 0;
  if (wholeGoesOn_ && text[0] != ' ') {  // the rest of a word kept whole in the latest text
    at = wordEnd(0);
    PutTextPart(std::string_view(text, at), whole, at == size && endsWord);
  }
  wholeGoesOn_ = at == size;
  // Whether the word at the text's end goes on in the next piece.
  const sprintlayout::Piece* const next = &piece + 1;
  const bool goesOn = next != paragraph.pieces.data() + paragraph.pieces.size() &&
                      (next->kind == sprintlayout::PieceKind::kHardSpace ||
                       (next->kind == sprintlayout::PieceKind::kText && !next->text.empty() && next->text[0] != ' '));
  while (at < size) {
    const size_t breaking = wordBreaks_.Next(text, at, size, goesOn);
    if (breaking == size) {
      PutTextPart(std::string_view(text + at, size - at), piece.attributes, endsWord);
      break;
    }
    size_t start = breaking;
    while (start > at && text[start - 1] != ' ') --start;
    const size_t end = wordEnd(breaking);
    if (start > at) PutTextPart(std::string_view(text + at, start - at), piece.attributes, false);
    PutTextPart(std::string_view(text + start, end - start), whole, end == size && endsWord);
    wholeGoesOn_ = end == size;
    at = end;
  }
}

void HtmlRenderer::PutTextPart(std::string_view text, sprintlayout::AttributeSet attributes, bool endsWord) {
  if (!cellActive_ && row_ == Row::kNone && !tabsAhead_ && held_.empty())
    WriteProse(text, attributes);
  else
    PutText(text, attributes, endsWord);
}

void HtmlRenderer::PlayTab(const sprintlayout::Piece& piece, const sprintlayout::ParagraphLayout& layout,
                           size_t& tabsLeft) {
  Tab(sprintlayout::StopsOf(piece, layout));
  if (--tabsLeft == 0) {
    tabsAhead_ = false;
    if (row_ == Row::kOpen && !rowWrapsItself_) row_ = Row::kClosing, rowWord_ = false;
  }
}

void HtmlRenderer::StartParagraph(const sprintlayout::Paragraph& paragraph, bool hasTab) {
  const sprintlayout::ParagraphLayout& layout = paragraph.layout;
  const ParagraphColumns& columns = latestColumns_.Of(paragraph);
  margin_ = columns.margin, leftStart_ = columns.leftStart, firstStart_ = columns.lineStart;
  lineHeight_ = ShownLineHeight(layout);
  alignment_ = hasTab ? sprintlayout::Alignment::kLeft : layout.alignment;  // a table row keeps its columns
  hasLine_ = true, hadText_ = false;
  rowWrapsItself_ = runningOn_ = breakPending_ = false;
  lastTabEnd_ = 0, wordLength_ = 0;
  partHasContent_ = false;
}

// Writes the paragraph's <p> (again, after a page break inside it), with the layout as style;
// made again only when the layout differs from the latest <p>'s, as it seldom does.
void HtmlRenderer::OpenParagraph() {
  const int32_t start = hadText_ ? leftStart_ : firstStart_;
  column_ = lineStart_ = start;
  markedOver_ = false;
  const OpeningKey key{leftStart_, margin_, start, lineHeight_, alignment_, keepSpaces_};
  if (!openingHolds_ || key != openingKey_) MakeOpening(key);
  out_.Write(opening_);
  paragraphOpen_ = true;
  wroteContent_ = false;
  afterSpace_ = false;
}

void HtmlRenderer::MakeOpening(const OpeningKey& key) {
  openingKey_ = key, openingHolds_ = true;
  std::string& to = opening_;
  to = key.keepSpaces ? "<p class=\"spaces\"" : "<p";
  bool styled = false;
  auto property = [&](std::string_view name) {
    to += styled ? ";" : " style=\"";
    to += name;
    styled = true;
  };
  auto number = [&](int32_t value) {
    char digits[16];
    to.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  };
  if (key.leftStart != 0) property("margin-left:"), number(key.leftStart), to += "ch";
  if (key.margin != kPageColumns) property("margin-right:"), number(kPageColumns - key.margin), to += "ch";
  if (key.start != key.leftStart) property("text-indent:"), number(key.start - key.leftStart), to += "ch";
  if (key.alignment != sprintlayout::Alignment::kLeft)
    property("text-align:"), to += kAlignment[static_cast<int>(key.alignment)];
  if (key.lineHeight != sprintlayout::kTwipsPerLine) {
    property("--line:");
    number(key.lineHeight / 20);
    if (int32_t hundredths = key.lineHeight % 20 * 5) {
      to += '.';
      to += static_cast<char>('0' + hundredths / 10);
      if (hundredths % 10 != 0) to += static_cast<char>('0' + hundredths % 10);
    }
    to += "pt";
  }
  if (styled) to += '"';
  to += '>';
}

void HtmlRenderer::OpenRow() {
  SetAttributes(0);
  out_.Write("<span class=\"row\">");
  row_ = Row::kOpen;
}

void HtmlRenderer::CloseRow() {
  if (row_ == Row::kNone) return;
  SetAttributes(0);
  out_.Write("</span>");
  row_ = Row::kNone;
}

void HtmlRenderer::Collect(Cell cell) {
  cell_.push_back(cell);
  if (cell.kind == sprintlayout::PieceKind::kText && cell.byte == cellAlignChar_)
    FlushAlignedCell(true);
  else if (static_cast<int32_t>(cell_.size()) > cellStop_ - column_)
    FlushAlignedCell(false);  // no longer fits before the stop: it starts where the tab stood
}

void HtmlRenderer::Place(Cell cell) {
  bool space = cell.kind == sprintlayout::PieceKind::kText && cell.byte == ' ';
  if (row_ == Row::kClosing) {
    if (space && rowWord_ && !rowWrapsItself_) {
      FlushHeld();
      CloseRow();  // the line may break here, after the last tab's first word
    } else if (!space) {
      rowWord_ = true;
    }
  }
  if (row_ != Row::kNone && (breakPending_ || column_ >= margin_) && RowLineEnds(space)) {
    wordLength_ = 0;
    return;  // a space past the margin, which the line's end takes
  }
  if (!space && row_ != Row::kNone && column_ >= kPageColumns) MarkOverPage();
  wordLength_ = space ? 0 : wordLength_ + 1;
  BeforeWrite();
  ++column_;
  if (row_ != Row::kNone) {
    // Spaces and the word after them wait until the word is seen to end before the margin.
    if (space && heldWord_) FlushHeld();
    held_.push_back(cell);
    heldWord_ = heldWord_ || !space;
    return;
  }
  if (!held_.empty()) FlushHeld();
  Emit(cell);
}

// A character of a row at or past the margin, or after a space there, as the text form places it:
// a space past the margin ends the line, and is dropped (true); the next character starts the
// next line; a character that passes the margin moves its word to the next line from the space
// before it, or runs on past the margin where a tab or the line's start stands before the word.
// From here the row breaks its own lines to its end.
bool HtmlRenderer::RowLineEnds(bool space) {
  rowWrapsItself_ = true;
  if (row_ == Row::kClosing) row_ = Row::kOpen;  // the row holds its words, to move them
  if (space) {
    if (column_ < margin_) return false;
    breakPending_ = true;
    return true;
  }
  if (breakPending_) {
    FlushHeld();
    BreakRowLine();
  } else if (!runningOn_) {
    // The spaces held before the word, where the latest of them stands after the latest tab.
    const auto word = static_cast<size_t>(wordLength_);
    const int32_t spaceColumn = column_ - wordLength_ - 1;
    if (held_.size() > word && spaceColumn > std::max(lineStart_, lastTabEnd_)) {
      held_.erase(held_.begin(), held_.end() - static_cast<std::ptrdiff_t>(word));
      heldWord_ = word != 0;
      BreakRowLine();
      column_ += wordLength_;
    } else {
      runningOn_ = true;
    }
  }
  return false;
}

// Ends the row's line: the next starts at the left indent.
void HtmlRenderer::BreakRowLine() {
  out_.Write("<br>");
  column_ = lineStart_ = leftStart_;
  lastTabEnd_ = 0;
  breakPending_ = runningOn_ = false;
}

// Marks the open <p> as holding a line past the page's width (once): the page widens to hold it.
void HtmlRenderer::MarkOverPage() {
  if (markedOver_) return;
  BeforeWrite();
  out_.Write("<span class=\"over\"></span>");
  markedOver_ = true;
}

// Text in a row or an aligned cell, as PutCell takes it character by character; a run that Collect
// or Place would take alike goes at once.
void HtmlRenderer::PutText(std::string_view text, sprintlayout::AttributeSet attributes, bool endsWord) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at != end) {
    const auto count = static_cast<size_t>(end - at);
    at += cellActive_ ? CollectRun(at, count, attributes) : PlaceRun(at, count, attributes, endsWord);
  }
}

// Whether the last word of a text piece ends with it: a tab, a page break or the paragraph's end
// follows, each of which writes the held characters before anything else.
bool HtmlRenderer::EndsWord(const sprintlayout::Paragraph& paragraph, const sprintlayout::Piece* text) {
  const sprintlayout::Piece* const next = text + 1;
  if (next == paragraph.pieces.data() + paragraph.pieces.size()) return !paragraph.continuesNext;
  return next->kind == sprintlayout::PieceKind::kTab || next->kind == sprintlayout::PieceKind::kPageBreak;
}

// Collect on each of the leading bytes up to the one that ends the cell: its alignment character,
// or the first that no longer fits before the stop. Returns the number taken. A cell that begins
// and ends in the text is not collected: its place is found, and then the text from its start is
// placed as it stands, which is what placing the cells collected and then the rest does.
size_t HtmlRenderer::CollectRun(const char* text, size_t count, sprintlayout::AttributeSet attributes) {
  const size_t collected = cell_.size();
  // The cell's width before the stop, and one more: the collect that finds it too wide.
  const auto room = static_cast<size_t>(cellStop_ - column_) + 1 - collected;
  size_t taken = std::min(count, room);
  const void* alignChar = cellAlignChar_ >= 0 && cellAlignChar_ <= 0xFF ? std::memchr(text, cellAlignChar_, taken)
                                                                        : nullptr;
  if (alignChar != nullptr) taken = static_cast<size_t>(static_cast<const char*>(alignChar) - text) + 1;
  const bool found = alignChar != nullptr;
  const bool ends = found || collected + taken > static_cast<size_t>(cellStop_ - column_);
  if (ends && collected == 0) {
    EndAlignedCell(found, static_cast<int32_t>(taken));
    return 0;
  }
  for (size_t i = 0; i < taken; ++i)
    cell_.push_back({sprintlayout::PieceKind::kText, static_cast<uint8_t>(text[i]), attributes});
  if (ends) FlushAlignedCell(found);
  return taken;
}

// The leading bytes Place would write as themselves, none a space, before the margin, at once; or
// the first byte through Place. Returns the number taken.
size_t HtmlRenderer::PlaceRun(const char* text, size_t count, sprintlayout::AttributeSet attributes, bool endsWord) {
  // The columns count from where the paragraph's <p> puts them: the first byte before it opens
  // goes alone.
  const size_t beforeMargin = paragraphOpen_ ? static_cast<size_t>(std::max(margin_ - column_, 0)) : 0;
  // Up to the margin, and one byte past it, which tells whether the run reaches it.
  const size_t looked = std::min(count, beforeMargin + 1);
  const char* const lookedEnd = text + looked;
  size_t run = codePage_.AsciiIsItself() ? RunLength(kHtmlWordText, text, lookedEnd)
                                         : RunLength(plain_, text, lookedEnd);
  // The run ends its word where a space follows it, or the text's end that ends a word.
  const bool endsItsWord = run <= beforeMargin && (run == count ? endsWord : text[run] == ' ');
  run = std::min(run, beforeMargin);
  if (run == 0) {
    Place({sprintlayout::PieceKind::kText, static_cast<uint8_t>(text[0]), attributes});
    return 1;
  }
  PlacePlain(run, attributes, endsItsWord, [text](size_t i) { return static_cast<uint8_t>(text[i]); });
  return run;
}

// What Place does to each of count characters written as their own bytes, none a space, all before
// the margin, in one attribute set: none closes or gives up a row, so the row and the paragraph
// open once, the first ends a row's closing word, and then they are held as one or written as one.
// endsWord: their word ends with them, before the margin, and what comes next writes the held
// characters before anything else; a row has nothing to wait for, then, and the word is written
// with what is held before it now, the bytes the flush would write.
template <typename ByteAt>
void HtmlRenderer::PlacePlain(size_t count, sprintlayout::AttributeSet attributes, bool endsWord, ByteAt byteAt) {
  if (row_ == Row::kClosing) rowWord_ = true;
  if (row_ != Row::kNone && column_ + static_cast<int32_t>(count) > kPageColumns) MarkOverPage();
  wordLength_ += static_cast<int32_t>(count);
  BeforeWrite();
  column_ += static_cast<int32_t>(count);
  if (row_ != Row::kNone && !endsWord) {
    for (size_t i = 0; i < count; ++i) held_.push_back({sprintlayout::PieceKind::kText, byteAt(i), attributes});
    heldWord_ = true;
    return;
  }
  if (!held_.empty()) FlushHeld();
  SetAttributes(attributes);
  afterSpace_ = false;
  char* const to = out_.Reserve(count);
  for (size_t i = 0; i < count; ++i) to[i] = static_cast<char>(byteAt(i));
  out_.Commit(count);
}

// How many cells from the first are text in its attributes that is written as its own bytes.
size_t HtmlRenderer::PlainCells(const Cell* cells, size_t count) const {
  size_t run = 0;
  while (run < count && cells[run].kind == sprintlayout::PieceKind::kText &&
         cells[run].attributes == cells[0].attributes && plain_.Holds(cells[run].byte))
    ++run;
  return run;
}

// Place on each cell, a run of plain characters in one attribute set at once as PlaceRun takes it.
void HtmlRenderer::PlaceCells(const Cell* cells, size_t count) {
  for (size_t at = 0; at < count;) {
    const Cell first = cells[at];
    size_t run = PlainCells(cells + at, count - at);
    if (!paragraphOpen_) run = 0;  // as in PlaceRun
    run = std::min(run, static_cast<size_t>(std::max(margin_ - column_, 0)));
    if (run == 0) {
      Place(first);
      ++at;
      continue;
    }
    PlacePlain(run, first.attributes, false, [cells, at](size_t i) { return cells[at + i].byte; });
    at += run;
  }
}

// Text outside a row and an aligned cell, as Place and Emit would write it cell by cell: no margin
// to watch and nothing held, so each run of plain characters, and of spaces that stand as they
// are, goes out in one write.
void HtmlRenderer::WriteProse(std::string_view text, sprintlayout::AttributeSet attributes) {
  if (text.empty()) return;
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool findsWhole = (attributes & kWhole) == 0;  // looks for the words to keep whole
  auto wordEnd = [end](const char* from) {
    const void* space = std::memchr(from, ' ', static_cast<size_t>(end - from));
    return space != nullptr ? static_cast<const char*>(space) : end;
  };
  if (findsWhole && wholeGoesOn_) {
    // The rest of a word kept whole in the latest text stands in its span, which is still open.
    wholeGoesOn_ = false;
    if (*at != ' ') {
      const char* const rest = wordEnd(at);
      PutText(std::string_view(at, static_cast<size_t>(rest - at)), attributes | kWhole, false);
      wholeGoesOn_ = rest == end;
      at = rest;
      if (at == end) return;
    }
  }
  BeforeWrite();
  // A space is itself where it follows no space, or where every space stands.
  const bool spacesStand = keepSpaces_ && spaceIsItself_;
  const bool asciiIsItself = codePage_.AsciiIsItself();
  while (at != end) {
    const char* const run = at;
    const char* wordStart = nullptr;  // after the run's latest space
    // The bytes written as themselves, and the spaces that are: a space after a space is not,
    // unless every space stands. Where ASCII is itself, printable ASCII but & < > and those a
    // word may break beside (kHtmlProseText).
    auto runOf = [&](const ByteClass& bytes) {
      return spacesStand ? RunLength(bytes, at, end) : SpacedRunLength(bytes, at, end, afterSpace_);
    };
    at += asciiIsItself ? runOf(kHtmlProseText) : runOf(prose_);
    // A word the browser would break inside: from its start in the run to its end, in a span
    // that keeps it whole, left open where the text ends inside it.
    const char* whole = nullptr;
    if (findsWhole && at != end &&
        wordBreaks_.BreaksAt(text.data(), static_cast<size_t>(at - text.data()), text.size(), true)) {
      whole = at;
      while (whole != run && whole[-1] != ' ') --whole;
      at = whole;
    }
    if (at != run) {
      for (const char* back = at; back != run; --back)
        if (back[-1] == ' ') {
          wordStart = back;
          break;
        }
      const auto length = static_cast<int32_t>(at - run);
      SetAttributes(attributes);  // here, not before a word kept whole, which opens its span first
      out_.Write(std::string_view(run, static_cast<size_t>(length)));
      afterSpace_ = at[-1] == ' ';
      wordLength_ = wordStart != nullptr ? static_cast<int32_t>(at - wordStart) : wordLength_ + length;
      column_ += length;
      if (at == end) break;
    }
    if (whole != nullptr) {
      const char* const wordEnds = wordEnd(whole);
      PutText(std::string_view(whole, static_cast<size_t>(wordEnds - whole)), attributes | kWhole, false);
      wholeGoesOn_ = wordEnds == end;
      at = wordEnds;
      continue;
    }
    const auto byte = static_cast<uint8_t>(*at++);
    const bool space = byte == ' ';
    wordLength_ = space ? 0 : wordLength_ + 1;
    ++column_;
    if (!space) afterSpace_ = false;
    SetAttributes(attributes);
    switch (codePage_.CodePoint(byte)) {
      case '<': out_.Write("&lt;"); break;
      case '>': out_.Write("&gt;"); break;
      case '&': out_.Write("&amp;"); break;
      case ' ': PutSpace(); break;
      default: out_.Write(codePage_.Utf8(byte)); break;
    }
  }
}

void HtmlRenderer::FlushHeld() {
  const size_t count = held_.size();
  for (size_t i = 0; i < count;) {
    const Cell first = held_[i];
    if (first.kind != sprintlayout::PieceKind::kText || !plain_.Holds(first.byte)) {
      Emit(first);
      ++i;
      continue;
    }
    // A character that is its own ASCII (no entity, no space), and those after it with its
    // attributes: Emit would open what the first needs, then write each byte alone.
    BeforeWrite();
    SetAttributes(first.attributes);
    afterSpace_ = false;
    const size_t run = i + PlainCells(held_.data() + i, count - i);
    for (size_t from = i; from < run;) {  // in pieces the buffer can hold at once
      const size_t part = std::min(run - from, Output::kReserveMax);
      char* const to = out_.Reserve(part);
      for (size_t k = 0; k < part; ++k) to[k] = static_cast<char>(held_[from + k].byte);
      out_.Commit(part);
      from += part;
    }
    i = run;
  }
  held_.clear();
  heldWord_ = false;
}

void HtmlRenderer::Emit(Cell cell) {
  BeforeWrite();
  SetAttributes(cell.attributes);
  if (cell.kind != sprintlayout::PieceKind::kText || cell.byte != ' ') afterSpace_ = false;
  if (cell.kind == sprintlayout::PieceKind::kHardSpace) {
    out_.Write("&nbsp;");
  } else {
    switch (codePage_.CodePoint(cell.byte)) {
      case '<': out_.Write("&lt;"); break;
      case '>': out_.Write("&gt;"); break;
      case '&': out_.Write("&amp;"); break;
      case ' ': PutSpace(); break;
      default: {
        char* const at = out_.Reserve(4);  // a fixed copy of the character's UTF-8 (PutUtf8)
        out_.Commit(static_cast<size_t>(codePage_.PutUtf8(at, cell.byte) - at));
        break;
      }
    }
  }
}

// A space; where single spaces collapse, one after a space is a no-break space, so that it stands.
void HtmlRenderer::PutSpace() {
  if (!keepSpaces_ && row_ == Row::kNone && afterSpace_)
    out_.Write("&nbsp;");
  else
    out_.Put(' ');
  afterSpace_ = true;
}

void HtmlRenderer::Spaces(int32_t count) {
  FlushHeld();
  BeforeWrite();
  SetAttributes(0);
  if (count > 0 && (keepSpaces_ || row_ != Row::kNone)) {
    // Where every space stands, PutSpace writes each as itself: the run at once.
    constexpr std::string_view kSpaces = "                                ";
    for (int32_t left = count; left > 0; left -= static_cast<int32_t>(kSpaces.size()))
      out_.Write(kSpaces.substr(0, static_cast<size_t>(std::min<int32_t>(left, kSpaces.size()))));
    afterSpace_ = true;
  } else {
    for (int32_t i = 0; i < count; ++i) PutSpace();
  }
  column_ += count;
}

void HtmlRenderer::Tab(const sprintlayout::TabStops& stops) {
  if (cellActive_) FlushAlignedCell(false);
  FlushHeld();
  BeforeWrite();
  wordLength_ = 0;
  breakPending_ = false;  // a tab goes on from the column a space past the margin left
  TabTarget target = stopColumns_.Next(stops, column_);
  if (target.stop == nullptr) {
    Spaces(1);
  } else if (target.stop->aligned) {
    cellActive_ = true, cellStop_ = target.column, cellAlignChar_ = target.stop->alignChar;
    return;
  } else {
    Spaces(target.column - column_);
  }
  lastTabEnd_ = column_;
}

// Places the text collected after a tab to an aligned stop, as AlignedCellStart says.
void HtmlRenderer::FlushAlignedCell(bool foundAlignChar) {
  EndAlignedCell(foundAlignChar, static_cast<int32_t>(cell_.size()));
  placing_.swap(cell_);  // Place may not start another cell, but keep the two apart all the same
  PlaceCells(placing_.data(), placing_.size());
  placing_.clear();
}

// Ends the aligned cell of width characters (with its alignment character, that is its last): the
// spaces up to where it starts.
void HtmlRenderer::EndAlignedCell(bool foundAlignChar, int32_t width) {
  cellActive_ = false;
  const int32_t start = AlignedCellStart(column_, cellStop_, foundAlignChar ? width - 1 : -1, width);
  if (start > column_) Spaces(start - column_);
  lastTabEnd_ = column_;
}

void HtmlRenderer::SoftHyphen(sprintlayout::AttributeSet attributes) {
  if (cellActive_) return;  // inside an aligned cell the line does not break
  FlushHeld();
  if (row_ == Row::kClosing && rowWord_) CloseRow();
  BeforeWrite();
  SetAttributes(attributes);
  out_.Write("&shy;");
}

void HtmlRenderer::PageBreak() {
  if (cellActive_) FlushAlignedCell(false);
  FlushHeld();
  CloseRow();
  SetAttributes(0);
  if (paragraphOpen_) {
    out_.Write("</p>\n");
    paragraphOpen_ = false;
    hadText_ = true;
  }
  out_.Write("<hr class=\"page-break\">\n");
  hasLine_ = false;
  partHasContent_ = false;
  rowWrapsItself_ = runningOn_ = breakPending_ = false;
  lastTabEnd_ = 0;
}

void HtmlRenderer::EndParagraph() {
  if (cellActive_) FlushAlignedCell(false);
  FlushHeld();
  CloseRow();
  SetAttributes(0);
  if (hasLine_ && !paragraphOpen_) OpenParagraph();
  if (paragraphOpen_) {
    if (!wroteContent_) out_.Write("<br>");  // an empty paragraph is a blank line
    out_.Write("</p>\n");
    paragraphOpen_ = false;
  }
}

// Closes the open elements back to the outermost one want does not hold, then opens, in
// Attribute order, those of want not open. The span of a word kept whole opens outermost, all
// else closed first, so that the word's later attributes open and close inside it.
void HtmlRenderer::SetAttributes(sprintlayout::AttributeSet want) {
  if (want == openSet_) return;
  const bool wholeOpens = (want & kWhole) != 0 && (openSet_ & kWhole) == 0;
  openSet_ = want;
  int keep = 0;
  sprintlayout::AttributeSet kept = 0;
  if (!wholeOpens)
    while (keep < openCount_ && sprintlayout::Has(want, open_[keep])) kept |= sprintlayout::Bit(open_[keep++]);
  while (openCount_ > keep) out_.WriteLiteral(kElements[static_cast<int>(open_[--openCount_])].close);
  constexpr unsigned kAll = (1u << kElementCount) - 1;
  unsigned opening = want & ~kept & kAll;
  if (wholeOpens) {
    constexpr int kWholeElement = kElementCount - 1;
    out_.WriteLiteral(kElements[kWholeElement].open);
    open_[openCount_++] = static_cast<sprintlayout::Attribute>(kWholeElement);
    opening &= ~unsigned{kWhole};
  }
  for (; opening != 0; opening &= opening - 1) {
    const int a = std::countr_zero(opening);
    out_.WriteLiteral(kElements[a].open);
    open_[openCount_++] = static_cast<sprintlayout::Attribute>(a);
  }
}

}  // namespace sprintrender
