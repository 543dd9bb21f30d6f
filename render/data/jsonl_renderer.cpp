// jsonl_renderer.cpp -- one JSON object per line: the document's head, its paragraphs, its counts.
#include "render/data/jsonl_renderer.h"

#include <cstring>

#include "render/shared/byte_runs.h"
#include "render/shared/tab_grid.h"
#include "render/shared/utf8.h"

namespace sprintrender {

namespace {

constexpr const char* kAlignment[] = {"", "left", "right", "centre", "justify"};

// The JSON form of a character that must be escaped in a string; none for one that need not be.
const char* Escape(char32_t c) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    default: return nullptr;
  }
}

}  // namespace

JsonlRenderer::JsonlRenderer(Output& out, const CodePage& codePage, std::string name)
    : out_(out), codePage_(codePage), name_(std::move(name)) {}

void JsonlRenderer::Begin() {
  out_.Write("{\"type\":\"document\",\"form\":\"sprintcat-jsonl\",\"version\":");
  out_.Number(kVersion);
  out_.Write(",\"name\":\"");
  std::string encoded;
  ForEachCodePoint(name_, [&](char32_t c) {
    if (IsControlCharacter(c)) c = CodePage::kReplacement;
    if (const char* e = Escape(c))
      encoded += e;
    else
      AppendUtf8(encoded, c);
  });
  out_.Write(encoded);
  out_.Write("\",\"codePage\":\"");
  encoded.clear();
  // In capitals: names of code pages are the same in any case, and "cp437" is sprintcat's CP437.
  ForEachCodePoint(codePage_.name(), [&](char32_t c) {
    if (IsControlCharacter(c)) c = CodePage::kReplacement;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (const char* e = Escape(c))
      encoded += e;
    else
      AppendUtf8(encoded, c);
  });
  out_.Write(encoded);
  out_.Write("\",\"twipsPerColumn\":");
  out_.Number(sprintlayout::kTwipsPerColumn);
  out_.Write(",\"twipsPerLine\":");
  out_.Number(sprintlayout::kTwipsPerLine);
  out_.Write(",\"pageWidthTwips\":");
  out_.Number(sprintlayout::kPageWidthTwips);
  out_.Write("}\n");
}

void JsonlRenderer::String(Output& to, std::string_view bytes) {
  constexpr size_t kPiece = 4096;  // each byte becomes at most 4 bytes
  const bool asciiIsItself = codePage_.AsciiIsItself();
  for (size_t from = 0; from < bytes.size(); from += kPiece) {
    size_t count = bytes.size() - from < kPiece ? bytes.size() - from : kPiece;
    char* start = to.Reserve(count * 4);
    char* at = start;
    for (size_t i = from; i < from + count;) {
      // Where ASCII is itself, a run of printable ASCII but " and \ stands as itself.
      if (asciiIsItself) {
        const size_t run = RunLength(kJsonText, bytes.data() + i, bytes.data() + from + count);
        std::memcpy(at, bytes.data() + i, run);
        at += run, i += run;
        if (i == from + count) break;
      }
      auto byte = static_cast<uint8_t>(bytes[i++]);
      if (byte >= 0x80) highBytes_.set(byte - 0x80u);
      if (byte == '"' || byte == '\\') {
        *at++ = '\\';
        *at++ = static_cast<char>(byte);
      } else {
        at = codePage_.PutUtf8(at, byte);  // no control character comes out of the code page
      }
    }
    to.Commit(static_cast<size_t>(at - start));
  }
}

void JsonlRenderer::Render(const sprintlayout::Paragraph& paragraph) {
  if (!paragraph.continuesPrevious) ++paragraphs_;
  out_.Write("{\"type\":\"paragraph\",\"index\":");
  out_.Number(paragraphs_ - 1);
  out_.Write(paragraph.continuesPrevious ? ",\"continuesPrevious\":true" : ",\"continuesPrevious\":false");
  out_.Write(paragraph.continuesNext ? ",\"continuesNext\":true" : ",\"continuesNext\":false");
  out_.Write(",\"layout\":");
  WriteLayout(paragraph);
  out_.Write(",\"items\":[");
  bool first = true;
  bool runOpen = false;
  sprintlayout::AttributeSet runAttributes = 0;
  auto closeRun = [&] {
    if (!runOpen) return;
    out_.Write("\",\"attributes\":[");
    bool firstName = true;
    for (const sprintlayout::AttributeMeaning& meaning : sprintlayout::kAttributeTable) {
      if (!sprintlayout::Has(runAttributes, meaning.attribute)) continue;
      out_.Write(firstName ? "\"" : ",\"");
      out_.Write(meaning.name);
      out_.Put('"');
      firstName = false;
    }
    out_.Write("]}");
    runOpen = false;
  };
  auto item = [&](const char* json) {
    closeRun();
    out_.Write(first ? "" : ",");
    out_.Write(json);
    first = false;
  };
  for (const sprintlayout::Piece& piece : paragraph.pieces) {
    switch (piece.kind) {
      case sprintlayout::PieceKind::kTab: item("{\"type\":\"tab\"}"); continue;
      case sprintlayout::PieceKind::kPageBreak:
        item("{\"type\":\"pageBreak\"}");
        ++pageBreaks_;
        continue;
      default: break;
    }
    if (!runOpen || runAttributes != piece.attributes) {
      item("{\"type\":\"text\",\"text\":\"");
      runOpen = true;
      runAttributes = piece.attributes;
    }
    if (piece.kind == sprintlayout::PieceKind::kText)
      String(out_, piece.text);
    else
      out_.Write(piece.kind == sprintlayout::PieceKind::kSoftHyphen ? "\xC2\xAD" : "\xC2\xA0");
  }
  closeRun();
  out_.Write("]}\n");
}

