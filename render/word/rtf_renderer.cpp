// rtf_renderer.cpp -- paragraphs as \pard ... \par, each with its own tab stops, streamed between
// a fixed header and the closing brace.
#include "render/word/rtf_renderer.h"

#include <algorithm>
#include <charconv>

#include "render/shared/byte_runs.h"
#include "render/shared/utf8.h"
#include "render/word/word_tabs.h"

namespace sprintrender {

namespace {

// The control words of each attribute, in Attribute order.
// In Attribute order; a highlight is the colour table's first colour, yellow.
constexpr const char* kControls[sprintlayout::kAttributeCount] = {"\\b",   "\\ul",         "\\i",   "\\super",
                                                                  "\\sub", "\\highlight1", "\\uldb"};

constexpr const char* kAlignment[] = {"", "\\ql", "\\qr", "\\qc", "\\qj"};

bool SameWordTabs(const WordTabs& a, const WordTabs& b) {
  if (a.count != b.count) return false;
  for (size_t i = 0; i < a.count; ++i)
    if (a.stops[i].column != b.stops[i].column || a.stops[i].kind != b.stops[i].kind) return false;
  return true;
}

}  // namespace

RtfRenderer::RtfRenderer(Output& out, const CodePage& codePage, std::string title)
    : out_(out), codePage_(codePage), title_(std::move(title)) {
  // The bytes written as themselves: ASCII in the code page, and no control character of RTF's.
  plain_ = ThemselvesIn(codePage_, kRtfText);
  header_.reserve(1024);  // 30 stops at most: a few hundred bytes
  lastHeader_.reserve(1024);
  stops_.reserve(1024);
}

void RtfRenderer::Begin() {
  out_.Write("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 Courier New;}}\n"
             "{\\colortbl;\\red255\\green255\\blue0;}\n");
  out_.Write("{\\info{\\title ");
  ForEachCodePoint(title_, [&](char32_t c) { Character(IsControlCharacter(c) ? CodePage::kReplacement : c); });
  out_.Write("}}\n\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\\deftab720\n");
}

void RtfRenderer::End() { out_.Write("}\n"); }

void RtfRenderer::Render(const sprintlayout::Paragraph& paragraph) {
  if (!paragraph.continuesPrevious) StartParagraph(paragraph);
  const std::span<const sprintlayout::Piece> pieces = paragraph.pieces;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!partHasContent_) {
      i += sprintlayout::BlanksBeforePageBreak(pieces, i);  // dropped
      if (sprintlayout::IsBlank(pieces[i])) {
        i = WriteLeadingBlanks(pieces, i) - 1;  // the loop goes on at the first piece after them
        continue;
      }
    }
    const sprintlayout::Piece& piece = pieces[i];
    switch (piece.kind) {
      case sprintlayout::PieceKind::kText: {
        BeginContent();
        SetAttributes(piece.attributes);
        // Runs of characters that are themselves go out in one write; the rest one by one. Where
        // ASCII is itself, those are the printable ASCII bytes but \ { } (kRtfText).
        const char* at = piece.text.data();
        const char* const end = at + piece.text.size();
        const bool asciiIsItself = codePage_.AsciiIsItself();
        while (at != end) {
          const char* const run = at;
          at += asciiIsItself ? RunLength(kRtfText, at, end) : RunLength(plain_, at, end);
          if (at != run) out_.Write(std::string_view(run, static_cast<size_t>(at - run)));
          if (at != end) Character(codePage_.CodePoint(static_cast<uint8_t>(*at++)));
        }
        break;
      }
      case sprintlayout::PieceKind::kTab: BeginContent(), SetAttributes(0), out_.Write("\\tab "); break;
      case sprintlayout::PieceKind::kPageBreak: PageBreak(); break;
      case sprintlayout::PieceKind::kSoftHyphen:
        BeginContent(), SetAttributes(piece.attributes), out_.Write("\\-");
        break;
      case sprintlayout::PieceKind::kHardSpace:
        BeginContent(), SetAttributes(piece.attributes), out_.Write("\\~");
        break;
    }
  }
  if (paragraph.continuesNext) return;
  if (!partHasContent_ && afterPageBreak_) {
    partPending_ = false;  // nothing after the paragraph's last page break: the next one begins the page
    return;
  }
  BeginContent();
  SetAttributes(0);
  out_.Write("\\par\n");
}

// A page break inside a paragraph ends the part before it as a paragraph of its own, and the
// part after it begins the next page with the paragraph's properties and no first-line indent,
// so that a word processor neither indents nor wraps it as a new paragraph.
void RtfRenderer::PageBreak() {
  if (partHasContent_) {
    SetAttributes(0);
    out_.Write("\\par\n");
    continuing_ = true;
  }
  ++pageBreaksPending_;  // each a page: the ones in a row past the first make empty pages
  partPending_ = true, partHasContent_ = false, afterPageBreak_ = true;
}

// Writes what the part's first content needs: its paragraph properties.
void RtfRenderer::BeginContent() {
  if (partPending_) WriteProperties();
  partPending_ = false;
  partHasContent_ = true;
}

// The blanks the part begins with, from pieces[from], where no page break follows them: a space
// for each byte of their text (whatever the code page makes of it) and their tabs. Returns the
// place of the first piece after them.
size_t RtfRenderer::WriteLeadingBlanks(std::span<const sprintlayout::Piece> pieces, size_t from) {
  BeginContent();
  for (; from < pieces.size() && sprintlayout::IsBlank(pieces[from]); ++from) {
    const sprintlayout::Piece& piece = pieces[from];
    if (piece.kind == sprintlayout::PieceKind::kTab) {
      SetAttributes(0), out_.Write("\\tab ");
    } else {
      SetAttributes(piece.attributes);
      for (size_t i = 0; i < piece.text.size(); ++i) out_.Put(' ');
    }
  }
  return from;
}

