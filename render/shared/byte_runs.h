// byte_runs.h -- how far a run of bytes of one class goes: the classes the forms copy whole, and
// the scans that find where such a run ends, many bytes at a time, each beside the plain loop
// over single bytes that it stands for.
//
// Internal to the host side. Prose is mostly printable ASCII, and in the usual code pages each
// such byte is its own character (CodePage::AsciiIsItself), so a form copies a run of the bytes it
// writes as they are in one piece instead of looking each byte up. Every form's scanning is here.
#ifndef SPRINTFILTER_RENDER_SHARED_BYTE_RUNS_H
#define SPRINTFILTER_RENDER_SHARED_BYTE_RUNS_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sprintrender {

class CodePage;

// A class of bytes: an answer for each of the 256 values, made from a predicate (at compile time
// for a form's fixed class). A class whose members all lie in one range below 0x80, less at most
// kMaxGaps bytes inside it, keeps that shape too, which the fast scans test many bytes at once;
// any other class is scanned through its table.
class ByteClass {
 public:
  static constexpr size_t kMaxGaps = 5;

  constexpr ByteClass() = default;  // no byte
  template <typename Predicate>
  constexpr explicit ByteClass(Predicate holds) {
    int first = -1, last = -1;
    for (int byte = 0; byte < kByteValues; ++byte) {
      holds_[byte] = holds(static_cast<uint8_t>(byte));
      if (holds_[byte]) last = byte, first = first < 0 ? byte : first;
    }
    if (first < 0 || last >= kFirstHighByte) return;
    size_t gaps = 0;
    for (int byte = first; byte <= last; ++byte) {
      if (holds_[byte]) continue;
      if (gaps == kMaxGaps) return;
      gaps_[gaps++] = static_cast<uint8_t>(byte);
    }
    asciiRange_ = true;
    first_ = static_cast<uint8_t>(first), last_ = static_cast<uint8_t>(last), gapCount_ = gaps;
  }

  constexpr bool Holds(uint8_t byte) const { return holds_[byte]; }
  // The shape: every member in first()..last(), and every other byte there one of the gaps.
  constexpr bool IsAsciiRange() const { return asciiRange_; }
  constexpr uint8_t first() const { return first_; }
  constexpr uint8_t last() const { return last_; }
  constexpr size_t gapCount() const { return gapCount_; }
  constexpr uint8_t gap(size_t index) const { return gaps_[index]; }

 private:
  static constexpr int kByteValues = 256;
  static constexpr int kFirstHighByte = 0x80;

  bool holds_[kByteValues] = {};
  bool asciiRange_ = false;
  uint8_t first_ = 0, last_ = 0;
  size_t gapCount_ = 0;
  uint8_t gaps_[kMaxGaps] = {};
};

inline constexpr uint8_t kFirstPrintableAscii = 0x20;  // the space
inline constexpr uint8_t kLastPrintableAscii = 0x7E;   // the tilde

constexpr bool IsPrintableAscii(uint8_t byte) { return byte >= kFirstPrintableAscii && byte <= kLastPrintableAscii; }

// The printable ASCII bytes but those of except.
constexpr ByteClass PrintableAsciiBut(std::string_view except) {
  return ByteClass([except](uint8_t byte) {
    return IsPrintableAscii(byte) && except.find(static_cast<char>(byte)) == std::string_view::npos;
  });
}

// What CommonMark (and the common extensions: tables, strike-through, super- and subscript,
// maths, attributes) reads as mark-up anywhere in a line.
inline constexpr std::string_view kMarkdownEscapedAnywhere = "\\`*_[]<>&|~^${}";
// What a reader's typographic rules (smart punctuation, emoji) may turn into other characters,
// by the characters beside it: quotes, two hyphens or three dots, a colon before a name.
inline constexpr std::string_view kMarkdownTypographic = "'\"-.:";

