// code_page.cpp -- building the 256-entry table through iconv, or MultiByteToWideChar on Windows.
#include "code_page.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

#ifdef __EMSCRIPTEN__
#include <optional>

#include "dos_code_pages.h"
#endif

namespace sprintlayout {

namespace {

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
    if (page_ == 0 || !IsValidCodePage(page_) || !GetCPInfo(page_, &info) || info.MaxCharSize != 1)
      throw UnknownEncoding("unknown encoding '" + name + "'");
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
class IconvConverter {
 public:
  explicit IconvConverter(const std::string& name) : cd_(iconv_open("UTF-32LE", name.c_str())) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw UnknownEncoding("unknown encoding '" + name + "'");
  }
  ~IconvConverter() { iconv_close(cd_); }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  char32_t Convert(uint8_t byte) const { return Decode(byte, nullptr); }
  // Whether byte only begins a character of more than one byte: the page is not single-byte.
  bool BeginsLongerCharacter(uint8_t byte) const {
    bool incomplete = false;
    Decode(byte, &incomplete);
    return incomplete;
  }

 private:
  char32_t Decode(uint8_t byte, bool* incomplete) const {
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8];
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh state for every byte
    size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
    if (incomplete != nullptr) *incomplete = result == static_cast<size_t>(-1) && errno == EINVAL;
    if (result == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 4)
      return 0;  // not mapped, or more than one character: no single character for this byte
    return static_cast<char32_t>(uint32_t{out[0]} | uint32_t{out[1]} << 8 | uint32_t{out[2]} << 16 | uint32_t{out[3]} << 24);
  }

  iconv_t cd_;
};
#ifdef __EMSCRIPTEN__
// The WebAssembly build's C library knows some DOS code pages and lacks others (CP852, CP865):
// all five come from tables of our own, the same as iconv's on Linux. Any other name goes to the
// library's iconv, and a page in which a byte only begins a longer character is refused, as the
// Windows build refuses it: one byte must be one character.
class Converter {
 public:
  explicit Converter(const std::string& name) : dos_(DosCodePage(name)) {
    if (dos_ != nullptr) return;
    iconv_.emplace(name);
    for (int b = 0; b < 256; ++b)
      if (iconv_->BeginsLongerCharacter(static_cast<uint8_t>(b))) throw UnknownEncoding("unknown encoding '" + name + "'");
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

}  // namespace sprintlayout