// The paragraph's tab stops, worked out once for all its parts.
void RtfRenderer::StartParagraph(const sprintlayout::Paragraph& paragraph) {
  const sprintlayout::ParagraphLayout& layout = paragraph.layout;
  columns_ = latestColumns_.Of(paragraph);
  const bool hasTab = HoldsTab(paragraph);
  alignment_ = hasTab ? sprintlayout::Alignment::kLeft : layout.alignment;
  lineHeight_ = ShownLineHeight(layout);
  partPending_ = true, partHasContent_ = false, afterPageBreak_ = false, continuing_ = false;
  margin_ = columns_.margin;

  // Without a tab the stops are the layout's alone: the same layout's are the last ones made.
  if (!hasTab && paragraph.layoutNumber != 0 && paragraph.layoutNumber == stopsLayoutNumber_) return;
  stopsLayoutNumber_ = hasTab ? 0 : paragraph.layoutNumber;

  // The stops (word_tabs.h): RTF has no tab aligned on a character other than the full stop.
  // A table's rows most often come to the stops of the row before: their controls hold.
  const WordTabs& tabs = latestWordTabs_.Of(paragraph, columns_);
  margin_ = latestWordTabs_.reach();
  if (stopsMade_ != 0 && SameWordTabs(tabs, madeTabs_)) return;
  madeTabs_ = tabs;
  ++stopsMade_;
  stops_.clear();
  for (size_t i = 0; i < tabs.count; ++i) {
    const WordTab& stop = tabs.stops[i];
    stops_ += stop.kind == WordTabKind::kDecimal ? "\\tqdec" : stop.kind == WordTabKind::kRight ? "\\tqr" : "";
    AppendNumber(stops_, "\\tx", int64_t{stop.column} * sprintlayout::kTwipsPerColumn);
  }
}

// The part's properties; a part whose properties are the previous one's writes none, since RTF
// keeps them until the next \pard.
void RtfRenderer::WriteProperties() {
  const int32_t start = continuing_ ? columns_.leftStart : columns_.lineStart;
  const PartKey key{columns_.leftStart, margin_, start, alignment_, lineHeight_, stopsMade_};
  const bool beginsPage = pageBreaksPending_ != 0;
  const size_t emptyPages = beginsPage ? pageBreaksPending_ - 1 : 0;
  // The same layout and stops as the part written last: its properties hold, nothing to write.
  if (!beginsPage && lastKeyHolds_ && key == lastKey_) return;
  lastKey_ = key;
  lastKeyHolds_ = !beginsPage;
  pageBreaksPending_ = 0;
  header_.clear();
  header_ += "\\pard\\plain\\f0\\fs24";
  if (beginsPage) header_ += "\\pagebb";
  AppendNumber(header_, "\\li", int64_t{columns_.leftStart} * sprintlayout::kTwipsPerColumn);
  AppendNumber(
      header_, "\\ri",
      int64_t{sprintlayout::kPageWidthTwips / sprintlayout::kTwipsPerColumn - margin_} * sprintlayout::kTwipsPerColumn);
  AppendNumber(header_, "\\fi", int64_t{start - columns_.leftStart} * sprintlayout::kTwipsPerColumn);
  header_ += kAlignment[static_cast<int>(alignment_)];
  AppendNumber(header_, "\\sl-", lineHeight_);
  header_ += "\\slmult0";
  header_ += stops_;
  if (header_ != lastHeader_) {
    out_.Write(header_);
    out_.Put(' ');
    header_.swap(lastHeader_);
  }
  // The empty pages, each a paragraph that keeps these properties and so begins a page.
  for (size_t page = 0; page < emptyPages; ++page) out_.Write("\\par\n");
}

void RtfRenderer::AppendNumber(std::string& to, const char* control, int64_t value) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  to += control;
  to.append(digits, end);
}

void RtfRenderer::Character(char32_t c) {
  if (c < 0x80) {
    if (c == '\\' || c == '{' || c == '}') out_.Put('\\');
    out_.Put(static_cast<char>(c));
    return;
  }
  auto escape = [&](uint32_t unit, char32_t shown) {
    out_.Write("\\u");
    out_.Number(static_cast<int16_t>(static_cast<uint16_t>(unit)));  // RTF writes 16 bits signed
    if (shown >= 0xA0 && shown <= 0xFF) {
      constexpr const char* kHex = "0123456789abcdef";
      out_.Write("\\'");
      out_.Put(kHex[shown >> 4]);
      out_.Put(kHex[shown & 0xF]);
    } else {
      out_.Put('?');
    }
  };
  if (c < 0x10000) return escape(c, c);
  char32_t v = c - 0x10000;
  escape(0xD800 + (v >> 10), '?');
  escape(0xDC00 + (v & 0x3FF), '?');
}

void RtfRenderer::SetAttributes(sprintlayout::AttributeSet want) {
  if (want == on_) return;
  if (on_ != 0) out_.Put('}');
  on_ = want;
  if (want == 0) return;
  out_.Put('{');
  for (int a = 0; a < sprintlayout::kAttributeCount; ++a)
    if (sprintlayout::Has(want, static_cast<sprintlayout::Attribute>(a))) out_.Write(kControls[a]);
  out_.Put(' ');
}

}  // namespace sprintrender
