// markdown_renderer.h -- the Markdown form: CommonMark, with GitHub's pipe tables, for the readers
// and sites that show Markdown.
//
// Internal to the host side. A paragraph is a paragraph, on one line. Bold and italic are ** and
// * where CommonMark reads them so (the characters on both sides let the delimiters open and
// close), else <strong> and <em>; underline, superscript, subscript, highlight and double
// underline, which CommonMark has no mark-up for, are <u>, <sup>, <sub>, <mark> and
// <u class="double">. Every character that Markdown would read as mark-up is escaped with a
// backslash, and so is every one that a reader's typographic rules would turn into another: quotes
// that would curl, the second hyphen of a dash, the second dot of an ellipsis, the colon that
// closes an emoji name, and a list marker of letters or in parentheses at a paragraph's start.
// Centred and right-aligned paragraphs stand in <div align="center"> or <div align="right">; indents, justification and
// line heights have no Markdown and are left out; a page break is a thematic break (---); a hard space is U+00A0 and a
// soft hyphen U+00AD; a tab in prose is a space. A paragraph with nothing but spaces and tabs is an empty paragraph
// (&nbsp;) where it stands between two blocks, and nothing at the start or end.
//
// Line art (paragraphs that begin and end with a box-drawing or block character, as CP437 has them
// in 0xB0-0xDF, and hold no tab), one paragraph after another, is a fenced block of the text
// form's lines, which keeps it line for line; empty paragraphs between such paragraphs stay in it.
//
// A run of table rows (paragraphs that hold a tab) is held, up to kMaxHeldRows rows and
// kMaxHeldBytes of text, and cut where the number of cells changes: a stretch of two rows or more
// with the same number of cells is a pipe table, its first row the header, a column
// right-aligned where its stop is aligned (rows after the bound with that number of cells go on
// in it); rows standing alone among such stretches, one after another, are a fenced block of the
// text form's lines, which keeps their columns; a single one is prose. (A run longer than the
// bound is decided in parts.)
#ifndef SPRINTFILTER_RENDER_MARKDOWN_MARKDOWN_RENDERER_H
#define SPRINTFILTER_RENDER_MARKDOWN_MARKDOWN_RENDERER_H

#include <array>
#include <span>
#include <string>
#include <vector>

#include "layout/renderer.h"
#include "render/shared/code_page.h"
#include "render/shared/output.h"
#include "render/shared/tab_grid.h"

namespace sprintrender {

class MarkdownRenderer final : public sprintlayout::Renderer {
 public:
  static constexpr size_t kMaxHeldRows = 1000;
  static constexpr size_t kMaxHeldBytes = 1024 * 1024;

  MarkdownRenderer(Output& out, const CodePage& codePage);

  void Render(const sprintlayout::Paragraph& paragraph) override;
  void End() override;

 private:
  struct HeldPiece {
    sprintlayout::PieceKind kind;
    sprintlayout::AttributeSet attributes;
    uint32_t begin, end;  // into HeldRow::text
  };
  struct HeldRow {
    sprintlayout::ParagraphLayout layout;
    std::vector<HeldPiece> pieces;
    std::string text;
    size_t cells;
  };
  enum class Block : uint8_t { kNone, kProse, kCentred, kRight };

  void Hold(std::vector<HeldRow>& rows, const sprintlayout::Paragraph& paragraph, size_t cells);
  void Decide();
  void EndTable();
  void TableRow(std::span<const sprintlayout::Piece> pieces, bool header);
  void FencedLines(std::span<const HeldRow> rows);
  bool IsLineArt(const sprintlayout::Paragraph& paragraph) const;
  void HoldArt(const sprintlayout::Paragraph& paragraph, bool blank);
  void EndArt();
  void Prose(const sprintlayout::Paragraph& paragraph);
  void SetBlock(Block block);
  void StartBlock();
  void PageBreak();
  void Inline(std::span<const sprintlayout::Piece> pieces, bool lineStart);
  std::vector<sprintlayout::Piece> Pieces(const HeldRow& row) const;

  Output& out_;
  const CodePage& codePage_;
  bool wroteBlock_ = false;                // a block is written: the next one follows a blank line
  Block div_ = Block::kNone;               // the <div> that is open, if any
  bool inParagraph_ = false;               // a prose paragraph's line is open (one that comes in stretches)
  bool proseWritten_ = false;              // the prose paragraph has written a line or a page break
  std::vector<HeldRow> held_;              // table rows waiting for the decision
  std::vector<HeldRow> art_;               // line art waiting for its fence, and the empty paragraphs after it
  size_t artBlanksAfter_ = 0;              // of art_, the empty paragraphs at its end
  size_t pendingBlanks_ = 0;               // empty paragraphs written before the next block, if one comes
  std::array<bool, 256> lineCharacter_{};  // by byte: a box-drawing or block character
  StopColumns stopColumns_;                // where the held rows' tabs go
  size_t heldBytes_ = 0;
  size_t tableCells_ = 0;           // cells of the pipe table being written; 0: none is
  std::vector<bool> rightAligned_;  // its header's columns: right-aligned
  std::string line_;                // scratch: one line of mark-up

  // What a reader's typographic rules have seen of the line so far, kept across its stretches.
  struct Typography {
    uint8_t previous = ' ';  // the character before (0: mark-up or no ASCII character)
    bool nameOpen = false;   // a colon, then only emoji-name characters
    bool Changes(uint8_t c);
    void Saw(std::string_view run);
  };
  Typography typography_;

  // Inline's scratch, kept to spare allocations: the text and tags of a stretch of pieces.
  struct Token {
    bool text;  // else a tag: the opening or closing of attribute
    bool open;
    sprintlayout::Attribute attribute;
    size_t begin, end;  // text: into escaped_
    size_t partner;     // a tag: the index of its other end
  };
  std::vector<Token> tokens_;
  std::string escaped_;
  std::vector<size_t> stack_;
  std::vector<bool> delimiter_;
};

}  // namespace sprintrender

#endif
