// code_page.h -- the document's bytes as Unicode: one table of 256 characters, made by the
// platform's converter (iconv, or Windows's own) for the code page the user names.
//
// Internal to the host side. The filter passes bytes through unchanged; the renderers decode them
// here. A byte the code page does not map, and one that decodes to a control character (C0, DEL
// or C1), becomes U+FFFD: control characters must not reach a terminal or a page as such.
#ifndef SPRINTFILTER_RENDER_SHARED_CODE_PAGE_H
#define SPRINTFILTER_RENDER_SHARED_CODE_PAGE_H

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sprintrender {

// Documents of this format come from DOS.
inline constexpr const char* kDefaultEncoding = "CP437";

struct UnknownEncoding : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class CodePage {
 public:
  // Throws UnknownEncoding (naming it) when the platform's converter does not know the name, or
  // when the encoding is not a single-byte code page: every byte must stand alone for at most
  // one character (UTF-8, UTF-16, SHIFT_JIS and the stateful ISO-2022 forms do not).
  explicit CodePage(const std::string& name);

  const std::string& name() const { return name_; }
  char32_t CodePoint(uint8_t byte) const { return codePoints_[byte]; }
  std::string_view Utf8(uint8_t byte) const { return std::string_view(utf8_[byte].bytes, utf8_[byte].length); }
  // Writes the UTF-8 form of byte at `at`, which must have room for 4 bytes; the end.
  char* PutUtf8(char* at, uint8_t byte) const {
    const Encoded& e = utf8_[byte];
    std::memcpy(at, e.bytes, sizeof e.bytes);  // whole: a fixed-size copy
    return at + e.length;
  }

  // Every byte 0x20..0x7E is that ASCII character (true of the DOS and Windows pages and of
  // ISO 8859, not of EBCDIC): a run of such bytes is its own UTF-8.
  bool AsciiIsItself() const { return asciiIsItself_; }

  static constexpr char32_t kReplacement = 0xFFFD;

 private:
  struct Encoded {
    char bytes[4];
    uint8_t length;
  };
  std::string name_;
  std::array<char32_t, 256> codePoints_{};
  std::array<Encoded, 256> utf8_{};
  bool asciiIsItself_ = true;
};

// The code page of that name, built on first use and then shared by every document of the
// process, from any thread: a batch asks the converter 256 times per encoding, not per document.
// The latest few names are kept. Throws UnknownEncoding, as the constructor does.
std::shared_ptr<const CodePage> SharedCodePage(const std::string& name);

// A control character (C0, DEL or C1), which must not reach a terminal or a page as such.
constexpr bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace sprintrender

#endif
