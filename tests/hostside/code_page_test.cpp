// code_page_test.cpp -- bytes 128 to 255 in the text form, for each tested code page, against the
// platform converter's own conversion, and the names the converter does not know.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosting/convert.h"
#include "hosting/memory_stream.h"
#include "linked_entries.h"
#include "render/shared/byte_runs.h"
#include "render/shared/code_page.h"
#include "sprintfilter.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace {

using sprintrender::CodePage;

// Bytes 128 to 255, sixteen to a paragraph.
std::vector<uint8_t> HighBytes() {
  std::vector<uint8_t> document;
  for (int b = 128; b < 256; ++b) {
    document.push_back(static_cast<uint8_t>(b));
    if (b % 16 == 15) document.insert(document.end(), {13, 10});
  }
  return document;
}

std::string TextIn(const std::string& encoding) {
  std::vector<uint8_t> document = HighBytes();
  sprinthosting::MemoryStream stream(document);
  sprintrender::StringOutput out;
  sprinthosting::ConvertOptions options;
  options.encoding = encoding;
  sprinthosting::Convert(sprinttest::kLinkedEntries, &stream.ops, options, out, "high bytes");
  return out.Take();
}

const char* const kPages[] = {"CP437", "CP850", "CP1252", "ISO-8859-1"};

#ifndef _WIN32
// What iconv itself makes of one byte, as UTF-8; U+FFFD where it maps none or gives a control.
std::string IconvByte(const char* page, uint8_t byte) {
  iconv_t cd = iconv_open("UTF-8", page);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << page;
  char in[1] = {static_cast<char>(byte)}, out[8];
  char *inPtr = in, *outPtr = out;
  size_t inLeft = 1, outLeft = sizeof out;
  size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  std::string utf8(out, sizeof out - outLeft);
  bool control = utf8.size() == 1 || (utf8.size() == 2 && utf8[0] == '\xC2' && static_cast<uint8_t>(utf8[1]) < 0xA0);
  if (done == static_cast<size_t>(-1) || utf8.empty() || control) return "\xEF\xBF\xBD";
  return utf8;
}

TEST(CodePage, HighBytesAsIconvConvertsThem) {
  for (const char* page : kPages) {
    std::string expected;
    for (int b = 128; b < 256; ++b) {
      expected += IconvByte(page, static_cast<uint8_t>(b));
      if (b % 16 == 15) expected += '\n';
    }
    EXPECT_EQ(TextIn(page), expected) << page;
  }
}
#endif

// A few characters every converter agrees on, so the Windows build is held to them too.
TEST(CodePage, KnownCharacters) {
  struct Known {
    const char* page;
    uint8_t byte;
    const char* utf8;
  };
  const Known known[] = {
      {"CP437", 0x82, "\xC3\xA9"},          {"CP437", 0xE1, "\xC3\x9F"},
      {"CP437", 0xC9, "\xE2\x95\x94"},      {"CP850", 0xD5, "\xC4\xB1"},
      {"CP850", 0x9B, "\xC3\xB8"},          {"CP1252", 0x80, "\xE2\x82\xAC"},
      {"CP1252", 0x93, "\xE2\x80\x9C"},     {"ISO-8859-1", 0xE9, "\xC3\xA9"},
      {"ISO-8859-1", 0x85, "\xEF\xBF\xBD"},  // a C1 control: never passed on as such
  };
  for (const Known& k : known)
    EXPECT_EQ(sprintrender::CodePage(k.page).Utf8(k.byte), k.utf8) << k.page << " byte " << int{k.byte};
  EXPECT_EQ(TextIn("CP437").substr(0, 6), "\xC3\x87\xC3\xBC\xC3\xA9");  // bytes 128, 129, 130
}

TEST(CodePage, UnknownNameIsRefusedByName) {
  try {
    sprintrender::CodePage page("NO-SUCH-PAGE");
    FAIL() << "an unknown code page was accepted";
  } catch (const sprintrender::UnknownEncoding& e) {
    EXPECT_STREQ(e.what(), "unknown encoding 'NO-SUCH-PAGE'");
  }
}

// A batch shares one page per encoding, whichever thread asks first; a name it does not know is
// refused every time, and never kept.
TEST(CodePage, SharedPagesAreBuiltOncePerName) {
  std::shared_ptr<const sprintrender::CodePage> first = sprintrender::SharedCodePage("CP850");
  std::vector<std::shared_ptr<const sprintrender::CodePage>> seen(8);
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = sprintrender::SharedCodePage("CP850"); });
  for (std::thread& t : threads) t.join();
  for (const auto& page : seen) EXPECT_EQ(page, first);
  EXPECT_NE(sprintrender::SharedCodePage("CP437"), first);
  const sprintrender::CodePage fresh("CP850");
  for (int b = 0; b < 256; ++b) EXPECT_EQ(first->Utf8(static_cast<uint8_t>(b)), fresh.Utf8(static_cast<uint8_t>(b)));
  for (int i = 0; i < 2; ++i) EXPECT_THROW(sprintrender::SharedCodePage("NO-SUCH-PAGE"), sprintrender::UnknownEncoding);
  // More names than are kept: the page first asked for is built again, and equal.
  for (const char* name :
       {"CP437", "CP852", "CP1252", "ISO-8859-1", "ISO-8859-2", "CP866", "CP1250", "CP1251", "CP865"})
    sprintrender::SharedCodePage(name);
  std::shared_ptr<const sprintrender::CodePage> again = sprintrender::SharedCodePage("CP850");
  EXPECT_NE(again, first);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(again->Utf8(static_cast<uint8_t>(b)), fresh.Utf8(static_cast<uint8_t>(b)));
}

}  // namespace

// The run of printable ASCII, against a byte-by-byte count, with the first other byte at every
// place of an eight-byte word and past it, for bytes just outside the range and far from it.
TEST(CodePage, PrintableAsciiRunStopsAtTheFirstOtherByte) {
  for (const int stop : {0x00, 0x09, 0x1F, 0x7F, 0x80, 0xA0, 0xFF}) {
    for (size_t length = 0; length <= 19; ++length) {
      for (size_t at = 0; at <= length; ++at) {
        std::string text(length, 'a');
        for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(i % 2 == 0 ? 0x20 : 0x7E);
        if (at < length) text[at] = static_cast<char>(stop);
        EXPECT_EQ(sprintrender::RunLength(sprintrender::kPrintableAscii, text.data(), text.data() + text.size()), at)
            << "byte " << stop << " at " << at;
      }
    }
  }
}

TEST(CodePage, AsciiIsItselfInTheDosPagesNotInEbcdic) {
  EXPECT_TRUE(sprintrender::CodePage("CP437").AsciiIsItself());
  EXPECT_TRUE(sprintrender::CodePage("CP1252").AsciiIsItself());
  EXPECT_FALSE(sprintrender::CodePage("CP037").AsciiIsItself());
}
