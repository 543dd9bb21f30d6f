// markdown_renderer.cpp -- paragraphs as CommonMark blocks: prose on one line each, runs of table
// rows held to become a pipe table or a fenced block of the text form's lines.
#include "render/markdown/markdown_renderer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "render/forms.h"
#include "render/shared/byte_runs.h"
#include "render/shared/tab_grid.h"

namespace sprintrender {

namespace {

// What CommonMark reads as mark-up anywhere in a line is kMarkdownEscapedAnywhere (byte_runs.h,
// where the scan for the bytes it leaves as they are finds it); what it reads as mark-up at the
// start of a line: headings, list items, block quotes, setext underlines, definitions, fenced divs.
constexpr std::string_view kEscapedAtLineStart = "#+-=:";

constexpr ByteClass kAlwaysEscaped([](uint8_t c) {
  return kMarkdownEscapedAnywhere.find(static_cast<char>(c)) != std::string_view::npos;
});
constexpr ByteClass kTypographicByte([](uint8_t c) {
  return kMarkdownTypographic.find(static_cast<char>(c)) != std::string_view::npos;
});
constexpr ByteClass kAtLineStartEscaped([](uint8_t c) {
  return kEscapedAtLineStart.find(static_cast<char>(c)) != std::string_view::npos;
});
bool AlwaysEscaped(uint8_t c) { return kAlwaysEscaped.Holds(c); }
bool EscapedAtLineStart(uint8_t c) { return kAtLineStartEscaped.Holds(c); }

// For the list markers of letters and the typographic rules, which read characters, not bytes.
bool IsAsciiLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsRomanDigit(uint8_t c) {
  return std::string_view("ivxlcdmIVXLCDM").find(static_cast<char>(c)) != std::string_view::npos;
}
bool InEmojiName(uint8_t c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '+' || c == '-'; }

}  // namespace

// Whether c (an ASCII character, or 0) is one the typographic rules would change after what the
// line has shown them; and c seen. An emoji name is stopped at its closing colon, which is known
// from what came before, so that the rules need nothing of what follows.
inline bool MarkdownRenderer::Typography::Changes(uint8_t c) {
  bool changed = false;
  switch (c) {
    case '\'':
    case '"': changed = true; break;
    case '-':
    case '.': changed = previous == c; break;  // the second of two stops a dash or an ellipsis
    case ':': changed = nameOpen && previous != ':'; break;
    default: break;
  }
  nameOpen = c == ':' || (nameOpen && InEmojiName(c));
  previous = c;
  return changed;
}

// A run of bytes that need no escaping, seen whole (not an empty one).
inline void MarkdownRenderer::Typography::Saw(std::string_view run) {
  if (nameOpen)
    nameOpen = std::all_of(run.begin(), run.end(), [](char c) { return InEmojiName(static_cast<uint8_t>(c)); });
  previous = static_cast<uint8_t>(run.back());
}

namespace {

// Box drawing (U+2500-U+257F) and block elements (U+2580-U+259F): CP437's 0xB0-0xDF.
constexpr char32_t kFirstLineCharacter = 0x2500;
constexpr char32_t kLastLineCharacter = 0x259F;

// A paragraph of nothing but spaces and tabs (or of nothing).
bool HoldsOnlySpaces(const sprintlayout::Paragraph& paragraph) {
  return std::all_of(paragraph.pieces.begin(), paragraph.pieces.end(), [](const sprintlayout::Piece& p) {
    return p.kind == sprintlayout::PieceKind::kTab ||
           (p.kind == sprintlayout::PieceKind::kText && p.text.find_first_not_of(' ') == std::string_view::npos);
  });
}

constexpr std::string_view kEmptyParagraph = "&nbsp;\n";
constexpr char32_t kFirstNonAscii = 0x80;

bool IsAsciiPunctuation(uint8_t c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// How a character beside an emphasis delimiter counts, for the rules by which ** and * open and
// close; a character outside ASCII is "other", the cautious answer beside a delimiter.
enum class Side : uint8_t { kSpace, kPunctuation, kOther };
Side SideOf(uint8_t c) {
  return c == ' ' ? Side::kSpace : c < 0x80 && IsAsciiPunctuation(c) ? Side::kPunctuation : Side::kOther;
}

struct Tags {
  const char* open;
  const char* close;
};
// In Attribute order.
constexpr Tags kHtml[sprintlayout::kAttributeCount] = {
    {"<strong>", "</strong>"},
    {"<u>", "</u>"},
    {"<em>", "</em>"},
    {"<sup>", "</sup>"},
    {"<sub>", "</sub>"},
    {"<mark>", "</mark>"},
    {"<u class=\"double\">", "</u>"},
};
constexpr const char* kDelimiter[sprintlayout::kAttributeCount] = {"**",    nullptr, "*",    nullptr,
                                                                   nullptr, nullptr, nullptr};

}  // namespace

MarkdownRenderer::MarkdownRenderer(Output& out, const CodePage& codePage) : out_(out), codePage_(codePage) {
  for (size_t byte = 0; byte < lineCharacter_.size(); ++byte) {
    const char32_t c = codePage.CodePoint(static_cast<uint8_t>(byte));
    lineCharacter_[byte] = c >= kFirstLineCharacter && c <= kLastLineCharacter;
  }
}

void MarkdownRenderer::Render(const sprintlayout::Paragraph& paragraph) {
  bool hasPageBreak = std::any_of(paragraph.pieces.begin(), paragraph.pieces.end(), [](const sprintlayout::Piece& p) {
    return p.kind == sprintlayout::PieceKind::kPageBreak;
  });
  const bool whole = !paragraph.continuesPrevious && !paragraph.continuesNext && !hasPageBreak;
  const bool blank = whole && HoldsOnlySpaces(paragraph);
  if (whole && !blank && HoldsTab(paragraph)) {
    EndArt();
    size_t cells = 1 + static_cast<size_t>(std::count_if(
                           paragraph.pieces.begin(), paragraph.pieces.end(),
                           [](const sprintlayout::Piece& p) { return p.kind == sprintlayout::PieceKind::kTab; }));
    SetBlock(Block::kProse);  // rows are set left, as in the text form
    if (tableCells_ != 0) {
      if (cells == tableCells_) return TableRow(paragraph.pieces, false);
      EndTable();
    }
    Hold(held_, paragraph, cells);
    if (held_.size() >= kMaxHeldRows || heldBytes_ >= kMaxHeldBytes) Decide();
    return;
  }
  if (!paragraph.continuesPrevious) {
    Decide();
    EndTable();
  }
  if (blank && !art_.empty()) return HoldArt(paragraph, true);
  if (whole && !blank && IsLineArt(paragraph)) return HoldArt(paragraph, false);
  if (!paragraph.continuesPrevious) EndArt();
  if (blank) {
    ++pendingBlanks_;
    return;
  }
  Prose(paragraph);
}

void MarkdownRenderer::End() {
  Decide();
  EndArt();
  EndTable();
  pendingBlanks_ = 0;  // empty paragraphs at the end separate nothing
  SetBlock(Block::kNone);
}

// ---- table rows

void MarkdownRenderer::Hold(std::vector<HeldRow>& rows, const sprintlayout::Paragraph& paragraph, size_t cells) {
  HeldRow& row = rows.emplace_back(HeldRow{paragraph.layout, {}, {}, cells});
  for (const sprintlayout::Piece& piece : paragraph.pieces) {
    auto begin = static_cast<uint32_t>(row.text.size());
    row.text += piece.text;
    row.pieces.push_back({piece.kind, piece.attributes, begin, static_cast<uint32_t>(row.text.size())});
    heldBytes_ += piece.text.size() + sizeof(HeldPiece);
  }
}

std::vector<sprintlayout::Piece> MarkdownRenderer::Pieces(const HeldRow& row) const {
  std::vector<sprintlayout::Piece> pieces;
  pieces.reserve(row.pieces.size());
  for (const HeldPiece& p : row.pieces)
    pieces.push_back({p.kind, p.attributes, std::string_view(row.text).substr(p.begin, p.end - p.begin)});
  return pieces;
}

// The held run in stretches of rows with the same number of cells: a stretch of two rows or more
// is a pipe table; rows that stand alone among them, one after another, are a fenced block of
// their text form's lines, or prose when a single one stands there.
void MarkdownRenderer::Decide() {
  size_t from = 0;
  auto lone = [&](size_t begin, size_t end) {
    if (end - begin == 1) {
      std::vector<sprintlayout::Piece> pieces = Pieces(held_[begin]);
      Prose(sprintlayout::Paragraph{held_[begin].layout, pieces, false, false});
    } else if (end > begin) {
      FencedLines(std::span<const HeldRow>(held_).subspan(begin, end - begin));
    }
  };
  size_t loneFrom = 0;
  while (from < held_.size()) {
    size_t to = from + 1;
    while (to < held_.size() && held_[to].cells == held_[from].cells) ++to;
    if (to - from >= 2) {
      lone(loneFrom, from);
      EndTable();
      // A column whose stop is aligned in any row (figures, mostly) is right-aligned, as the
      // text form sets it.
      rightAligned_.assign(held_[from].cells, false);
      for (size_t i = from; i < to; ++i) {
        const HeldRow& row = held_[i];
        int32_t column = ParagraphColumns(row.layout).lineStart;
        size_t cell = 0;
        for (const HeldPiece& piece : row.pieces) {
          if (piece.kind == sprintlayout::PieceKind::kText) column += static_cast<int32_t>(piece.end - piece.begin);
          if (piece.kind == sprintlayout::PieceKind::kHardSpace) column += 1;
          if (piece.kind != sprintlayout::PieceKind::kTab) continue;
          TabTarget target = stopColumns_.Next(row.layout.tabs, column);
          if (target.stop != nullptr && target.stop->aligned) rightAligned_[cell + 1] = true;
          column = target.stop != nullptr ? target.column : column + 1;
          ++cell;
        }
      }
      for (size_t i = from; i < to; ++i) {
        std::vector<sprintlayout::Piece> pieces = Pieces(held_[i]);
        TableRow(pieces, i == from);
      }
      tableCells_ = held_[from].cells;
      loneFrom = to;
    }
    from = to;
  }
  if (loneFrom < held_.size()) {
    EndTable();
    lone(loneFrom, held_.size());
  }
  held_.clear();
  heldBytes_ = 0;
}

void MarkdownRenderer::EndTable() { tableCells_ = 0; }  // the next block's blank line ends it

void MarkdownRenderer::TableRow(std::span<const sprintlayout::Piece> pieces, bool header) {
  if (header) StartBlock();
  line_.clear();
  line_ += '|';
  size_t from = 0;
  for (size_t i = 0; i <= pieces.size(); ++i) {
    if (i < pieces.size() && pieces[i].kind != sprintlayout::PieceKind::kTab) continue;
    line_ += ' ';
    typography_ = {};  // the cells' bars part them
    Inline(pieces.subspan(from, i - from), false);
    while (line_.back() == ' ') line_.pop_back();  // a cell's spaces are trimmed in any case
    line_ += " |";
    from = i + 1;
  }
  line_ += '\n';
  if (header) {
    line_ += '|';
    for (size_t c = 0; c < rightAligned_.size(); ++c) line_ += rightAligned_[c] ? " ---: |" : " --- |";
    line_ += '\n';
  }
  out_.Write(line_);
}

void MarkdownRenderer::FencedLines(std::span<const HeldRow> rows) {
  StringOutput text;
  // The text form's lines, as the table of forms makes that form: plain, at the margins' width.
  const std::unique_ptr<sprintlayout::Renderer> lines = MakeRenderer(Form::kText, text, codePage_, RenderSettings{});
  lines->Begin();
  for (const HeldRow& row : rows) {
    std::vector<sprintlayout::Piece> pieces = Pieces(row);
    lines->Render(sprintlayout::Paragraph{row.layout, pieces, false, false});
  }
  lines->End();
  std::string body = text.Take();
  // A fence longer than any run of backticks in the lines, so that none closes it.
  size_t longest = 0, run = 0;
  for (char c : body) longest = std::max(longest, run = c == '`' ? run + 1 : 0);
  StartBlock();
  std::string fence(std::max<size_t>(3, longest + 1), '`');
  out_.Write(fence);
  out_.Write("text\n");
  out_.Write(body);
  out_.Write(fence);
  out_.Put('\n');
}

// ---- line art

// Line art begins and ends with a line character, spaces aside; a paragraph of prose that merely
// holds one does not. (Tabs never reach here: a paragraph that holds one is a row.)
bool MarkdownRenderer::IsLineArt(const sprintlayout::Paragraph& paragraph) const {
  auto edge = [&](auto begin, auto end, bool first) -> int {  // the byte at that edge; -1: none is a line character
    for (auto it = begin; it != end; ++it) {
      if (it->kind == sprintlayout::PieceKind::kHardSpace) continue;
      if (it->kind != sprintlayout::PieceKind::kText) return -1;
      const size_t at = first ? it->text.find_first_not_of(' ') : it->text.find_last_not_of(' ');
      if (at != std::string_view::npos) return static_cast<uint8_t>(it->text[at]);
    }
    return -1;
  };
  const int first = edge(paragraph.pieces.begin(), paragraph.pieces.end(), true);
  if (first < 0 || !lineCharacter_[static_cast<size_t>(first)]) return false;
  const int last = edge(paragraph.pieces.rbegin(), paragraph.pieces.rend(), false);
  return last >= 0 && lineCharacter_[static_cast<size_t>(last)];
}

void MarkdownRenderer::HoldArt(const sprintlayout::Paragraph& paragraph, bool blank) {
  Hold(art_, paragraph, 0);
  artBlanksAfter_ = blank ? artBlanksAfter_ + 1 : 0;
  if (art_.size() >= kMaxHeldRows || heldBytes_ >= kMaxHeldBytes) EndArt();
}

// The held art as one fenced block; the empty paragraphs after it are left to separate it from
// what follows.
void MarkdownRenderer::EndArt() {
  if (art_.empty()) return;
  FencedLines(std::span<const HeldRow>(art_).first(art_.size() - artBlanksAfter_));
  pendingBlanks_ += artBlanksAfter_;
  art_.clear();
  artBlanksAfter_ = 0;
  heldBytes_ = 0;
}

// ---- prose

void MarkdownRenderer::Prose(const sprintlayout::Paragraph& paragraph) {
  if (!paragraph.continuesPrevious) {
    proseWritten_ = false;
    sprintlayout::Alignment alignment = paragraph.layout.alignment;
    SetBlock(alignment == sprintlayout::Alignment::kCentre  ? Block::kCentred
             : alignment == sprintlayout::Alignment::kRight ? Block::kRight
                                                            : Block::kProse);
  }
  std::span<const sprintlayout::Piece> pieces = paragraph.pieces;
  size_t from = 0;
  for (size_t i = 0; i <= pieces.size(); ++i) {
    if (i < pieces.size() && pieces[i].kind != sprintlayout::PieceKind::kPageBreak) continue;
    line_.clear();
    Inline(pieces.subspan(from, i - from), !inParagraph_);
    if (!inParagraph_) {
      while (!line_.empty() && line_.back() == ' ') line_.pop_back();
      if (!line_.empty()) StartBlock(), inParagraph_ = true, proseWritten_ = true;
    }
    out_.Write(line_);
    bool ends = i < pieces.size() || !paragraph.continuesNext;
    if (ends && inParagraph_) out_.Put('\n'), inParagraph_ = false;
    if (i < pieces.size()) PageBreak(), proseWritten_ = true;
    from = i + 1;
  }
  if (!paragraph.continuesNext && !proseWritten_) ++pendingBlanks_;  // stretches that came to nothing
}

void MarkdownRenderer::PageBreak() {
  SetBlock(Block::kProse);
  StartBlock();
  out_.Write("---\n");
}

// A block after another follows a blank line, and the empty paragraphs that stood between them.
void MarkdownRenderer::StartBlock() {
  if (wroteBlock_) {
    out_.Put('\n');
    for (; pendingBlanks_ > 0; --pendingBlanks_) out_.Write(kEmptyParagraph), out_.Put('\n');
  }
  pendingBlanks_ = 0;
  wroteBlock_ = true;
}

// A centred or right-aligned run of paragraphs is an HTML block; the blank lines inside it let a
// reader see the Markdown within.
void MarkdownRenderer::SetBlock(Block block) {
  bool isDiv = block == Block::kCentred || block == Block::kRight;
  if (block == div_ || (!isDiv && div_ != Block::kCentred && div_ != Block::kRight)) {
    div_ = block;
    return;
  }
  if (div_ == Block::kCentred || div_ == Block::kRight) {
    StartBlock();
    out_.Write("</div>\n");
  }
  div_ = block;
  if (!isDiv) return;
  StartBlock();
  out_.Write(block == Block::kCentred ? "<div align=\"center\">\n" : "<div align=\"right\">\n");
}

// The pieces' text, escaped, with the attributes as mark-up properly nested: when the set
// changes, the attributes opened after the first one that goes off are closed and opened again.
// Bold and italic are delimiters where the characters on both sides of both ends let them open
// and close (a character, not a tag or another delimiter, and the flanking rules met strictly),
// else HTML tags. lineStart: the pieces begin a paragraph, whose leading spaces are dropped.
void MarkdownRenderer::Inline(std::span<const sprintlayout::Piece> pieces, bool lineStart) {
  std::vector<Token>& tokens = tokens_;
  std::string& escaped = escaped_;
  std::vector<size_t>& stack = stack_;  // indexes of the open tags, outermost first
  tokens.clear();
  escaped.clear();
  stack.clear();
  sprintlayout::AttributeSet on = 0;
  bool leading = lineStart;
  // How far a list marker could reach at the line's start: digits, one letter, or roman numerals.
  enum class Start : uint8_t { kFirst, kDigits, kLetter, kRomanDigits, kDone };
  Start start = lineStart ? Start::kFirst : Start::kDone;
  Typography& typography = typography_;
  if (lineStart) typography = {};

  auto setAttributes = [&](sprintlayout::AttributeSet want) {
    size_t keep = 0;
    while (keep < stack.size() && sprintlayout::Has(want, tokens[stack[keep]].attribute)) ++keep;
    while (stack.size() > keep) {
      size_t open = stack.back();
      stack.pop_back();
      tokens[open].partner = tokens.size();
      tokens.push_back({false, false, tokens[open].attribute, 0, 0, open});
      on &= static_cast<sprintlayout::AttributeSet>(~sprintlayout::Bit(tokens[open].attribute));
    }
    for (int a = 0; a < sprintlayout::kAttributeCount; ++a) {
      auto attribute = static_cast<sprintlayout::Attribute>(a);
      if (!sprintlayout::Has(want, attribute) || sprintlayout::Has(on, attribute)) continue;
      stack.push_back(tokens.size());
      tokens.push_back({false, true, attribute, 0, 0, 0});
      on |= sprintlayout::Bit(attribute);
    }
  };
  const bool asciiIsItself = codePage_.AsciiIsItself();
  auto text = [&](std::string_view bytes, bool decode) {
    size_t begin = escaped.size();
    for (size_t i = 0; i < bytes.size();) {
      // Past a line's start and its leading spaces, a run of plain bytes is the same bytes.
      if (decode && asciiIsItself && !leading && start == Start::kDone) {
        const size_t run = RunLength(kMarkdownText, bytes.data() + i, bytes.data() + bytes.size());
        escaped.append(bytes.data() + i, run);
        if (run != 0) typography.Saw(bytes.substr(i, run));  // ASCII, being itself
        if ((i += run) == bytes.size()) break;
        // The commonest stop in prose (a full stop, a hyphen, an apostrophe) is settled here: past
        // the line's start only the typographic rules read it.
        if (kTypographicByte.Holds(static_cast<uint8_t>(bytes[i]))) {
          if (typography.Changes(static_cast<uint8_t>(bytes[i]))) escaped += '\\';
          escaped += bytes[i++];
          continue;
        }
      }
      const char ch = bytes[i++];
      auto c = static_cast<uint8_t>(ch);
      if (leading && c == ' ') continue;
      leading = false;
      // The character the byte stands for where it is ASCII (0 where not), which the letter
      // markers and the typographic rules read.
      const char32_t point = decode ? codePage_.CodePoint(c) : c;
      const uint8_t ascii = point < kFirstNonAscii ? static_cast<uint8_t>(point) : 0;
      const bool afterLetters = start == Start::kLetter || start == Start::kRomanDigits;
      const bool typographic = typography.Changes(ascii);  // seen whether or not escaped for another reason
      bool escape = typographic || AlwaysEscaped(c) ||
                    (start == Start::kFirst && (EscapedAtLineStart(c) || ascii == '(')) ||
                    (start == Start::kDigits && (c == '.' || c == ')')) ||
                    (afterLetters && (ascii == '.' || ascii == ')'));
      const bool digit = c >= '0' && c <= '9';
      switch (start) {
        case Start::kFirst:
          start = digit                  ? Start::kDigits
                  : IsRomanDigit(ascii)  ? Start::kRomanDigits
                  : IsAsciiLetter(ascii) ? Start::kLetter
                                         : Start::kDone;
          break;
        case Start::kDigits: start = digit ? Start::kDigits : Start::kDone; break;
        case Start::kRomanDigits: start = IsRomanDigit(ascii) ? Start::kRomanDigits : Start::kDone; break;
        case Start::kLetter:
        case Start::kDone: start = Start::kDone; break;
      }
      if (escape) escaped += '\\';
      if (decode)
        escaped += codePage_.Utf8(c);
      else
        escaped += ch;
    }
    if (escaped.size() == begin) return;
    if (!tokens.empty() && tokens.back().text) {
      tokens.back().end = escaped.size();
      return;
    }
    tokens.push_back({true, false, sprintlayout::Attribute::kBold, begin, escaped.size(), 0});
  };

  for (const sprintlayout::Piece& piece : pieces) {
    if (piece.kind == sprintlayout::PieceKind::kText && piece.text.find_first_not_of(' ') == std::string_view::npos &&
        leading)
      continue;                                   // leading spaces open nothing
    if (piece.attributes != on) typography = {};  // mark-up between parts them: nothing forms across it
    setAttributes(piece.attributes);
    switch (piece.kind) {
      case sprintlayout::PieceKind::kText: text(piece.text, true); break;
      case sprintlayout::PieceKind::kTab: text(" ", false); break;
      case sprintlayout::PieceKind::kSoftHyphen: text("\xC2\xAD", false); break;
      case sprintlayout::PieceKind::kHardSpace: text("\xC2\xA0", false); break;
      case sprintlayout::PieceKind::kPageBreak: break;
    }
  }
  setAttributes(0);

  // Which tags can be delimiters: both ends must have characters on both sides, and open or
  // close by the flanking rules without being able to do the other.
  std::vector<bool>& delimiter = delimiter_;
  delimiter.assign(tokens.size(), false);
  auto charBefore = [&](size_t i, bool& ok) -> uint8_t {
    if (i == 0) return ' ';  // the start of the line counts as a space
    ok = ok && tokens[i - 1].text;
    return ok ? static_cast<uint8_t>(escaped[tokens[i - 1].end - 1]) : 0;
  };
  auto charAfter = [&](size_t i, bool& ok) -> uint8_t {
    if (i + 1 == tokens.size()) return ' ';  // so does its end
    ok = ok && tokens[i + 1].text;
    return ok ? static_cast<uint8_t>(escaped[tokens[i + 1].begin]) : 0;
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.text || !t.open || kDelimiter[static_cast<int>(t.attribute)] == nullptr) continue;
    size_t j = t.partner;
    bool ok = j > i + 1;
    uint8_t before = charBefore(i, ok), first = ok ? charAfter(i, ok) : 0;
    uint8_t last = ok ? charBefore(j, ok) : 0, after = ok ? charAfter(j, ok) : 0;
    if (!ok || first >= 0x80 || last >= 0x80 || first == ' ' || last == ' ') continue;
    Side b = SideOf(before), f = SideOf(first), l = SideOf(last), a = SideOf(after);
    bool opens = b == Side::kSpace || (b == Side::kPunctuation && f == Side::kOther);
    bool closes = a == Side::kSpace || (a == Side::kPunctuation && l == Side::kOther);
    delimiter[i] = delimiter[j] = opens && closes;
  }

  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    auto a = static_cast<int>(t.attribute);
    if (t.text)
      line_.append(escaped, t.begin, t.end - t.begin);
    else if (delimiter[i])
      line_ += kDelimiter[a];
    else
      line_ += t.open ? kHtml[a].open : kHtml[a].close;
  }
}

}  // namespace sprintrender
