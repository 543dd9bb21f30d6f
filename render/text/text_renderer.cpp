// text_renderer.cpp -- laying paragraphs out line by line on the column grid.
#include "render/text/text_renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render/shared/byte_runs.h"
#include "render/shared/tab_grid.h"
#include "render/text/script_characters.h"

namespace sprintrender {

namespace {

// SGR parameters of each attribute, in Attribute order (highlight as reverse video); superscript
// and subscript have none.
constexpr const char* kSgr[sprintlayout::kAttributeCount] = {"1", "4", "3", nullptr, nullptr, "7", "21"};

}  // namespace

// The margin of a paragraph that never wraps: past any line a paragraph can make.
constexpr int32_t kUnwrappedMargin = INT32_MAX / 2;
// Cells a line has room for from the start: any line up to the last column, and its carry.
constexpr size_t kLineRoom = 2 * (kMaxColumn + 1);

TextRenderer::TextRenderer(Output& out, const CodePage& codePage, bool terminalAttributes, TextWidth width)
    : out_(out), codePage_(codePage), terminalAttributes_(terminalAttributes), width_(width), line_(kLineRoom),
      cell_(kLineRoom), placing_(kLineRoom), carry_(kLineRoom), spread_(kLineRoom) {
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

void TextRenderer::StartParagraph(const sprintlayout::Paragraph& paragraph) {
  const ParagraphColumns& columns = latestColumns_.Of(paragraph);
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

void TextRenderer::Render(const sprintlayout::Paragraph& paragraph) {
  layout_ = &paragraph.layout;
  if (!paragraph.continuesPrevious) StartParagraph(paragraph);
  for (const sprintlayout::Piece& piece : paragraph.pieces) {
    switch (piece.kind) {
      case sprintlayout::PieceKind::kText: {
        const char* const text = piece.text.data();
        const size_t size = piece.text.size();
        for (size_t i = 0; i < size;) {
          if (cellActive_) {
            i += CollectAligned(text + i, size - i, piece.attributes);
            continue;
          }
          // The characters that land on the line as it stands go there at once, as PutCell
          // would put them: up to the margin, no break pending.
          const int32_t column = Column();
          if (!breakPending_ && column < margin_ && column >= lineStart_) {
            const size_t fit = std::min(size - i, static_cast<size_t>(margin_ - column));
            line_.AppendText(text + i, fit, piece.attributes);
            lineHasScript_ = lineHasScript_ || (piece.attributes & kScriptAttributes) != 0;
            paragraphHasLine_ = true;
            i += fit;
            continue;
          }
          const auto byte = static_cast<uint8_t>(text[i++]);
          PutCell(byte, piece.attributes, byte == ' ' ? CellKind::kSpace : CellKind::kChar);
        }
        break;
      }
      case sprintlayout::PieceKind::kTab: Tab(sprintlayout::StopsOf(piece, paragraph.layout)); break;
      case sprintlayout::PieceKind::kPageBreak: PageBreak(); break;
      case sprintlayout::PieceKind::kSoftHyphen:
        if (!cellActive_ && !line_.empty() && line_.kinds()[line_.size() - 1] == CellKind::kChar)
          line_.softHyphens()[line_.size() - 1] = true;
        break;
      case sprintlayout::PieceKind::kHardSpace: PutCell(' ', piece.attributes, CellKind::kHardSpace); break;
    }
  }
  if (paragraph.continuesNext) return;
  if (cellActive_) FlushAlignedCell(false);
  if (paragraphHasLine_) EmitLine(true);
}

void TextRenderer::End() {
  if (atPageTop_) out_.Put('\n');  // a page break last: end the file with a line end all the same
}

void TextRenderer::PutCell(uint8_t byte, sprintlayout::AttributeSet attributes, CellKind kind) {
  paragraphHasLine_ = true;
  if (cellActive_) {
    cell_.Append(byte, attributes, kind);
    cellHasScript_ = cellHasScript_ || (attributes & kScriptAttributes) != 0;
    if ((kind == CellKind::kChar || kind == CellKind::kSpace) && byte == cellAlignChar_)
      FlushAlignedCell(true);
    else if (static_cast<int32_t>(cell_.size()) > cellStop_ - Column())
      FlushAlignedCell(false);  // no longer fits before the stop: it starts where the tab stood
    return;
  }
  if (kind == CellKind::kSpace) {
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
  line_.FillTo(lineStart_);
  lineHasScript_ = lineHasScript_ || (attributes & kScriptAttributes) != 0;
  line_.Append(byte, attributes, kind);
}

// Text after a tab to an aligned stop, collected as PutCell collects it, a run at a time: up to
// the alignment character or the first byte that no longer fits before the stop, either of which
// ends the cell. Returns the bytes taken, at least one.
size_t TextRenderer::CollectAligned(const char* text, size_t count, sprintlayout::AttributeSet attributes) {
  paragraphHasLine_ = true;
  // The cell holds at most `limit` cells before the stop; the byte past that is taken, and ends it.
  const int64_t limit = static_cast<int64_t>(cellStop_) - Column();
  const int64_t spare = limit - static_cast<int64_t>(cell_.size());
  size_t take = std::min(count, spare < 0 ? size_t{1} : static_cast<size_t>(spare) + 1);
  const void* align = cellAlignChar_ >= 0 && cellAlignChar_ <= 0xFF ? std::memchr(text, cellAlignChar_, take) : nullptr;
  if (align != nullptr) take = static_cast<size_t>(static_cast<const char*>(align) - text) + 1;
  if (align != nullptr && cell_.empty() && PlaceAlignedRun(text, take, attributes)) return take;
  cell_.AppendText(text, take, attributes);
  cellHasScript_ = cellHasScript_ || (attributes & kScriptAttributes) != 0;
  if (align != nullptr)
    FlushAlignedCell(true);
  else if (static_cast<int64_t>(cell_.size()) > limit)
    FlushAlignedCell(false);  // no longer fits before the stop: it starts where the tab stood
  return take;
}

// A cell that is one run, its alignment character last, placed straight on the line when
// FlushAlignedCell(true) would append it whole (all before the margin, no break pending): the same
// fill, then the same cells, as a run's bytes make the cells they make in cell_. False, with
// nothing done, when it would not.
bool TextRenderer::PlaceAlignedRun(const char* text, size_t count, sprintlayout::AttributeSet attributes) {
  const auto width = static_cast<int32_t>(count);
  const int32_t start = AlignedCellStart(Column(), cellStop_, width - 1, width);
  if (breakPending_ || start < lineStart_ || start + width > margin_) return false;
  cellActive_ = false;
  line_.FillTo(start);
  lastTabEnd_ = start;
  line_.AppendText(text, count, attributes);
  lineHasScript_ = lineHasScript_ || (attributes & kScriptAttributes) != 0;
  return true;
}

// The current line is full and a character is to follow: break at the latest space or soft
// hyphen after the text's start and the last tab, and carry what follows it to the next line.
void TextRenderer::Wrap() {
  const size_t from = static_cast<size_t>(std::max(lineStart_, lastTabEnd_));
  const size_t size = line_.size();
  const CellKind* const kinds = line_.kinds();
  const bool* const softHyphens = line_.softHyphens();
  size_t at = size;  // the first cell carried over
  bool hyphen = false;
  for (size_t i = size; i-- > from;) {
    if (kinds[i] == CellKind::kSpace && i > from) {
      at = i;
      break;
    }
    if (softHyphens[i] && i + 1 < size) {
      at = i + 1, hyphen = true;
      break;
    }
  }
  if (at == size) {
    // One word longer than the line: it runs on past the margin, whole, to the next space, as a
    // reader and a search index want it (under a width asked for too, as a table's row does).
    runningOn_ = true;
    return;
  }

  // Carry the cells after the break (and after the spaces of the break) to the next line: the
  // next line is made in carry_, from where the lines after the first start (the line start
  // EmitLine sets), and becomes the line once this one is written.
  size_t carryFrom = at;
  while (carryFrom < size && kinds[carryFrom] == CellKind::kSpace) ++carryFrom;
  carry_.Clear();
  carry_.FillTo(leftStart_);
  carry_.AppendCells(line_, carryFrom, size);
  line_.Truncate(at);
  if (hyphen) line_.Append('-', line_.attributes()[at - 1], CellKind::kChar);
  const bool script = lineHasScript_;  // the carried cells may be raised or lowered
  EmitLine(false);
  line_.Swap(carry_);
  lineHasScript_ = script;
}

void TextRenderer::Tab(const sprintlayout::TabStops& stops) {
  paragraphHasLine_ = true;
  if (cellActive_) FlushAlignedCell(false);
  breakPending_ = false;
  line_.FillTo(lineStart_);
  const auto [stop, at] = stopColumns_.Next(stops, Column());
  lineHasTab_ = true;
  if (stop == nullptr) {
    line_.Append(' ', 0, CellKind::kFill);
  } else if (stop->aligned) {
    cellActive_ = true, cellStop_ = at, cellAlignChar_ = stop->alignChar;
    return;
  } else {
    line_.FillTo(at);
  }
  lastTabEnd_ = Column();
}

// Places the text collected after a tab to an aligned stop, as AlignedCellStart says; with its
// alignment character, that is its last.
void TextRenderer::FlushAlignedCell(bool foundAlignChar) {
  cellActive_ = false;
  const int32_t width = static_cast<int32_t>(cell_.size());
  line_.FillTo(AlignedCellStart(Column(), cellStop_, foundAlignChar ? width - 1 : -1, width));
  lastTabEnd_ = Column();
  const size_t count = cell_.size();
  const bool script = cellHasScript_;
  cellHasScript_ = false;
  if (count != 0 && !breakPending_ && Column() >= lineStart_ && Column() + width <= margin_) {
    // All before the margin with no break pending: PutCell would only append each, so they go
    // at once.
    line_.AppendCells(cell_, 0, count);
    cell_.Clear();
    lineHasScript_ = lineHasScript_ || script;
    paragraphHasLine_ = true;
  } else {
    placing_.Swap(cell_);  // PutCell may start another cell while these are placed
    for (size_t i = 0; i < count; ++i)
      PutCell(static_cast<uint8_t>(placing_.bytes()[i]), placing_.attributes()[i], placing_.kinds()[i]);
    placing_.Clear();
  }
}

void TextRenderer::PageBreak() {
  if (cellActive_) FlushAlignedCell(false);
  // Blanks alone, spaces or a tab's fill, make no line before the break; the line before it is
  // the last of its part of the paragraph, so it is not justified.
  const bool hasText = std::any_of(line_.kinds(), line_.kinds() + line_.size(),
                                   [](CellKind k) { return k != CellKind::kFill && k != CellKind::kSpace; });
  if (hasText) EmitLine(true);
  ResetLine();
  out_.Put('\f');
  atPageTop_ = true;
  paragraphHasLine_ = false;
}

void TextRenderer::ResetLine() {
  line_.Clear();
  lineHasScript_ = false;
  lineHasTab_ = false;
  lastTabEnd_ = 0;
  breakPending_ = false;
  runningOn_ = false;
}

void TextRenderer::EmitLine(bool lastOfParagraph) {
  size_t end = line_.size();
  {
    const CellKind* const kinds = line_.kinds();
    while (end > 0 && (kinds[end - 1] == CellKind::kSpace || kinds[end - 1] == CellKind::kFill)) --end;
  }

  if (wroteLine_ && !atPageTop_ && width_.wrap) {
    int blank = std::min(layout_->lineHeight / sprintlayout::kTwipsPerLine - 1, kMaxBlankLines);
    for (int i = 0; i < blank; ++i) out_.Put('\n');
  }

  size_t from = static_cast<size_t>(std::min<int32_t>(lineStart_, static_cast<int32_t>(end)));
  int32_t width = static_cast<int32_t>(end) - static_cast<int32_t>(from);
  int32_t room = margin_ - lineStart_ - width;
  int32_t shift = 0;
  if (!lineHasTab_ && room > 0 && width > 0 && width_.wrap) {
    switch (layout_->alignment) {
      case sprintlayout::Alignment::kRight: shift = room; break;
      case sprintlayout::Alignment::kCentre: shift = room / 2; break;
      case sprintlayout::Alignment::kJustify:
        if (!lastOfParagraph) {
          // Spread the room over the gaps between words, the first gaps taking one more.
          const CellKind* const kinds = line_.kinds();
          auto gapAt = [kinds](size_t i) { return kinds[i] == CellKind::kSpace && kinds[i - 1] != CellKind::kSpace; };
          size_t gaps = 0;
          for (size_t i = from + 1; i < end; ++i) gaps += gapAt(i) ? 1u : 0u;
          if (gaps > 0) {
            size_t each = static_cast<size_t>(room) / gaps, extra = static_cast<size_t>(room) % gaps, gap = 0;
            spread_.Clear();
            size_t copied = 0;  // the cells before this are in spread_
            for (size_t i = from + 1; i < end; ++i) {
              if (!gapAt(i)) continue;
              spread_.AppendCells(line_, copied, i + 1);
              spread_.AppendCopies(line_, i, each + (gap++ < extra ? 1 : 0));
              copied = i + 1;
            }
            spread_.AppendCells(line_, copied, end);
            line_.Swap(spread_);
            end = line_.size();
            spread_.Clear();
          }
        }
        break;
      case sprintlayout::Alignment::kLeft: break;
    }
  }
  WriteLine(0, end, shift);
  wroteLine_ = true;
  atPageTop_ = false;
  ResetLine();
  lineStart_ = leftStart_;
}

// Raised and lowered runs made only of characters that have a super- or subscript form take it.
void TextRenderer::MarkScriptRuns(size_t from, size_t to) {
  constexpr sprintlayout::AttributeSet kRaised = sprintlayout::Bit(sprintlayout::Attribute::kSuperscript),
                                       kLowered = sprintlayout::Bit(sprintlayout::Attribute::kSubscript);
  const char* const bytes = line_.bytes();
  CellKind* const kinds = line_.kinds();
  const sprintlayout::AttributeSet* const attributes = line_.attributes();
  auto script = [&](size_t i) { return kinds[i] == CellKind::kChar ? attributes[i] & (kRaised | kLowered) : 0; };
  for (size_t i = from; i < to;) {
    const sprintlayout::AttributeSet kind = static_cast<sprintlayout::AttributeSet>(script(i));
    if (kind != kRaised && kind != kLowered) {
      ++i;
      continue;
    }
    size_t end = i;
    bool mapped = true;
    for (; end < to && script(end) == kind; ++end)
      mapped = mapped && !ScriptCharacter(codePage_.CodePoint(static_cast<uint8_t>(bytes[end])), true).empty();
    for (; mapped && i < end; ++i) kinds[i] = kind == kRaised ? CellKind::kRaised : CellKind::kLowered;
    i = end;
  }
}

// One load of the quick table decides a cell: ASCII and blanks are one byte, the rest go the long
// way. The tables are in locals: the byte stores could be any object's, so members would be read
// again after each one.
char* TextRenderer::WriteByQuickTable(char* at, size_t from, size_t to) const {
  const char* const bytes = line_.bytes();
  const CellKind* const kinds = line_.kinds();
  const char* const quick = quick_.data();
  const CodePage& page = codePage_;
  for (size_t i = from; i < to; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    const CellKind kind = kinds[i];
    const char shown = quick[QuickIndex(kind, byte)];
    if (shown != 0) {
      *at++ = shown;
    } else if (kind == CellKind::kChar) {
      at = page.PutUtf8(at, byte);
    } else {
      const std::string_view form = ScriptCharacter(page.CodePoint(byte), kind == CellKind::kRaised);
      at = std::copy(form.begin(), form.end(), at);
    }
  }
  return at;
}

// Writes the cells [from, to) after shift spaces, and the line's end.
void TextRenderer::WriteLine(size_t from, size_t to, int32_t shift) {
  if (lineHasScript_) MarkScriptRuns(from, to);
  // Without attributes shown the line goes straight into the output buffer, 4 bytes of room a cell
  // and one for the line end.
  const size_t room = static_cast<size_t>(shift) + 4 * (to - from) + 1;
  if (terminalAttributes_ || room > Output::kReserveMax) return WriteLineBySgr(from, to, shift);
  char* const start = out_.Reserve(room);
  char* at = start;
  if (shift > 0) std::memset(at, ' ', static_cast<size_t>(shift));
  at += shift;
  if (codePage_.AsciiIsItself() && !lineHasScript_) {
    // The same bytes as the quick table gives, a run at a time: with no raised or lowered cell,
    // a blank holds ' ' and every other cell is its byte's character, so each cell shows its
    // byte as the code page reads it, and printable ASCII is itself.
    if (line_.AllPrintableAscii()) {
      std::memcpy(at, line_.bytes() + from, to - from);
      at += to - from;
    } else {
      at = WriteAsciiRuns(at, from, to);
    }
  } else {
    at = WriteByQuickTable(at, from, to);
  }
  *at++ = '\n';
  out_.Commit(static_cast<size_t>(at - start));
}

// The bytes of the cells [from, to) as their code page's characters, each run of printable ASCII
// copied whole (where ASCII is itself and nothing is raised or lowered).
char* TextRenderer::WriteAsciiRuns(char* at, size_t from, size_t to) const {
  const char* const bytes = line_.bytes();
  const CodePage& page = codePage_;
  for (size_t i = from; i < to;) {
    const size_t run = RunLength(kPrintableAscii, bytes + i, bytes + to);
    std::memcpy(at, bytes + i, run);
    at += run, i += run;
    if (i < to) at = page.PutUtf8(at, static_cast<uint8_t>(bytes[i++]));
  }
  return at;
}

// The line through scratch_, with the attributes as SGR sequences when they are shown (and a line
// longer than the output's reserve either way).
void TextRenderer::WriteLineBySgr(size_t from, size_t to, int32_t shift) {
  scratch_.clear();
  scratch_.append(static_cast<size_t>(shift), ' ');
  sprintlayout::AttributeSet on = 0;
  const char* const bytes = line_.bytes();
  const CellKind* const kinds = line_.kinds();
  const sprintlayout::AttributeSet* const attributes = line_.attributes();
  for (size_t i = from; i < to; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    const CellKind kind = kinds[i];
    sprintlayout::AttributeSet want = kind == CellKind::kFill ? 0 : attributes[i];
    if (terminalAttributes_ && want != on) {
      scratch_ += "\x1b[0";
      for (int a = 0; a < sprintlayout::kAttributeCount; ++a)
        if ((want >> a) & 1 && kSgr[a] != nullptr) scratch_ += ';', scratch_ += kSgr[a];
      scratch_ += 'm';
      on = want;
    }
    if (kind == CellKind::kChar)
      scratch_.append(codePage_.Utf8(byte));
    else if (kind == CellKind::kRaised || kind == CellKind::kLowered)
      scratch_.append(ScriptCharacter(codePage_.CodePoint(byte), kind == CellKind::kRaised));
    else
      scratch_ += ' ';
  }
  if (terminalAttributes_ && on != 0) scratch_ += "\x1b[0m";
  scratch_ += '\n';
  out_.Write(scratch_);
}

}  // namespace sprintrender
