// utf8.h -- reading UTF-8 that the user gave (a file name): each character, or U+FFFD for a byte
// that does not begin a well-formed sequence.
//
// Internal to the host side.
#ifndef SPRINTFILTER_RENDER_SHARED_UTF8_H
#define SPRINTFILTER_RENDER_SHARED_UTF8_H

#include <cstdint>
#include <string_view>

namespace sprintrender {

// Calls each(char32_t) for every character of text, in order. Overlong forms, surrogates and
// values past U+10FFFF are not well formed.
template <typename Each>
void ForEachCodePoint(std::string_view text, Each each) {
  size_t i = 0;
  while (i < text.size()) {
    auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
    uint8_t lead = byte(i);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    bool good = length != 0 && i + length <= text.size();
    for (size_t k = 1; good && k < length; ++k) {
      good = (byte(i + k) & 0xC0) == 0x80;
      c = (c << 6) | (byte(i + k) & 0x3Fu);
    }
    if (good && ((length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
                 (length == 4 && (c < 0x10000 || c > 0x10FFFF))))
      good = false;
    if (good) {
      each(c);
      i += length;
    } else {
      each(char32_t{0xFFFD});
      ++i;
    }
  }
}

}  // namespace sprintrender

#endif
