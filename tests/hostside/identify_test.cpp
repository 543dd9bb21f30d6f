// identify_test.cpp -- the verdict and reason for each kind of file: the samples, text, other
// formats' signatures, UTF-16, binary data, and the bounds of what is looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "hosting/identify.h"
#include "layout/failure.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using sprinthosting::Identification;
using sprinthosting::Identify;
using sprinthosting::IdentifyFile;
using sprinthosting::kIdentifyPrefixBytes;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// UTF-16 of Latin text, little- or big-endian, with or without its byte-order mark.
std::vector<uint8_t> Utf16(std::string_view text, bool little, bool mark) {
  std::vector<uint8_t> out;
  if (mark) out = little ? std::vector<uint8_t>{0xFF, 0xFE} : std::vector<uint8_t>{0xFE, 0xFF};
  for (char c : text) {
    out.push_back(little ? static_cast<uint8_t>(c) : 0);
    out.push_back(little ? 0 : static_cast<uint8_t>(c));
  }
  return out;
}

std::vector<uint8_t> WithPadding(std::string_view head, size_t size, uint8_t fill) {
  std::vector<uint8_t> out = Bytes(head);
  out.resize(size, fill);
  return out;
}

// A Windows executable's start: "MZ", and at 0x3C the offset of its "PE\0\0" header.
std::vector<uint8_t> WindowsExecutable() {
  std::vector<uint8_t> out(0x90, 0);
  out[0] = 'M';
  out[1] = 'Z';
  out[0x3C] = 0x80;
  out[0x80] = 'P';
  out[0x81] = 'E';
  return out;
}

// Bytes of a fixed generator, the same on every platform.
std::vector<uint8_t> RandomBytes(size_t count) {
  std::mt19937 generator(20261223);
  std::vector<uint8_t> out(count);
  for (uint8_t& b : out) b = static_cast<uint8_t>(generator() & 0xFF);
  return out;
}

const std::string kProse = "The reading room and the cafe close at five on Saturdays.\r\n"
                           "Members may reserve titles by telephone.\r\n";

const char* const kPlainCrLf = "plain text, CR LF line ends (no format line or attribute byte)";

struct Case {
  const char* name;
  std::vector<uint8_t> bytes;
  bool sprint;
  std::string reason;
};

std::string Example(const char* name) { return std::string(SPRINTFILTER_FIXTURE_DIR) + "/../../examples/" + name; }

