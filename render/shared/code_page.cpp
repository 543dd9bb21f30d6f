// code_page.cpp -- building the 256-entry table through iconv, or MultiByteToWideChar on Windows.
#include "render/shared/code_page.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "render/shared/shown_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

#ifdef __EMSCRIPTEN__
#include <optional>

#include "render/shared/dos_code_pages.h"
#endif

namespace sprintrender {

namespace {

// Escaped: a name given by the user may hold bytes a terminal acts on.
std::string Quoted(const std::string& name) { return "'" + ShownText(name) + "'"; }

#ifdef _WIN32
// Windows names code pages by number: CP437, IBM850, windows-1252, ISO-8859-1, latin1, ...
unsigned CodePageNumber(const std::string& name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto digitsAfter = [&](std::string_view prefix) -> unsigned {
    if (n.size() <= prefix.size() || n.compare(0, prefix.size(), prefix) != 0) return 0;
    unsigned value = 0;
    for (size_t i = prefix.size(); i < n.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(n[i])) || value > 100000) return 0;
      value = value * 10 + static_cast<unsigned>(n[i] - '0');
    }
    return value;
  };
  if (n == "latin1" || n == "latin-1") return 28591;
  if (unsigned part = digitsAfter("iso-8859-"); part >= 1 && part <= 16) return 28590 + part;
  if (unsigned part = digitsAfter("iso8859-"); part >= 1 && part <= 16) return 28590 + part;
  for (std::string_view prefix : {"cp", "ibm", "windows-", "ms-", "x-cp"})
    if (unsigned number = digitsAfter(prefix)) return number;
  return 0;
}

// One byte through the code page: the character, or 0 when the page does not map it.
class Converter {
 public:
  explicit Converter(const std::string& name) : page_(CodePageNumber(name)) {
    CPINFO info;
    if (page_ == 0 || !IsValidCodePage(page_) || !GetCPInfo(page_, &info))
      throw UnknownEncoding("unknown encoding " + Quoted(name));
    if (info.MaxCharSize != 1)
      throw UnknownEncoding("not a single-byte code page, since its characters take up to " +
                            std::to_string(info.MaxCharSize) + " bytes: " + Quoted(name));
  }
  char32_t Convert(uint8_t byte) const {
    char in = static_cast<char>(byte);
    wchar_t out[2];
    int n = MultiByteToWideChar(page_, MB_ERR_INVALID_CHARS, &in, 1, out, 2);
    return n == 1 ? static_cast<char32_t>(out[0]) : 0;
  }

 private:
  unsigned page_;
};
#else
// What one byte alone gives through iconv.
enum class ByteAlone { kCharacter, kUnmapped, kIncomplete, kNoCharacter, kSeveral };

class IconvConverter {
 public:
  explicit IconvConverter(const std::string& name) : cd_(iconv_open("UTF-32LE", name.c_str())) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw UnknownEncoding("unknown encoding " + Quoted(name));
    // A code page here gives each byte its own character: a byte that starts a longer sequence,
    // or that shifts a state instead of standing for a character, says the encoding is not one.
    for (int b = 0; b < 256; ++b) {
      char32_t ignored;
      const ByteAlone alone = ConvertAlone(static_cast<uint8_t>(b), &ignored);
      const char* why = alone == ByteAlone::kIncomplete    ? " begins a sequence of more than one byte"
                        : alone == ByteAlone::kNoCharacter ? " stands for no character (a shift of state)"
                        : alone == ByteAlone::kSeveral     ? " stands for more than one character"
                                                           : nullptr;
      if (why != nullptr) {
        iconv_close(cd_);
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(b));
        throw UnknownEncoding("not a single-byte code page, since byte " + std::string(byte) + why + ": " +
                              Quoted(name));
      }
    }
  }
  ~IconvConverter() { iconv_close(cd_); }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  // The character of byte, or 0 when the page does not map it.
  char32_t Convert(uint8_t byte) const {
    char32_t c = 0;
    return ConvertAlone(byte, &c) == ByteAlone::kCharacter ? c : 0;
  }

 private:
  ByteAlone ConvertAlone(uint8_t byte, char32_t* c) const {
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[16];
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh state for every byte
    const size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
    if (result == static_cast<size_t>(-1)) return errno == EINVAL ? ByteAlone::kIncomplete : ByteAlone::kUnmapped;
    // What a converter holds back for the end of the input (a base waiting for its accent).
    iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
    const size_t produced = sizeof out - outLeft;
    if (produced == 0) return ByteAlone::kNoCharacter;
    if (produced != 4) return ByteAlone::kSeveral;
    *c = static_cast<char32_t>(uint32_t{out[0]} | uint32_t{out[1]} << 8 | uint32_t{out[2]} << 16 |
                               uint32_t{out[3]} << 24);
    return ByteAlone::kCharacter;
  }

  iconv_t cd_;
};
#ifdef __EMSCRIPTEN__
// The WebAssembly build's C library knows some DOS code pages and lacks others (CP852, CP865):
// all five come from tables of our own, the same as iconv's on Linux. Any other name goes to the
// library's iconv, which refuses a page that is not single-byte, as everywhere.
class Converter {
 public:
  explicit Converter(const std::string& name) : dos_(DosCodePage(name)) {
    if (dos_ == nullptr) iconv_.emplace(name);
  }
  char32_t Convert(uint8_t byte) const {
    if (dos_ == nullptr) return iconv_->Convert(byte);
    return byte < 128 ? char32_t{byte} : (*dos_)[byte - 128u];
  }

 private:
  const std::array<char32_t, 128>* dos_;
  std::optional<IconvConverter> iconv_;
};
#else
using Converter = IconvConverter;
#endif
#endif

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

CodePage::CodePage(const std::string& name) : name_(name) {
  // The empty name is the locale's own charset to iconv; a NUL would cut the name short.
  if (name.empty()) throw UnknownEncoding("no encoding named: ''");
  if (name.find('\0') != std::string::npos) throw UnknownEncoding("unknown encoding (a name with a NUL byte)");
  Converter converter(name);
  for (int b = 0; b < 256; ++b) {
    char32_t c = converter.Convert(static_cast<uint8_t>(b));
    if (c == 0 || IsControlCharacter(c) || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = kReplacement;
    codePoints_[static_cast<size_t>(b)] = c;
    std::string encoded;
    AppendUtf8(encoded, c);
    Encoded& e = utf8_[static_cast<size_t>(b)];
    std::memcpy(e.bytes, encoded.data(), encoded.size());
    e.length = static_cast<uint8_t>(encoded.size());
    if (b >= 0x20 && b <= 0x7E && c != static_cast<char32_t>(b)) asciiIsItself_ = false;
  }
}

namespace {

constexpr size_t kKeptCodePages = 8;  // more encodings than this in one process are rare

std::mutex keptLock;
std::vector<std::shared_ptr<const CodePage>> kept;  // the latest used last

}  // namespace

std::shared_ptr<const CodePage> SharedCodePage(const std::string& name) {
  std::lock_guard<std::mutex> hold(keptLock);
  for (auto it = kept.begin(); it != kept.end(); ++it)
    if ((*it)->name() == name) {
      std::shared_ptr<const CodePage> found = *it;
      kept.erase(it);
      kept.push_back(found);
      return found;
    }
  auto made = std::make_shared<const CodePage>(name);  // an unknown name throws, and is not kept
  if (kept.size() == kKeptCodePages) kept.erase(kept.begin());
  kept.push_back(made);
  return made;
}

}  // namespace sprintrender