// The classes the forms copy whole where ASCII is itself. Text: a line of them is its own UTF-8.
inline constexpr ByteClass kPrintableAscii = PrintableAsciiBut("");
// HTML: no entity; and no space either, for the letters of a word placed on a row at once.
inline constexpr ByteClass kHtmlText = PrintableAsciiBut("&<>");
inline constexpr ByteClass kHtmlWordText = PrintableAsciiBut(" &<>");
// HTML's prose: of those, the bytes that no browser breaks a word beside (the hyphen and the
// question mark let it break after them), and the bytes from { up left to a closer look too.
inline constexpr ByteClass kHtmlProseText = ByteClass([](uint8_t byte) {
  return byte >= kFirstPrintableAscii && byte < '{' &&
         std::string_view("&<>-?").find(static_cast<char>(byte)) == std::string_view::npos;
});
// RTF: none of its control characters.
inline constexpr ByteClass kRtfText = PrintableAsciiBut("\\{}");
// Markdown: nothing it escapes past a line's start, or may escape for its neighbours.
inline constexpr ByteClass kMarkdownText([](uint8_t byte) {
  return IsPrintableAscii(byte) && kMarkdownEscapedAnywhere.find(static_cast<char>(byte)) == std::string_view::npos &&
         kMarkdownTypographic.find(static_cast<char>(byte)) == std::string_view::npos;
});
// JSON: nothing a string escapes.
inline constexpr ByteClass kJsonText = PrintableAsciiBut("\"\\");

// The bytes of ascii (a class of printable ASCII) that are their own character in the code page:
// ascii itself where ASCII is itself, fewer elsewhere (EBCDIC).
ByteClass ThemselvesIn(const CodePage& codePage, const ByteClass& ascii);

// The plain versions: one byte at a time, as the fast scans below must answer.

// The number of leading bytes of [begin, end) in the class.
inline size_t RunLengthByteByByte(const ByteClass& bytes, const char* begin, const char* end) {
  const char* at = begin;
  while (at != end && bytes.Holds(static_cast<uint8_t>(*at))) ++at;
  return static_cast<size_t>(at - begin);
}

// Whether every byte of [begin, end) is in the class.
inline bool AllInByteByByte(const ByteClass& bytes, const char* begin, const char* end) {
  return RunLengthByteByByte(bytes, begin, end) == static_cast<size_t>(end - begin);
}

// Where the first space of [begin, end) that follows a space is (end - begin if none), the byte
// before begin counting as a space when afterSpace.
inline size_t FirstSpaceAfterSpaceByteByByte(const char* begin, const char* end, bool afterSpace) {
  bool previousSpace = afterSpace;
  for (const char* at = begin; at != end; ++at) {
    if (*at == ' ' && previousSpace) return static_cast<size_t>(at - begin);
    previousSpace = *at == ' ';
  }
  return static_cast<size_t>(end - begin);
}

// The run of the class that a space after a space ends too (HTML's prose, where single spaces
// collapse and a second one is written otherwise).
inline size_t SpacedRunLengthByteByByte(const ByteClass& bytes, const char* begin, const char* end, bool afterSpace) {
  return FirstSpaceAfterSpaceByteByByte(begin, begin + RunLengthByteByByte(bytes, begin, end), afterSpace);
}

