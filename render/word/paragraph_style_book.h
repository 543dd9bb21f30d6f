// paragraph_style_book.h -- how the ODT and DOCX forms write their body: each paragraph in a named
// style of its properties, a page break carried to the part it begins, and the styles the body
// named written out at the end; the form gives the XML.
//
// Internal to the host side. Both forms write a paragraph the same way: its properties (made again
// only when they differ from the latest paragraph's, word_tabs.h) as two strings, one for its start
// and one for its part after a page break inside it, which has no first-line indent; a paragraph
// of page breaks alone gives no line and begins the next paragraph on a new page, each break after
// the first a page of its own, an empty paragraph that begins it; blanks that come
// before a page break make no line; a paragraph that ends just after a page break has begun the
// page for the next one. The book keeps that state, numbers the styles (style_book.h) and orders
// the writing; the form writes the elements, through these calls on the Form it is given:
//   Properties(const WordParagraphProperties&, std::string& start, std::string& continuation)
//   Text(const Piece&), Tab(), SoftHyphen(AttributeSet), HardSpace(AttributeSet)
//   Close()  -- ends the paragraph or its part (then Closed()), opening it first when nothing did;
//               the form opens one (Open()) as it first writes into it
//   EndBody()  -- at the end of the package (End)
#ifndef SPRINTFILTER_RENDER_WORD_PARAGRAPH_STYLE_BOOK_H
#define SPRINTFILTER_RENDER_WORD_PARAGRAPH_STYLE_BOOK_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "layout/attributes.h"
#include "layout/paragraph.h"
#include "render/shared/output.h"
#include "render/word/style_book.h"
#include "render/word/word_tabs.h"
#include "render/word/zip_writer.h"

namespace sprintrender {

// How a form writes a named style: the XML before its id (a number), before its name, before its
// properties, and after them.
struct StyleXml {
  std::string_view beforeId, beforeName, beforeProperties, after;
};

// How a form writes its styles part: its name, what comes before the styles (in pieces), the frame
// of a paragraph style and of a character style, the XML that sets a character style's attributes
// (given them as the style sets them, StyledAttributes), and what comes after the styles.
struct StylesXml {
  std::string_view part;
  std::span<const std::string_view> start;
  StyleXml paragraphStyle, characterStyle;
  void (*writeAttributes)(Output& out, sprintlayout::AttributeSet styled);
  std::string_view end;
};

// How a form writes a paragraph's indents, from the text form's columns, and its alignment: the
// XML before each, a length (given in twips) as the form writes it, and the alignments' names by
// their values.
struct IndentXml {
  std::string_view beforeLeft, beforeRight, beforeFirstLine, beforeAlignment;
  void (*appendLength)(std::string& to, int64_t twips);
  std::array<std::string_view, 5> alignments;
};

// The indents and alignment of a paragraph, or of its part after a page break (lineStart: where
// its first line starts), appended as xml has them.
void AppendIndents(std::string& to, const IndentXml& xml, const WordParagraphProperties& paragraph, int32_t lineStart);

class ParagraphStyleBook {
 public:
  // pageBreakAttribute: where the paragraph's style itself begins the page (ODT), what says so, put
  // at the end of the first element of the properties; empty where the form marks the paragraph
  // instead (DOCX).
  explicit ParagraphStyleBook(std::string_view pageBreakAttribute) : pageBreakAttribute_(pageBreakAttribute) {}

  // A paragraph, or a stretch of one, written through form.
  template <class Form>
  void Render(const sprintlayout::Paragraph& paragraph, Form& form);
  // The end of the package: a paragraph still open closed, the body's part ended (form.EndBody()
  // writes its last XML), the styles the body named written, the package made whole.
  template <class Form>
  void End(Form& form, ZipWriter& zip, const StylesXml& styles) {
    if (open_) form.Close();
    form.EndBody();
    zip.EndEntry();
    WriteStyles(zip, styles);
    zip.Finish();
  }

  // The paragraph, or its part after a page break, as it opens: the number of its style (from 1),
  // whether it begins a page, and the empty pages before it (page breaks in a row), each an empty
  // paragraph of its style that the form writes first.
  struct Opening {
    size_t style;
    bool beginsPage;
    size_t emptyPages;
  };
  bool open() const { return open_; }
  Opening Open();
  void Closed() { open_ = false; }

  // Spaces the form holds back until it knows what follows them; a page break drops them.
  void HoldSpaces(size_t count) { heldSpaces_ += count; }
  size_t TakeHeldSpaces() { return std::exchange(heldSpaces_, 0); }

  // A character style the body names, by the attributes it sets.
  void UseCharacterStyle(sprintlayout::AttributeSet set) { characterStyleUsed_[set] = true; }

 private:
  // The styles part: the paragraph styles in the order of their numbers, named "Layout N", then
  // the character styles, named for their attributes.
  void WriteStyles(ZipWriter& zip, const StylesXml& xml);

  const std::string_view pageBreakAttribute_;

  LatestWordParagraph latestParagraph_;  // what start_ and continuation_ were made of
  std::string start_;                    // the properties of the paragraph's start
  std::string continuation_;             // the same, for its part after a page break inside it
  size_t pageBreaks_ = 0;                // before the paragraph (or the part to come): each begins a page
  bool continuing_ = false;              // the part to come follows a page break inside the paragraph
  bool open_ = false;                    // the paragraph or its part is open
  size_t heldSpaces_ = 0;

  StyleBook styles_{StyleMemoryBudget()};
  std::string broken_;     // properties with the page break in them
  std::string lastStyle_;  // the properties of the latest paragraph opened, and its style
  size_t lastNumber_ = 0;
  bool characterStyleUsed_[1u << sprintlayout::kAttributeCount] = {};
};

template <class Form>
void ParagraphStyleBook::Render(const sprintlayout::Paragraph& paragraph, Form& form) {
  if (sprintlayout::HoldsOnlyPageBreaks(paragraph)) {
    pageBreaks_ += paragraph.pieces.size();  // the next paragraph begins the page; this one has no line
    return;
  }
  // Paragraphs mostly follow one of the same layout, and a table's rows come to the properties of
  // the row before: theirs stand already.
  if (!paragraph.continuesPrevious && !latestParagraph_.Same(paragraph))
    form.Properties(latestParagraph_.properties(), start_, continuation_);
  for (const sprintlayout::Piece& piece : paragraph.pieces) {
    switch (piece.kind) {
      case sprintlayout::PieceKind::kText: form.Text(piece); break;
      case sprintlayout::PieceKind::kTab: form.Tab(); break;
      case sprintlayout::PieceKind::kSoftHyphen: form.SoftHyphen(piece.attributes); break;
      case sprintlayout::PieceKind::kHardSpace: form.HardSpace(piece.attributes); break;
      case sprintlayout::PieceKind::kPageBreak:
        if (open_) {
          form.Close();
          continuing_ = true;
        }
        heldSpaces_ = 0;  // blanks before a page break make no line
        ++pageBreaks_;
        break;
    }
  }
  if (paragraph.continuesNext) return;
  // A paragraph that ends just after a page break has begun the page for the next one.
  if (open_ || !continuing_ || heldSpaces_ != 0) form.Close();
  continuing_ = false;
}

}  // namespace sprintrender

#endif
