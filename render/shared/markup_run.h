// markup_run.h -- how far a run of printable ASCII goes that a mark-up form writes as it is,
// eight bytes at a time (sixteen where the machine has SSE2).
//
// Internal to the host side. Like PrintableAsciiRun (ascii_run.h), and the run also ends at the
// few characters the form escapes (HTML's & < >, RTF's \ { }) and, where single spaces collapse
// (HTML prose), at a space after a space, which the form writes otherwise; and whether a text
// holds such a space at all.
#ifndef SPRINTFILTER_RENDER_MARKUP_RUN_H
#define SPRINTFILTER_RENDER_MARKUP_RUN_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/shared/ascii_run.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sprintrender {

namespace markup_run_detail {

inline constexpr bool kWordAtATime = std::endian::native == std::endian::little;

// The count (below 8) bytes at text as the low bytes of a word, the rest zero: a zero byte is
// outside 0x20..0x7E and no space, so it ends a run where the bytes do. Two loads that overlap,
// or three of single bytes, instead of a loop over them.
inline uint64_t ShortWord(const char* text, size_t count) {
  if (count >= 4) {
    uint32_t low, high;
    std::memcpy(&low, text, sizeof low);
    std::memcpy(&high, text + count - 4, sizeof high);
    return low | uint64_t{high} << ((count - 4) * 8);
  }
  if (count == 0) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  return bytes[0] | uint64_t{bytes[count / 2]} << (count / 2 * 8) | uint64_t{bytes[count - 1]} << ((count - 1) * 8);
}

template <char... kStops>
constexpr bool IsStop(uint8_t byte) {
  return ((byte == static_cast<uint8_t>(kStops)) || ...);
}

}  // namespace markup_run_detail

// The number of leading bytes of [text, text + count) in 0x20..0x7E and none of kStops; where
// spaceAfterSpaceEnds, a space that follows a space ends the run too, the byte before text
// counting as a space when afterSpace.
template <char... kStops>
inline size_t MarkupRun(const char* text, size_t count, bool spaceAfterSpaceEnds, bool afterSpace) {
  using namespace markup_run_detail;
  // The space mark of the byte before the word, shifted into the word's lowest byte.
  uint64_t spaceBefore = spaceAfterSpaceEnds && afterSpace ? 0x80u : 0u;
  // A high bit on each byte that ends the run. As in PrintableAsciiRun, the lowest mark of a
  // byte outside 0x20..0x7E is the first such byte (a higher one may be false); the other marks
  // are exact, so the lowest mark of all is the first byte that ends the run.
  auto ends = [&](uint64_t word) {
    uint64_t marks = OutsidePrintableAsciiMarks(word);
    marks |= (BytesEqualMarks(word, static_cast<uint8_t>(kStops)) | ... | 0);
    if (spaceAfterSpaceEnds) {
      const uint64_t spaces = BytesEqualMarks(word, ' ');
      marks |= spaces & ((spaces << 8) | spaceBefore);
      spaceBefore = spaces >> 56;
    }
    return marks;
  };
  size_t at = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time where the machine has SSE2: the same marks, one bit a byte.
  for (; at + 16 <= count; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    // Compared as signed bytes, those from 0x80 up are below 0x20 too.
    __m128i outside = _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(kFirstPrintableAscii))),
                                   _mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(kLastPrintableAscii))));
    ((outside = _mm_or_si128(outside, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kStops)))), ...);
    auto marks = static_cast<uint32_t>(_mm_movemask_epi8(outside));
    if (spaceAfterSpaceEnds) {
      const auto spaces = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
      marks |= spaces & ((spaces << 1) | static_cast<uint32_t>(spaceBefore >> 7));
      spaceBefore = (spaces >> 15) << 7;  // as the words below take it
    }
    if (marks != 0) return at + static_cast<size_t>(std::countr_zero(marks));
  }
#endif
  if constexpr (kWordAtATime) {
    for (; at + 8 <= count; at += 8) {
      uint64_t word;
      std::memcpy(&word, text + at, sizeof word);
      if (const uint64_t marks = ends(word); marks != 0) return at + static_cast<size_t>(std::countr_zero(marks)) / 8;
    }
    if (at == count) return at;
    // The bytes left, and a zero after them, which ends the run there if nothing before it does.
    return at + static_cast<size_t>(std::countr_zero(ends(ShortWord(text + at, count - at)))) / 8;
  }
  bool previousSpace = spaceBefore != 0;
  for (; at < count; ++at) {  // a big-endian machine, one byte at a time
    const auto byte = static_cast<uint8_t>(text[at]);
    if (!IsPrintableAscii(byte) || IsStop<kStops...>(byte)) break;
    if (byte == ' ' && previousSpace) break;
    previousSpace = spaceAfterSpaceEnds && byte == ' ';
  }
  return at;
}

// Whether a space of [text, text + count) follows a space, the byte before text counting as a
// space when afterSpace.
inline bool HoldsSpaceAfterSpace(const char* text, size_t count, bool afterSpace) {
  using namespace markup_run_detail;
  uint64_t spaceBefore = afterSpace ? 0x80u : 0u;  // as in MarkupRun
  auto holds = [&](uint64_t word) {
    const uint64_t spaces = BytesEqualMarks(word, ' ');
    const bool found = (spaces & ((spaces << 8) | spaceBefore)) != 0;
    spaceBefore = spaces >> 56;
    return found;
  };
  size_t at = 0;
#if defined(__SSE2__)
  for (; at + 16 <= count; at += 16) {  // as in MarkupRun
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const auto spaces = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
    if ((spaces & ((spaces << 1) | (spaceBefore >> 7))) != 0) return true;
    spaceBefore = (spaces >> 15) << 7;
  }
#endif
  if constexpr (kWordAtATime) {
    for (; at + 8 <= count; at += 8) {
      uint64_t word;
      std::memcpy(&word, text + at, sizeof word);
      if (holds(word)) return true;
    }
    return at != count && holds(ShortWord(text + at, count - at));  // zeros after: no spaces
  }
  bool previousSpace = spaceBefore != 0;
  for (; at < count; ++at) {
    if (text[at] == ' ' && previousSpace) return true;
    previousSpace = text[at] == ' ';
  }
  return false;
}

}  // namespace sprintrender

#endif
