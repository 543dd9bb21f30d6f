// text_renderer.cpp -- laying paragraphs out line by line on the column grid.
#include "text_renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "script_characters.h"
#include "tab_grid.h"

namespace sprintlayout {

namespace {

// SGR parameters of each attribute, in Attribute order (highlight as reverse video); superscript
// and subscript have none.
constexpr const char* kSgr[kAttributeCount] = {"1", "4", "3", nullptr, nullptr, "7", "21"};

}  // namespace

// The margin of a paragraph that never wraps: past any line a paragraph can make.
constexpr int32_t kUnwrappedMargin = INT32_MAX / 2;

TextRenderer::TextRenderer(Output& out, const CodePage& codePage, bool terminalAttributes, TextWidth width)
    : out_(out), codePage_(codePage), terminalAttributes_(terminalAttributes), width_(width) {
  for (std::vector<Cell>* v : {&line_, &cell_, &placing_, &carry_, &spread_}) v->reserve(2 * (kMaxColumn + 1));
  scratch_.reserve(4 * (kMaxColumn + 1));
  // A character that is ASCII and itself in the code page is its own byte; every blank cell is a
  // space; the rest (0) go the long way.
  quick_.fill(0);
  for (int byte = 0x20; byte < 0x7F; ++byte)
    if (codePage_.CodePoint(static_cast<uint8_t>(byte)) == static_cast<char32_t>(byte))
      quick_[QuickIndex(CellKind::kChar, static_cast<uint8_t>(byte))] = static_cast<char>(byte);
  for (CellKind blank : {CellKind::kSpace, CellKind::kFill, CellKind::kHardSpace})
    for (int byte = 0; byte < 256; ++byte) quick_[QuickIndex(blank, static_cast<uint8_t>(byte))] = ' ';
}

void TextRenderer::StartParagraph(const ParagraphLayout& layout) {
  ParagraphColumns columns(layout);
  margin_ = columns.margin;
  leftStart_ = columns.leftStart;
  lineStart_ = columns.lineStart;
  if (width_.width > 0 && margin_ > width_.width) {
    // Narrower than the document: the margin comes in to the width, and an indent that would
    // leave fewer than kMinLineWidth columns moves in with it.
    margin_ = std::max(width_.width, kMinLineWidth);
    leftStart_ = std::min(leftStart_, margin_ - kMinLineWidth);
    lineStart_ = std::min(lineStart_, margin_ - kMinLineWidth);
  }
  if (!width_.wrap) margin_ = kUnwrappedMargin;
  paragraphHasLine_ = true;
}

void TextRenderer::Render(const Paragraph& paragraph) {
  layout_ = &paragraph.layout;
  if (!paragraph.continuesPrevious) StartParagraph(paragraph.layout);
  for (const Piece& piece : paragraph.pieces) {
    switch (piece.kind) {
      case PieceKind::kText:
        for (size_t i = 0; i < piece.text.size();) {
          // The characters that land on the line as it stands go there at once, as PutCell
          // would put them: up to the margin, outside an aligned cell, no break pending.
          const int32_t column = Column();
          if (!cellActive_ && !breakPending_ && column < margin_ && column >= lineStart_) {
            const size_t fit = std::min(piece.text.size() - i, static_cast<size_t>(margin_ - column));
            FillCells(piece.text.data() + i, fit, piece.attributes);
            paragraphHasLine_ = true;
            i += fit;
            continue;
          }
          PutChar(static_cast<uint8_t>(piece.text[i++]), piece.attributes);
        }
        break;
      case PieceKind::kTab: Tab(StopsOf(piece, paragraph.layout)); break;
      case PieceKind::kPageBreak: PageBreak(); break;
      case PieceKind::kSoftHyphen:
        if (!cellActive_ && !line_.empty() && line_.back().kind == CellKind::kChar) line_.back().softHyphenAfter = true;
        break;
      case PieceKind::kHardSpace: PutCell({' ', piece.attributes, CellKind::kHardSpace, false}); break;
    }
  }
  if (paragraph.continuesNext) return;
  if (cellActive_) FlushAlignedCell(false);
  if (paragraphHasLine_) EmitLine(true);
}

void TextRenderer::End() {
  if (atPageTop_) out_.Put('\n');  // a page break last: end the file with a line end all the same
}

void TextRenderer::PutChar(uint8_t byte, AttributeSet attributes) {
  PutCell({byte, attributes, byte == ' ' ? CellKind::kSpace : CellKind::kChar, false});
}

void TextRenderer::PutCell(Cell cell) {
  paragraphHasLine_ = true;
  if (cellActive_) {
    cell_.push_back(cell);
    if ((cell.kind == CellKind::kChar || cell.kind == CellKind::kSpace) && cell.byte == cellAlignChar_)
      FlushAlignedCell(true);
    else if (static_cast<int32_t>(cell_.size()) > cellStop_ - Column())
      FlushAlignedCell(false);  // no longer fits before the stop: it starts where the tab stood
    return;
  }
  if (cell.kind == CellKind::kSpace) {
    if (Column() >= margin_) {
      breakPending_ = true;  // the line breaks here; spaces past the margin are not kept
      return;
    }
  } else {
    if (breakPending_) {
      breakPending_ = false;
      EmitLine(false);
    } else if (Column() >= margin_ && !runningOn_) {
      Wrap();
    }
  }
  while (Column() < lineStart_) line_.push_back({' ', 0, CellKind::kFill, false});
  lineHasScript_ = lineHasScript_ || (cell.attributes & kScriptAttributes) != 0;
  line_.push_back(cell);
}

// The bytes as cells at the end of the line, in bulk: the text that lands on the line as it stands.
void TextRenderer::FillCells(const char* text, size_t count, AttributeSet attributes) {
  const size_t at = line_.size();
  line_.resize(at + count);
  Cell* const cells = line_.data() + at;
  for (size_t j = 0; j < count; ++j) {
    const auto byte = static_cast<uint8_t>(text[j]);
    cells[j] = {byte, attributes, byte == ' ' ? CellKind::kSpace : CellKind::kChar, false};
  }
  lineHasScript_ = lineHasScript_ || (attributes & kScriptAttributes) != 0;
}

// The current line is full and a character is to follow: break at the latest space or soft
// hyphen after the text's start and the last tab, and carry what follows it to the next line.
void TextRenderer::Wrap() {
  size_t from = static_cast<size_t>(std::max(lineStart_, lastTabEnd_));
  size_t at = line_.size();  // the first cell carried over
  bool hyphen = false;
  for (size_t i = line_.size(); i-- > from;) {
    if (line_[i].kind == CellKind::kSpace && i > from) {
      at = i;
      break;
    }
    if (line_[i].softHyphenAfter && i + 1 < line_.size()) {
      at = i + 1, hyphen = true;
      break;
    }
  }
  if (at == line_.size()) {
    // One word longer than the line: it runs on past the margin, whole, to the next space, as a
    // reader and a search index want it (under a width asked for too, as a table's row does).
    runningOn_ = true;
    return;
  }

  // Carry the cells after the break (and after the spaces of the break) to the next line.
  size_t carryFrom = at;
  while (carryFrom < line_.size() && line_[carryFrom].kind == CellKind::kSpace) ++carryFrom;
  std::vector<Cell>& carry = carry_;
  carry.assign(line_.begin() + static_cast<std::ptrdiff_t>(carryFrom), line_.end());
  line_.resize(at);
  if (hyphen) line_.push_back({'-', line_.back().attributes, CellKind::kChar, false});
  const bool script = lineHasScript_;  // the carried cells may be raised or lowered
  EmitLine(false);
  while (Column() < lineStart_) line_.push_back({' ', 0, CellKind::kFill, false});
  line_.insert(line_.end(), carry.begin(), carry.end());
  lineHasScript_ = script;
  carry.clear();
}

void TextRenderer::Tab(const TabStops& stops) {
  paragraphHasLine_ = true;
  if (cellActive_) FlushAlignedCell(false);
  breakPending_ = false;
  while (Column() < lineStart_) line_.push_back({' ', 0, CellKind::kFill, false});
  const auto [stop, at] = stopColumns_.Next(stops, Column());
  lineHasTab_ = true;
  if (stop == nullptr) {
    line_.push_back({' ', 0, CellKind::kFill, false});
  } else if (stop->aligned) {
    cellActive_ = true, cellStop_ = at, cellAlignChar_ = stop->alignChar;
    return;
  } else {
    while (Column() < at) line_.push_back({' ', 0, CellKind::kFill, false});
  }
  lastTabEnd_ = Column();
}

// Places the text collected after a tab to an aligned stop: its alignment character on the stop,
// or, without one, the text ending at the stop; never left of where the tab stood.
void TextRenderer::FlushAlignedCell(bool foundAlignChar) {
  cellActive_ = false;
  int32_t width = static_cast<int32_t>(cell_.size());
  int32_t start = foundAlignChar ? cellStop_ - (width - 1) : cellStop_ - width;
  while (Column() < start) line_.push_back({' ', 0, CellKind::kFill, false});
  lastTabEnd_ = Column();
  placing_.swap(cell_);  // PutCell may start another cell while these are placed
  for (const Cell& c : placing_) PutCell(c);
  placing_.clear();
}

void TextRenderer::PageBreak() {
  if (cellActive_) FlushAlignedCell(false);
  // Blanks alone, spaces or a tab's fill, make no line before the break; the line before it is
  // the last of its part of the paragraph, so it is not justified.
  bool hasText = std::any_of(line_.begin(), line_.end(),
                             [](const Cell& c) { return c.kind != CellKind::kFill && c.kind != CellKind::kSpace; });
  if (hasText) EmitLine(true);
  ResetLine();
  out_.Put('\f');
  atPageTop_ = true;
  paragraphHasLine_ = false;
}

void TextRenderer::ResetLine() {
  line_.clear();
  lineHasScript_ = false;
  lineHasTab_ = false;
  lastTabEnd_ = 0;
  breakPending_ = false;
  runningOn_ = false;
}

void TextRenderer::EmitLine(bool lastOfParagraph) {
  size_t end = line_.size();
  while (end > 0 && (line_[end - 1].kind == CellKind::kSpace || line_[end - 1].kind == CellKind::kFill)) --end;

  if (wroteLine_ && !atPageTop_ && width_.wrap) {
    int blank = std::min(layout_->lineHeight / kTwipsPerLine - 1, kMaxBlankLines);
    for (int i = 0; i < blank; ++i) out_.Put('\n');
  }

  size_t from = static_cast<size_t>(std::min<int32_t>(lineStart_, static_cast<int32_t>(end)));
  int32_t width = static_cast<int32_t>(end) - static_cast<int32_t>(from);
  int32_t room = margin_ - lineStart_ - width;
  int32_t shift = 0;
  if (!lineHasTab_ && room > 0 && width > 0 && width_.wrap) {
    switch (layout_->alignment) {
      case Alignment::kRight: shift = room; break;
      case Alignment::kCentre: shift = room / 2; break;
      case Alignment::kJustify:
        if (!lastOfParagraph) {
          // Spread the room over the gaps between words, the first gaps taking one more.
          std::vector<Cell>& spread = spread_;
          spread.clear();
          size_t gaps = 0;
          for (size_t i = from + 1; i < end; ++i)
            if (line_[i].kind == CellKind::kSpace && line_[i - 1].kind != CellKind::kSpace) ++gaps;
          if (gaps > 0) {
            size_t each = static_cast<size_t>(room) / gaps, extra = static_cast<size_t>(room) % gaps, gap = 0;
            spread.assign(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(from));
            for (size_t i = from; i < end; ++i) {
              spread.push_back(line_[i]);
              if (i > from && line_[i].kind == CellKind::kSpace && line_[i - 1].kind != CellKind::kSpace) {
                size_t add = each + (gap++ < extra ? 1 : 0);
                spread.insert(spread.end(), add, line_[i]);
              }
            }
            line_.swap(spread);
            end = line_.size();
            spread.clear();
          }
        }
        break;
      case Alignment::kLeft: break;
    }
  }
  WriteCells(0, end, shift);
  out_.Put('\n');
  wroteLine_ = true;
  atPageTop_ = false;
  ResetLine();
  lineStart_ = leftStart_;
}

// Raised and lowered runs made only of characters that have a super- or subscript form take it.
void TextRenderer::MarkScriptRuns(size_t from, size_t to) {
  constexpr AttributeSet kRaised = Bit(Attribute::kSuperscript), kLowered = Bit(Attribute::kSubscript);
  auto script = [](const Cell& c) { return c.kind == CellKind::kChar ? c.attributes & (kRaised | kLowered) : 0; };
  for (size_t i = from; i < to;) {
    const AttributeSet kind = static_cast<AttributeSet>(script(line_[i]));
    if (kind != kRaised && kind != kLowered) {
      ++i;
      continue;
    }
    size_t end = i;
    bool mapped = true;
    for (; end < to && script(line_[end]) == kind; ++end)
      mapped = mapped && !ScriptCharacter(codePage_.CodePoint(line_[end].byte), true).empty();
    for (; mapped && i < end; ++i) line_[i].kind = kind == kRaised ? CellKind::kRaised : CellKind::kLowered;
    i = end;
  }
}

void TextRenderer::WriteCells(size_t from, size_t to, int32_t shift) {
  if (lineHasScript_) MarkScriptRuns(from, to);
  // Without attributes shown the line goes straight into the output buffer, 4 bytes of room a cell.
  const size_t room = static_cast<size_t>(shift) + 4 * (to - from);
  if (!terminalAttributes_ && room <= Output::kReserveMax) {
    char* const start = out_.Reserve(room);
    char* at = start;
    std::memset(at, ' ', static_cast<size_t>(shift));
    at += shift;
    // In locals: the byte stores below could be any object's, so members would be read again
    // after each one. One load of the quick table decides a cell: ASCII and blanks are one byte.
    const Cell* const cells = line_.data();
    const char* const quick = quick_.data();
    const CodePage& page = codePage_;
    for (size_t i = from; i < to; ++i) {
      const Cell c = cells[i];
      const char shown = quick[QuickIndex(c.kind, c.byte)];
      if (shown != 0) {
        *at++ = shown;
      } else if (c.kind == CellKind::kChar) {
        at = page.PutUtf8(at, c.byte);
      } else {
        const std::string_view form = ScriptCharacter(page.CodePoint(c.byte), c.kind == CellKind::kRaised);
        at = std::copy(form.begin(), form.end(), at);
      }
    }
    out_.Commit(static_cast<size_t>(at - start));
    return;
  }
  scratch_.clear();
  scratch_.append(static_cast<size_t>(shift), ' ');
  AttributeSet on = 0;
  for (size_t i = from; i < to; ++i) {
    const Cell& c = line_[i];
    AttributeSet want = c.kind == CellKind::kFill ? 0 : c.attributes;
    if (terminalAttributes_ && want != on) {
      scratch_ += "\x1b[0";
      for (int a = 0; a < kAttributeCount; ++a)
        if ((want >> a) & 1 && kSgr[a] != nullptr) scratch_ += ';', scratch_ += kSgr[a];
      scratch_ += 'm';
      on = want;
    }
    if (c.kind == CellKind::kChar)
      scratch_.append(codePage_.Utf8(c.byte));
    else if (c.kind == CellKind::kRaised || c.kind == CellKind::kLowered)
      scratch_.append(ScriptCharacter(codePage_.CodePoint(c.byte), c.kind == CellKind::kRaised));
    else
      scratch_ += ' ';
  }
  if (terminalAttributes_ && on != 0) scratch_ += "\x1b[0m";
  out_.Write(scratch_);
}

}  // namespace sprintlayout