namespace byte_runs_detail {

inline constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = kOnes * 0x80, kLows = ~kHighs;
inline constexpr size_t kWord = sizeof(uint64_t);
inline constexpr ByteClass kNoBytes;  // the class the scan for spaces alone is given

// The high bit of each byte of word outside first..last (last below 0x80): borrows and carries
// only run upwards, from a byte that is outside itself, so the lowest mark is the first such byte
// and a higher one may be false.
constexpr uint64_t OutsideMarks(uint64_t word, uint8_t first, uint8_t last) {
  const uint64_t below = (word - kOnes * first) & ~word & kHighs;
  const uint64_t above = ((word + kOnes * (0x7Fu - last)) | word) & kHighs;
  return below | above;
}

// The high bit of each byte of word that is c, and of no other: the sum of a byte's low seven
// bits never carries out of it, so every mark is exact.
constexpr uint64_t EqualMarks(uint64_t word, uint8_t c) {
  const uint64_t differs = word ^ (kOnes * c);
  return ~(((differs & kLows) + kLows) | differs) & kHighs;
}

// The count (below 8) bytes at text as the low bytes of a word, the rest zero: two loads that
// overlap, or three of single bytes, all inside the text, instead of a loop over them.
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

// The fast path of the scans: the run of a class of one ASCII range (ByteClass::IsAsciiRange)
// where kRange, of any bytes where not; where kSpaced, a space after a space ends it too. It
// assumes nothing of the text's alignment (every load is a copy or an unaligned load), never reads
// a byte outside [text, text + count) (the bytes after the last whole word are read by ShortWord,
// each inside), and takes the lowest mark of a word for its first byte, so it runs eight bytes at
// a time (sixteen where the machine has SSE2) only on a little-endian machine; elsewhere, and for
// fewer than eight bytes, which cost less so, it takes the bytes one by one.
template <bool kRange, bool kSpaced>
[[gnu::always_inline]] inline size_t MarkedRun(const ByteClass& bytes, const char* text, size_t count,
                                               bool afterSpace) {
  if (std::endian::native != std::endian::little || count < kWord) {
    const size_t run = kRange ? RunLengthByteByByte(bytes, text, text + count) : count;
    return kSpaced ? FirstSpaceAfterSpaceByteByByte(text, text + run, afterSpace) : run;
  }
  // The space mark of the byte before the word, shifted into the word's lowest byte.
  uint64_t spaceBefore = kSpaced && afterSpace ? 0x80u : 0u;
  // A high bit on each byte that ends the run: the lowest is the first such byte, as the marks
  // of a gap and of a space after a space are exact.
  auto ends = [&](uint64_t word) {
    uint64_t marks = 0;
    if constexpr (kRange) {
      marks = OutsideMarks(word, bytes.first(), bytes.last());
      for (size_t g = 0; g < bytes.gapCount(); ++g) marks |= EqualMarks(word, bytes.gap(g));
    }
    if constexpr (kSpaced) {
      const uint64_t spaces = EqualMarks(word, ' ');
      marks |= spaces & ((spaces << 8) | spaceBefore);
      spaceBefore = spaces >> 56;
    }
    return marks;
  };
  size_t at = 0;
#if defined(__SSE2__)
  // The same marks, one bit a byte. Compared as signed bytes, those from 0x80 up are below
  // first, which is at least 0.
  if (count >= 16) {
    const __m128i first = _mm_set1_epi8(static_cast<char>(kRange ? bytes.first() : 0));
    const __m128i last = _mm_set1_epi8(static_cast<char>(kRange ? bytes.last() : 0));
    for (; at + 16 <= count; at += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
      uint32_t marks = 0;
      if constexpr (kRange) {
        __m128i outside = _mm_or_si128(_mm_cmplt_epi8(block, first), _mm_cmpgt_epi8(block, last));
        for (size_t g = 0; g < bytes.gapCount(); ++g)
          outside = _mm_or_si128(outside, _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(bytes.gap(g)))));
        marks = static_cast<uint32_t>(_mm_movemask_epi8(outside));
      }
      if constexpr (kSpaced) {
        const auto spaces = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(' '))));
        marks |= spaces & ((spaces << 1) | static_cast<uint32_t>(spaceBefore >> 7));
        spaceBefore = (spaces >> 15) << 7;  // as the words below take it
      }
      if (marks != 0) return at + static_cast<size_t>(std::countr_zero(marks));
    }
  }
#endif
  for (; at + kWord <= count; at += kWord) {
    uint64_t word;
    std::memcpy(&word, text + at, sizeof word);
    if (const uint64_t marks = ends(word); marks != 0) return at + static_cast<size_t>(std::countr_zero(marks)) / 8;
  }
  if (at == count) return at;
  // The bytes left, and a mark just past them, where the run ends if nothing before it does.
  const size_t left = count - at;
  const uint64_t marks = ends(ShortWord(text + at, left)) | uint64_t{0x80} << (left * 8);
  return at + static_cast<size_t>(std::countr_zero(marks)) / 8;
}

