// ascii_run.h -- how far a run of printable ASCII goes, eight bytes at a time.
//
// Internal to the host side. Prose is mostly such bytes, and in the usual code pages each is
// its own character (CodePage::AsciiIsItself), so the forms copy a run whole instead of looking
// each byte up.
#ifndef SPRINTFILTER_RENDER_ASCII_RUN_H
#define SPRINTFILTER_RENDER_ASCII_RUN_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sprintrender {

inline constexpr uint8_t kFirstPrintableAscii = 0x20;  // the space
inline constexpr uint8_t kLastPrintableAscii = 0x7E;   // the tilde

constexpr bool IsPrintableAscii(uint8_t byte) {
  return byte >= kFirstPrintableAscii && byte <= kLastPrintableAscii;
}

// Eight (or four) bytes at once, in an unsigned word of their size. The high bit of each byte of
// word outside 0x20..0x7E: borrows and carries only run upwards, so the lowest mark is the first
// such byte, and a higher one may be false (the word as a whole is answered exactly).
template <typename Word>
constexpr Word OutsidePrintableAsciiMarks(Word word) {
  constexpr Word kOnes = static_cast<Word>(0x0101010101010101u), kHighs = kOnes * 0x80;
  const Word below = (word - kOnes * kFirstPrintableAscii) & ~word & kHighs;
  const Word above = ((word + kOnes * (0x7F - kLastPrintableAscii)) | word) & kHighs;
  return below | above;
}

// The high bit of each byte of word that is c, and of no other: the sum of a byte's low seven bits
// never carries out of it, so every byte's mark is exact.
template <typename Word>
constexpr Word BytesEqualMarks(Word word, uint8_t c) {
  constexpr Word kOnes = static_cast<Word>(0x0101010101010101u), kHighs = kOnes * 0x80, kLows = ~kHighs;
  const Word differs = word ^ (kOnes * c);
  return ~(((differs & kLows) + kLows) | differs) & kHighs;
}

// The number of leading bytes of [text, text + count) in 0x20..0x7E.
inline size_t PrintableAsciiRun(const char* text, size_t count) {
  size_t at = 0;
  for (; at + 8 <= count; at += 8) {
    uint64_t word;
    std::memcpy(&word, text + at, sizeof word);
    if (const uint64_t marks = OutsidePrintableAsciiMarks(word); marks != 0) {
      if constexpr (std::endian::native == std::endian::little) return at + static_cast<size_t>(std::countr_zero(marks)) / 8;
      break;  // a big-endian machine finds the byte below
    }
  }
  while (at < count && IsPrintableAscii(static_cast<uint8_t>(text[at]))) ++at;
  return at;
}

}  // namespace sprintrender

#endif
