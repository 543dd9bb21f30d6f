// dos_code_pages_test.cpp -- the WebAssembly build's own tables of the DOS code pages, byte for
// byte against the platform's iconv, which the native builds decode with; and the names they answer.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "render/shared/dos_code_pages.h"

#ifndef _WIN32
#include <iconv.h>

namespace {

// iconv's character for one byte of page, or 0 when it maps none.
char32_t IconvCharacter(iconv_t cd, uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[8];
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || sizeof out - outLeft != 4) return 0;
  return static_cast<char32_t>(uint32_t{out[0]} | uint32_t{out[1]} << 8 | uint32_t{out[2]} << 16 |
                               uint32_t{out[3]} << 24);
}

TEST(DosCodePages, EveryByteAsIconvDecodesIt) {
  for (const char* name : {"CP437", "CP850", "CP852", "CP865", "CP866"}) {
    SCOPED_TRACE(name);
    const std::array<char32_t, 128>* table = sprintrender::DosCodePage(name);
    ASSERT_NE(table, nullptr);
    iconv_t cd = iconv_open("UTF-32LE", name);
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "iconv does not know " << name;
    for (int b = 0; b < 128; ++b) EXPECT_EQ(IconvCharacter(cd, static_cast<uint8_t>(b)), char32_t(b)) << "byte " << b;
    for (int b = 128; b < 256; ++b)
      EXPECT_EQ(IconvCharacter(cd, static_cast<uint8_t>(b)), (*table)[static_cast<size_t>(b - 128)]) << "byte " << b;
    iconv_close(cd);
  }
}

}  // namespace
#endif

namespace {

TEST(DosCodePages, TheNamesTheyAnswer) {
  struct Case {
    const char* name;
    bool known;
  };
  constexpr Case kCases[] = {
      {"CP437", true}, {"cp437", true},   {"IBM437", true},      {"ibm850", true},  {"852", true},     {"Cp865", true},
      {"CP866", true}, {"CP1252", false}, {"CP43", false},       {"CP4370", false}, {"IBM", false},    {"CP", false},
      {"", false},     {"CPX437", false}, {"ISO-8859-1", false}, {"UTF-8", false},  {"CP 437", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(sprintrender::DosCodePage(c.name) != nullptr, c.known) << '"' << c.name << '"';
  // Each name its own table.
  EXPECT_NE(sprintrender::DosCodePage("CP850"), sprintrender::DosCodePage("CP852"));
  EXPECT_EQ(sprintrender::DosCodePage("IBM866"), sprintrender::DosCodePage("866"));
}

}  // namespace
