// text_renderer.h -- the text form: UTF-8 text laid out on the document's monospace grid.
//
// Internal to the host side. A column is 144 twips. Paragraphs wrap at the right margin, start
// at the left indent (the first line at the left indent plus the first-line indent), and are
// aligned within the margins; a tab moves to the next stop after the current column (of the
// stops in force when it came), and an aligned stop puts its alignment character, a space too,
// on the stop's column (no such character: the text ends at the stop); a line height of n lines
// puts n - 1 blank lines between lines; a page break is a form feed at the start of the line
// that begins the new page, and the line before it ends as a paragraph's last line does.
// Raised and lowered runs made only of digits and + - = ( ) are the Unicode superscript and
// subscript characters, one column each; other such runs are left as they are. Attributes
// become terminal attributes (SGR) when asked for. Where the layout cannot be honoured:
//   - a line always keeps at least kMinLineWidth columns: an indent that leaves fewer starts the
//     line kMinLineWidth columns before the margin (or at column 0 if the margin is that near);
//   - tab stops at or before column 0, or past kMaxColumn, are never reached; a tab with no stop
//     after the current column is one space;
//   - lines that hold a tab keep their columns: they are neither shifted nor justified;
//   - a word longer than the line (a URL, a path, a long number) runs on past the margin rather
//     than being cut, as a reader and a search index want it whole (under a width asked for
//     too);
//   - at most kMaxBlankLines blank lines stand between two lines.
#ifndef SPRINTFILTER_RENDER_TEXT_TEXT_RENDERER_H
#define SPRINTFILTER_RENDER_TEXT_TEXT_RENDERER_H

#include <array>
#include <string>

#include "layout/renderer.h"
#include "render/shared/code_page.h"
#include "render/shared/latest_columns.h"
#include "render/shared/output.h"
#include "render/shared/tab_grid.h"
#include "render/text/text_line.h"

namespace sprintrender {

class TextRenderer final : public sprintlayout::Renderer {
 public:
  // terminalAttributes: show attributes as SGR escape sequences (for a terminal only).
  TextRenderer(Output& out, const CodePage& codePage, bool terminalAttributes, TextWidth width = {});

  // Without terminal attributes a line shows only raised and lowered runs: the rest need not
  // divide the text into pieces.
  sprintlayout::AttributeSet AttributesRead() const override {
    return terminalAttributes_ ? sprintlayout::kAllAttributes : kScriptAttributes;
  }
  void Render(const sprintlayout::Paragraph& paragraph) override;
  void End() override;

 private:
  void StartParagraph(const sprintlayout::Paragraph& paragraph);
  void PutCell(uint8_t byte, sprintlayout::AttributeSet attributes, CellKind kind);
  size_t CollectAligned(const char* text, size_t count, sprintlayout::AttributeSet attributes);
  bool PlaceAlignedRun(const char* text, size_t count, sprintlayout::AttributeSet attributes);
  void Tab(const sprintlayout::TabStops& stops);
  void FlushAlignedCell(bool foundAlignChar);
  void PageBreak();
  void ResetLine();
  void Wrap();
  void EmitLine(bool lastOfParagraph);
  void MarkScriptRuns(size_t from, size_t to);
  void WriteLine(size_t from, size_t to, int32_t shift);
  void WriteLineBySgr(size_t from, size_t to, int32_t shift);
  char* WriteAsciiRuns(char* at, size_t from, size_t to) const;
  char* WriteByQuickTable(char* at, size_t from, size_t to) const;
  int32_t Column() const { return static_cast<int32_t>(line_.size()); }
  static constexpr size_t kCellKinds = 6;
  static size_t QuickIndex(CellKind kind, uint8_t byte) { return static_cast<size_t>(kind) * 256 + byte; }
  static constexpr sprintlayout::AttributeSet kScriptAttributes =
      static_cast<sprintlayout::AttributeSet>(sprintlayout::Bit(sprintlayout::Attribute::kSuperscript) |
                                              sprintlayout::Bit(sprintlayout::Attribute::kSubscript));
  static_assert(static_cast<size_t>(CellKind::kLowered) < kCellKinds);

  Output& out_;
  const CodePage& codePage_;
  bool terminalAttributes_;
  TextWidth width_;

  const sprintlayout::ParagraphLayout* layout_ = nullptr;  // of the paragraph being rendered
  int32_t margin_ = 0;                                     // column of the right margin, at least kMinLineWidth
  int32_t leftStart_ = 0;                                  // column where the lines after the first start
  int32_t lineStart_ = 0;                                  // column where the current line's text starts
  TextLine line_;                                          // the current line, one cell per column from column 0
  bool lineHasScript_ = false;                             // a cell of the line may be raised or lowered
  bool lineHasTab_ = false;
  int32_t lastTabEnd_ = 0;     // lines break only after this column
  bool breakPending_ = false;  // a space fell past the margin: the next character starts a line
  bool runningOn_ = false;     // a word longer than the line runs on past the margin

  bool cellActive_ = false;  // collecting the text after a tab to an aligned stop
  int32_t cellStop_ = 0;
  int32_t cellAlignChar_ = 0;
  TextLine cell_;
  bool cellHasScript_ = false;         // a cell of cell_ may be raised or lowered
  TextLine placing_, carry_, spread_;  // scratch, kept to spare allocations
  StopColumns stopColumns_;
  LatestColumns latestColumns_;

  bool paragraphHasLine_ = false;  // the paragraph has content since its last page break
  bool wroteLine_ = false;         // a line has been written (blank lines go between lines)
  bool atPageTop_ = false;         // a form feed was just written
  std::string scratch_;
  // What a cell of each kind and byte writes when that is one byte (0: it is more, or looked up).
  std::array<char, kCellKinds * 256> quick_;
};

}  // namespace sprintrender

#endif
