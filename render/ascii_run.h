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

namespace sprintlayout {

inline constexpr uint8_t kFirstPrintableAscii = 0x20;  // the space
inline constexpr uint8_t kLastPrintableAscii = 0x7E;   // the tilde

// The number of leading bytes of [text, text + count) in 0x20..0x7E.
inline size_t PrintableAsciiRun(const char* text, size_t count) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  size_t at = 0;
  for (; at + 8 <= count; at += 8) {
    uint64_t word;
    std::memcpy(&word, text + at, sizeof word);
    // A high bit marks a byte below 0x20 or above 0x7E; borrows and carries only run upwards,
    // so the lowest mark is the first such byte.
    const uint64_t below = (word - kOnes * kFirstPrintableAscii) & ~word & kHighs;
    const uint64_t above = ((word + kOnes * (0x7F - kLastPrintableAscii)) | word) & kHighs;
    if (const uint64_t marks = below | above; marks != 0) {
      if constexpr (std::endian::native == std::endian::little) return at + static_cast<size_t>(std::countr_zero(marks)) / 8;
      break;  // a big-endian machine finds the byte below
    }
  }
  while (at < count && static_cast<uint8_t>(text[at]) >= kFirstPrintableAscii &&
         static_cast<uint8_t>(text[at]) <= kLastPrintableAscii)
    ++at;
  return at;
}

}  // namespace sprintlayout

#endif
