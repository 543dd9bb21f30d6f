// rtf_renderer.cpp -- paragraphs as \pard ... \par, each with its own tab stops, streamed between
// a fixed header and the closing brace.
#include "rtf_renderer.h"

#include <algorithm>
#include <charconv>

#include "utf8.h"
#include "word_tabs.h"

namespace sprintlayout {

namespace {

// The control words of each attribute, in Attribute order.
// In Attribute order; a highlight is the colour table's first colour, yellow.
constexpr const char* kControls[kAttributeCount] = {"\\b", "\\ul", "\\i", "\\super", "\\sub", "\\highlight1", "\\uldb"};

constexpr const char* kAlignment[] = {"", "\\ql", "\\qr", "\\qc", "\\qj"};

}  // namespace

RtfRenderer::RtfRenderer(Output& out, const CodePage& codePage, std::string title)
    : out_(out), codePage_(codePage), title_(std::move(title)) {
  header_.reserve(1024);  // 30 stops at most: a few hundred bytes
  lastHeader_.reserve(1024);
}

void RtfRenderer::Begin() {
  out_.Write("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 Courier New;}}\n"
             "{\\colortbl;\\red255\\green255\\blue0;}\n");
  out_.Write("{\\info{\\title ");
  ForEachCodePoint(title_, [&](char32_t c) { Character(IsControlCharacter(c) ? CodePage::kReplacement : c); });
  out_.Write("}}\n\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\\deftab720\n");
}

void RtfRenderer::End() { out_.Write("}\n"); }

void RtfRenderer::Render(const Paragraph& paragraph) {
  if (!paragraph.continuesPrevious) {
    bool onlyPageBreaks = !paragraph.pieces.empty() && !paragraph.continuesNext &&
                          std::all_of(paragraph.pieces.begin(), paragraph.pieces.end(),
                                      [](const Piece& p) { return p.kind == PieceKind::kPageBreak; });
    if (onlyPageBreaks) {
      pageBreakPending_ = true;  // the next paragraph begins the page; this one has no line
      return;
    }
    StartParagraph(paragraph);
  }
  for (const Piece& piece : paragraph.pieces) {
    switch (piece.kind) {
      case PieceKind::kText:
        SetAttributes(piece.attributes);
        for (char c : piece.text) {
          char32_t code = codePage_.CodePoint(static_cast<uint8_t>(c));
          Character(code);
        }
        break;
      case PieceKind::kTab: SetAttributes(0), out_.Write("\\tab "); break;
      case PieceKind::kPageBreak: SetAttributes(0), out_.Write("\\page "); break;
      case PieceKind::kSoftHyphen: SetAttributes(piece.attributes), out_.Write("\\-"); break;
      case PieceKind::kHardSpace: SetAttributes(piece.attributes), out_.Write("\\~"); break;
    }
  }
  if (paragraph.continuesNext) return;
  SetAttributes(0);
  out_.Write("\\par\n");
}

// The paragraph's properties; a paragraph whose properties are the previous one's writes none,
// since RTF keeps them until the next \pard.
void RtfRenderer::StartParagraph(const Paragraph& paragraph) {
  const ParagraphLayout& layout = paragraph.layout;
  ParagraphColumns columns(layout);
  bool hasTab = HoldsTab(paragraph);
  header_.clear();
  header_ += "\\pard\\plain\\f0\\fs24";
  if (pageBreakPending_) header_ += "\\pagebb", pageBreakPending_ = false;
  auto number = [&](const char* control, int64_t value) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    header_ += control;
    header_.append(digits, end);
  };
  number("\\li", int64_t{columns.leftStart} * kTwipsPerColumn);
  number("\\ri", int64_t{kPageWidthTwips / kTwipsPerColumn - columns.margin} * kTwipsPerColumn);
  number("\\fi", int64_t{columns.lineStart - columns.leftStart} * kTwipsPerColumn);
  header_ += kAlignment[static_cast<int>(hasTab ? Alignment::kLeft : layout.alignment)];
  number("\\sl-", ShownLineHeight(layout));
  header_ += "\\slmult0";

  // The stops (word_tabs.h): RTF has no tab aligned on a character other than the full stop.
  WordTabs tabs = WordTabStops(paragraph, columns, false);
  for (size_t i = 0; i < tabs.count; ++i) {
    const WordTab& stop = tabs.stops[i];
    header_ += stop.kind == WordTabKind::kDecimal ? "\\tqdec" : stop.kind == WordTabKind::kRight ? "\\tqr" : "";
    number("\\tx", int64_t{stop.column} * kTwipsPerColumn);
  }
  if (header_ != lastHeader_) {
    out_.Write(header_);
    out_.Put(' ');
    header_.swap(lastHeader_);
  }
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

void RtfRenderer::SetAttributes(AttributeSet want) {
  if (want == on_) return;
  if (on_ != 0) out_.Put('}');
  on_ = want;
  if (want == 0) return;
  out_.Put('{');
  for (int a = 0; a < kAttributeCount; ++a)
    if (Has(want, static_cast<Attribute>(a))) out_.Write(kControls[a]);
  out_.Put(' ');
}

}  // namespace sprintlayout