TEST(Identify, VerdictAndReasonForEachKindOfFile) {
  const std::vector<uint8_t> random = RandomBytes(4096);
  const size_t randomNuls = static_cast<size_t>(std::count(random.begin(), random.end(), uint8_t{0}));
  std::vector<uint8_t> escapes = Bytes("\x1b[1mbold\x1b[0m and plain\r\n");

  const Case cases[] = {
      // The samples.
      {"sample.spr", ReadWhole(Example("sample.spr")), true, "4 format lines, 12 attribute bytes, CR LF line ends"},
      {"attributes.spr", ReadWhole(Example("attributes.spr")), true, "48 attribute bytes, CR LF line ends"},
      {"alignedtabs.spr", ReadWhole(Example("alignedtabs.spr")), true,
       "2 format lines, 4 attribute bytes, CR LF line ends"},
      {"formatlines.spr", ReadWhole(Example("formatlines.spr")), true,
       "10 format lines, 6 attribute bytes, CR LF line ends"},
      // Text.
      {"empty", {}, true, "an empty document"},
      {"prose, CR LF", Bytes(kProse), true, kPlainCrLf},
      {"prose, CR", Bytes("One paragraph.\rAnother.\r"), true,
       "plain text, CR line ends (no format line or attribute byte)"},
      {"one line, no end", Bytes("Hello"), true, "plain text, no line end (no format line or attribute byte)"},
      {"one LF", Bytes("Hello\n"), true, "plain text, LF line ends (no format line or attribute byte)"},
      {"Unix text", Bytes("first line\nsecond line\n"), false,
       "Unix text: LF line ends only, so its lines would run together"},
      {"LF text with a format line", Bytes("\vJ C\nTitle\nbody\n"), true, "1 format line"},
      {"format line with a CR, empty format line", Bytes("\vL5,R60\r\n\v\r\nText\r\n"), true,
       "2 format lines, CR LF line ends"},
      {"byte 11 in text is no format line", Bytes("a\vb c\r\n"), true, kPlainCrLf},
      {"no key letter", Bytes("\vX5\r\nText\r\n"), true, kPlainCrLf},
      {"format line too long", WithPadding("\vL", 300, 'x'), true,
       "plain text, no line end (no format line or attribute byte)"},
      {"prose beginning PK", Bytes("PKs are primary keys.\r\n"), true, kPlainCrLf},
      {"prose beginning MZ", Bytes("MZ is a short name.\r\n"), true, kPlainCrLf},
      {"DOS end-of-file mark", Bytes(kProse + "\x1a"), true, kPlainCrLf},
      {"NUL padding at the end", WithPadding(kProse, kProse.size() + 100, 0), true, kPlainCrLf},
      {"one stray control byte", Bytes(kProse + "\x07" + kProse), true, kPlainCrLf},
      // Other formats' signatures.
      {"ELF",
       Bytes(std::string("\x7f"
                         "ELF\x02\x01\x01",
                         7) +
             std::string(57, '\0')),
       false, "an ELF executable or library"},
      {"Windows executable", WindowsExecutable(), false, "a Windows executable (PE)"},
      {"PDF", Bytes("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n"), false, "a PDF document"},
      {"PostScript", Bytes("%!PS-Adobe-3.0\n"), false, "a PostScript document"},
      {"PNG", Bytes(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), false, "a PNG image"},
      {"JPEG", Bytes("\xff\xd8\xff\xe0"), false, "a JPEG image"},
      {"GIF", Bytes("GIF89a\x01"), false, "a GIF image"},
      {"ZIP", Bytes(std::string("PK\x03\x04\x14\0\0\0\x08\0", 10)), false,
       "a ZIP archive (or a document packed in one, such as .docx or .odt)"},
      {"OLE2", Bytes("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"), false,
       "an OLE2 compound file (such as a Word .doc or an Excel .xls)"},
      {"gzip", Bytes("\x1f\x8b\x08\x00"), false, "gzip-compressed data"},
      {"bzip2", Bytes("BZh91AY&SY"), false, "bzip2-compressed data"},
      {"BZh prose is text", Bytes("BZh is no word.\r\n"), true, kPlainCrLf},
      {"tar", WithPadding(std::string(257, 'a') + "ustar", 512, 0), false, "a tar archive"},
      {"RTF", Bytes("{\\rtf1\\ansi Hello}"), false, "an RTF document"},
      {"XML", Bytes("<?xml version=\"1.0\"?>\r\n"), false, "an XML document"},
      // UTF-16.
      {"UTF-16LE", Utf16("Hello\r\n", true, true), false, "UTF-16LE text (byte-order mark FF FE)"},
      {"UTF-16BE", Utf16("Hello\r\n", false, true), false, "UTF-16BE text (byte-order mark FE FF)"},
      {"UTF-16LE without a mark", Utf16(kProse, true, false), false,
       "UTF-16LE text without a byte-order mark (every second byte is NUL)"},
      {"UTF-16BE without a mark", Utf16(kProse, false, false), false,
       "UTF-16BE text without a byte-order mark (every second byte is NUL)"},
      // Binary data.
      {"random bytes", random, false, "binary data: " + std::to_string(randomNuls) + " NUL bytes"},
      {"a NUL inside text", Bytes(kProse + std::string(1, '\0') + kProse), false, "binary data: 1 NUL byte"},
      {"terminal escapes", escapes, false, "binary data: 2 control bytes without a meaning in a Sprint document"},
  };
  for (const Case& c : cases) {
    sprinthosting::Identification id = sprinthosting::Identify(c.bytes, true);
    EXPECT_EQ(id.sprint, c.sprint) << c.name << ": " << id.reason;
    EXPECT_EQ(id.reason, c.reason) << c.name;
  }
  ASSERT_GT(randomNuls, 0u);
}

