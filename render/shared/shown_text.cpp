// shown_text.cpp -- escaping the bytes of a name or value that a terminal would act on.
#include "render/shared/shown_text.h"

#include <cstdint>

namespace sprintrender {

namespace {

void Escape(std::string& out, uint8_t byte) {
  switch (byte) {
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    default: break;
  }
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

// The length of the well-formed UTF-8 sequence at the start of text, or 0 when it is not one.
size_t SequenceLength(std::string_view text) {
  const auto at = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = at(0);
  size_t length;
  uint8_t low = 0x80, high = 0xBF;  // the second byte's range: no overlong forms, no surrogates
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string ShownText(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const auto byte = static_cast<uint8_t>(name[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += name[i++];
      continue;
    }
    const size_t length = byte >= 0x80 ? SequenceLength(name.substr(i)) : 0;
    // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
    const bool control = length == 2 && byte == 0xC2 && static_cast<uint8_t>(name[i + 1]) < 0xA0;
    if (length == 0 || control) {
      for (size_t k = 0; k < (control ? 2 : 1); ++k) Escape(out, static_cast<uint8_t>(name[i + k]));
      i += control ? 2 : 1;
      continue;
    }
    out.append(name.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace sprintrender