// The fast path of the scans over any other class: eight table answers at once, with no branch
// between them, and then the byte that ends the run one at a time. Reads only inside the text.
inline size_t TableRun(const ByteClass& bytes, const char* text, size_t count) {
  size_t at = 0;
  for (; at + kWord <= count; at += kWord) {
    unsigned all = 1;
    for (size_t k = 0; k < kWord; ++k) all &= bytes.Holds(static_cast<uint8_t>(text[at + k])) ? 1u : 0u;
    if (all == 0) break;
  }
  while (at < count && bytes.Holds(static_cast<uint8_t>(text[at]))) ++at;
  return at;
}

// The fast path of AllIn over a class of one ASCII range: as MarkedRun, but any mark answers, so
// the last block or word overlaps the one before it rather than the bytes left being taken
// apart; fewer than four bytes are taken one by one.
inline bool AsciiRangeAllIn(const ByteClass& bytes, const char* text, size_t count) {
  if (std::endian::native != std::endian::little || count < 4)
    return RunLengthByteByByte(bytes, text, text + count) == count;
  auto outside = [&](uint64_t word) {
    uint64_t marks = OutsideMarks(word, bytes.first(), bytes.last());
    for (size_t g = 0; g < bytes.gapCount(); ++g) marks |= EqualMarks(word, bytes.gap(g));
    return marks;
  };
#if defined(__SSE2__)
  if (count >= 16) {
    const __m128i first = _mm_set1_epi8(static_cast<char>(bytes.first()));
    const __m128i last = _mm_set1_epi8(static_cast<char>(bytes.last()));
    auto blockOutside = [&](const char* at) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      __m128i marks = _mm_or_si128(_mm_cmplt_epi8(block, first), _mm_cmpgt_epi8(block, last));
      for (size_t g = 0; g < bytes.gapCount(); ++g)
        marks = _mm_or_si128(marks, _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(bytes.gap(g)))));
      return marks;
    };
    __m128i marks = blockOutside(text + count - 16);
    for (size_t at = 0; at + 16 < count; at += 16) marks = _mm_or_si128(marks, blockOutside(text + at));
    return _mm_movemask_epi8(marks) == 0;
  }
#endif
  uint64_t marks = 0;
  if (count >= kWord) {
    uint64_t word;
    for (size_t at = 0; at + kWord < count; at += kWord) std::memcpy(&word, text + at, kWord), marks |= outside(word);
    std::memcpy(&word, text + count - kWord, kWord);
    return (marks | outside(word)) == 0;
  }
  uint32_t low, high;  // four to seven bytes, as two overlapping halves of one word
  std::memcpy(&low, text, sizeof low);
  std::memcpy(&high, text + count - 4, sizeof high);
  return outside(low | uint64_t{high} << 32) == 0;
}

}  // namespace byte_runs_detail

// The fast scans, answering as the plain versions above do.

inline size_t RunLength(const ByteClass& bytes, const char* begin, const char* end) {
  const auto count = static_cast<size_t>(end - begin);
  if (bytes.IsAsciiRange()) return byte_runs_detail::MarkedRun<true, false>(bytes, begin, count, false);
  return byte_runs_detail::TableRun(bytes, begin, count);
}

inline bool AllIn(const ByteClass& bytes, const char* begin, const char* end) {
  const auto count = static_cast<size_t>(end - begin);
  if (bytes.IsAsciiRange()) return byte_runs_detail::AsciiRangeAllIn(bytes, begin, count);
  return byte_runs_detail::TableRun(bytes, begin, count) == count;
}

inline size_t FirstSpaceAfterSpace(const char* begin, const char* end, bool afterSpace) {
  const auto count = static_cast<size_t>(end - begin);
  return byte_runs_detail::MarkedRun<false, true>(byte_runs_detail::kNoBytes, begin, count, afterSpace);
}

inline size_t SpacedRunLength(const ByteClass& bytes, const char* begin, const char* end, bool afterSpace) {
  const auto count = static_cast<size_t>(end - begin);
  if (bytes.IsAsciiRange()) return byte_runs_detail::MarkedRun<true, true>(bytes, begin, count, afterSpace);
  return FirstSpaceAfterSpace(begin, begin + byte_runs_detail::TableRun(bytes, begin, count), afterSpace);
}

}  // namespace sprintrender

#endif