// Two control bytes without a meaning are binary data when they are more than 1 in 100 bytes.
TEST(Identify, ShareOfMeaninglessControlBytes) {
  struct Share {
    size_t length;
    size_t controls;
    bool sprint;
  } shares[] = {{100, 1, true}, {200, 2, true}, {199, 2, false}, {1000, 10, true}, {1000, 11, false}, {50, 1, true}};
  for (const Share& s : shares) {
    std::vector<uint8_t> bytes(s.length, 'a');
    for (size_t i = 0; i < s.controls; ++i) bytes[i * 7 + 3] = 27;
    EXPECT_EQ(sprinthosting::Identify(bytes, true).sprint, s.sprint) << s.controls << " in " << s.length;
  }
}

// Only the prefix is looked at: what lies past it changes nothing, and the reason says so.
TEST(Identify, LooksAtTheFirstBytesOnly) {
  std::vector<uint8_t> bytes;
  while (bytes.size() < sprinthosting::kIdentifyPrefixBytes) bytes.insert(bytes.end(), kProse.begin(), kProse.end());
  bytes.resize(sprinthosting::kIdentifyPrefixBytes);
  bytes.insert(bytes.end(), 1000, 0);  // binary past the prefix
  sprinthosting::Identification id = sprinthosting::Identify(bytes, true);
  EXPECT_TRUE(id.sprint);
  EXPECT_EQ(id.reason, std::string(kPlainCrLf) + " in the first 65536 bytes");

  // NULs that run to the end of a prefix that is not the whole file are not padding.
  std::vector<uint8_t> cut = WithPadding(kProse, kProse.size() + 10, 0);
  EXPECT_EQ(sprinthosting::Identify(cut, false).reason,
            "binary data: 10 NUL bytes in the first " + std::to_string(cut.size()) + " bytes");
  EXPECT_TRUE(sprinthosting::Identify(cut, true).sprint);
}

std::FILE* TemporaryWith(const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::rewind(file);
  return file;
}

// IdentifyFile reads the prefix and one byte more (to know whether it is the whole file), and
// leaves the file at its start for the conversion.
TEST(Identify, FileIsLeftAtItsStart) {
  struct Sized {
    size_t size;
    bool sprint;
  } sizes[] = {{sprinthosting::kIdentifyPrefixBytes, true}, {sprinthosting::kIdentifyPrefixBytes + 1, false}};
  for (const Sized& s : sizes) {
    std::vector<uint8_t> bytes = WithPadding(kProse, s.size - 1, 'a');
    bytes.push_back(0);  // a last NUL: padding when it ends the prefix, not when it lies past
    if (s.size > sprinthosting::kIdentifyPrefixBytes) bytes[sprinthosting::kIdentifyPrefixBytes - 1] = 0;
    std::FILE* file = TemporaryWith(bytes);
    ASSERT_NE(file, nullptr);
    sprinthosting::Identification id = sprinthosting::IdentifyFile(file, "'doc'");
    EXPECT_EQ(id.sprint, s.sprint) << s.size << ": " << id.reason;
    EXPECT_EQ(std::ftell(file), 0) << s.size;
    std::fclose(file);
  }
}

TEST(Identify, OwnExecutableIsNoDocument) {
#ifdef _WIN32
  char self[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  ASSERT_GT(n, 0u);
  const char* expected = "a Windows executable (PE)";
  std::string path(self, n);
#else
  const char* expected = "an ELF executable or library";
  std::string path = "/proc/self/exe";
#endif
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  sprinthosting::Identification id = sprinthosting::IdentifyFile(file, "'self'");
  std::fclose(file);
  EXPECT_FALSE(id.sprint);
  EXPECT_EQ(id.reason, expected);
}

#ifndef _WIN32
// A directory opens on Linux but does not read: a Failure naming it.
TEST(Identify, UnreadableFileIsAFailure) {
  std::FILE* dir = std::fopen(SPRINTFILTER_FIXTURE_DIR, "rb");
  ASSERT_NE(dir, nullptr);
  try {
    sprinthosting::IdentifyFile(dir, "'fixtures'");
    ADD_FAILURE() << "no Failure";
  } catch (const sprintlayout::Failure& e) {
    EXPECT_EQ(std::string(e.what()).rfind("cannot read 'fixtures': ", 0), 0u) << e.what();
  }
  std::fclose(dir);
}
#endif

}  // namespace
