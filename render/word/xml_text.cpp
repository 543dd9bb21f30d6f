// xml_text.cpp -- the escaping of the XML forms, written straight into the output's buffer.
#include "render/word/xml_text.h"

#include <cstring>
#include <string>

#include "render/shared/utf8.h"

namespace sprintrender {

namespace {

// The most one byte can become: "&quot;".
constexpr size_t kMaxEscaped = 6;
constexpr size_t kPiece = Output::kReserveMax / kMaxEscaped;

char* PutEscaped(char* at, char32_t c) {
  const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : nullptr;
  size_t length = entity ? std::strlen(entity) : 0;
  std::memcpy(at, entity, length);
  return at + length;
}

bool Reserved(char32_t c) { return c == '&' || c == '<' || c == '>' || c == '"'; }

}  // namespace

void WriteXmlBytes(Output& out, const CodePage& codePage, std::string_view bytes) {
  for (size_t from = 0; from < bytes.size(); from += kPiece) {
    size_t count = bytes.size() - from < kPiece ? bytes.size() - from : kPiece;
    char* start = out.Reserve(count * kMaxEscaped);
    char* at = start;
    for (size_t i = from; i < from + count; ++i) {
      auto byte = static_cast<uint8_t>(bytes[i]);
      at = Reserved(byte) ? PutEscaped(at, byte) : codePage.PutUtf8(at, byte);
    }
    out.Commit(static_cast<size_t>(at - start));
  }
}

void WriteXmlUtf8(Output& out, std::string_view text) {
  std::string encoded;
  ForEachCodePoint(text, [&](char32_t c) {
    if (IsControlCharacter(c)) c = CodePage::kReplacement;
    if (Reserved(c)) {
      char escaped[kMaxEscaped];
      encoded.append(escaped, PutEscaped(escaped, c));
    } else {
      AppendUtf8(encoded, c);
    }
  });
  out.Write(encoded);
}

}  // namespace sprintrender