void JsonlRenderer::WriteLayout(const sprintlayout::Paragraph& paragraph) {
  if (paragraph.layoutNumber == 0 || paragraph.layoutNumber != latestLayoutNumber_) {
    Layout(layoutJson_, paragraph.layout);
    latestLayoutJson_ = layoutJson_.Take();
    latestLayoutNumber_ = paragraph.layoutNumber;
  }
  out_.Write(latestLayoutJson_);
}

void JsonlRenderer::Layout(Output& to, const sprintlayout::ParagraphLayout& layout) {
  ParagraphColumns columns(layout);
  to.Write("{\"alignment\":\"");
  to.Write(kAlignment[static_cast<int>(layout.alignment)]);
  auto field = [&to](std::string_view key, int32_t value) {  // key: what comes before the number
    to.Write(key);
    to.Number(value);
  };
  field("\",\"twips\":{\"leftIndent\":", layout.leftIndent);
  field(",\"rightIndent\":", layout.rightIndent);
  field(",\"firstIndent\":", layout.firstIndent);
  field(",\"lineHeight\":", layout.lineHeight);
  field("},\"columns\":{\"left\":", columns.leftStart);
  field(",\"firstLine\":", columns.lineStart);
  field(",\"margin\":", columns.margin);
  // Whole lines, and hundredths where the height is not a whole number of lines.
  int32_t hundredths = ShownLineHeight(layout) * 100 / sprintlayout::kTwipsPerLine;
  to.Write(",\"lineHeight\":");
  to.Number(hundredths / 100);
  if (hundredths % 100 != 0) {
    to.Put('.');
    to.Put(static_cast<char>('0' + hundredths % 100 / 10));
    if (hundredths % 10 != 0) to.Put(static_cast<char>('0' + hundredths % 10));
  }
  to.Write("},\"tabs\":[");
  for (size_t i = 0; i < layout.tabs.size(); ++i) {
    const sprintlayout::TabStop& stop = layout.tabs[i];
    to.Write(i == 0 ? "{\"position\":" : ",{\"position\":");
    to.Number(stop.position);
    to.Write(",\"column\":");
    to.Number(ColumnOfTwips(stop.position));
    if (!stop.aligned) {
      to.Write(",\"kind\":\"plain\"}");
      continue;
    }
    to.Write(",\"kind\":\"aligned\",\"character\":");
    if (stop.alignChar < 0 || stop.alignChar > 255) {
      to.Write("null,\"byte\":null}");  // the data ended where it stood
      continue;
    }
    to.Put('"');
    std::bitset<128> seen = highBytes_;  // the stop's character is not the text's
    char byte = static_cast<char>(stop.alignChar);
    String(to, std::string_view(&byte, 1));
    highBytes_ = seen;
    to.Write("\",\"byte\":");
    to.Number(stop.alignChar);
    to.Put('}');
  }
  to.Write("]}");
}

void JsonlRenderer::End() {
  out_.Write("{\"type\":\"end\",\"paragraphs\":");
  out_.Number(paragraphs_);
  out_.Write(",\"formatLines\":");
  out_.Number(counts_.formatLines);
  out_.Write(",\"attributeSwitches\":");
  out_.Number(counts_.attributeSwitches);
  out_.Write(",\"pageBreaks\":");
  out_.Number(pageBreaks_);
  out_.Write(",\"bytesAbove127\":[");
  bool first = true;
  for (size_t i = 0; i < highBytes_.size(); ++i) {
    if (!highBytes_.test(i)) continue;
    if (!first) out_.Put(',');
    out_.Number(i + 128);
    first = false;
  }
  out_.Write("]}\n");
}

}  // namespace sprintrender
