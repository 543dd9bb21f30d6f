// byte_runs_test.cpp -- the fast byte scans against their plain loops, for every class the forms
// scan: each byte value at each place of every text up to 40 bytes from every start, in buffers of
// the exact size, so that a read past the end is caught where the tests run under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/shared/byte_runs.h"
#include "render/shared/code_page.h"

namespace {

using sprintrender::ByteClass;

constexpr size_t kMaxLength = 40;
constexpr int kByteValues = 256;

struct FormClass {
  const char* name;
  ByteClass bytes;
  bool asciiRange;  // the shape the fast path of eight or sixteen bytes at once takes
};

// The classes the forms scan: the fixed ones, and those a code page makes, which are the fixed
// ones where ASCII is itself and others in EBCDIC.
std::vector<FormClass> FormClasses() {
  const sprintrender::CodePage dos("CP437"), ebcdic("CP037");
  return {
      {"text", sprintrender::kPrintableAscii, true},
      {"HTML prose", sprintrender::kHtmlText, true},
      {"HTML word", sprintrender::kHtmlWordText, true},
      {"RTF", sprintrender::kRtfText, true},
      {"Markdown", sprintrender::kMarkdownText, false},
      {"JSON", sprintrender::kJsonText, true},
      {"HTML prose in CP437", ThemselvesIn(dos, sprintrender::kHtmlText), true},
      {"HTML prose in CP037", ThemselvesIn(ebcdic, sprintrender::kHtmlText), false},
      {"HTML word in CP037", ThemselvesIn(ebcdic, sprintrender::kHtmlWordText), false},
      {"RTF in CP037", ThemselvesIn(ebcdic, sprintrender::kRtfText), false},
  };
}

// Text to sweep over: the class's members in turn (each next to others, the space among them),
// or its lowest and highest member by turns, where a borrow or a carry between bytes would show.
std::string Background(const ByteClass& bytes, bool edges, size_t length) {
  std::string members;
  for (int byte = 0; byte < kByteValues; ++byte)
    if (bytes.Holds(static_cast<uint8_t>(byte))) members += static_cast<char>(byte);
  if (members.empty()) members = "a";
  std::string text(length, ' ');
  for (size_t i = 0; i < length; ++i)
    text[i] = edges ? (i % 2 == 0 ? members.front() : members.back()) : members[(i * 7) % members.size()];
  return text;
}

// Every scan of [begin, end), fast and plain, for a class and the space before (the scan for a
// space after a space, which has no class, where spaces is set); the first that differs is
// reported with what it was given.
void ExpectScansAgree(const char* name, const ByteClass& bytes, const char* begin, const char* end, size_t start,
                      bool spaces) {
  const auto where = [&] {
    return std::string(name) + " on '" + std::string(begin, end) + "' from " + std::to_string(start);
  };
  if (RunLength(bytes, begin, end) != RunLengthByteByByte(bytes, begin, end)) {
    ADD_FAILURE() << "RunLength, " << where();
    return;
  }
  if (AllIn(bytes, begin, end) != AllInByteByByte(bytes, begin, end)) {
    ADD_FAILURE() << "AllIn, " << where();
    return;
  }
  for (const bool afterSpace : {false, true}) {
    if (SpacedRunLength(bytes, begin, end, afterSpace) != SpacedRunLengthByteByByte(bytes, begin, end, afterSpace)) {
      ADD_FAILURE() << "SpacedRunLength after space " << afterSpace << ", " << where();
      return;
    }
    if (spaces && sprintrender::FirstSpaceAfterSpace(begin, end, afterSpace) !=
                      sprintrender::FirstSpaceAfterSpaceByteByByte(begin, end, afterSpace)) {
      ADD_FAILURE() << "FirstSpaceAfterSpace after space " << afterSpace << ", " << where();
      return;
    }
  }
}

}  // namespace

TEST(ByteRuns, EachFormClassTakesTheFastPathItIsMeantFor) {
  for (const FormClass& form : FormClasses()) EXPECT_EQ(form.bytes.IsAsciiRange(), form.asciiRange) << form.name;
}

// The forms scan with the fixed class where ASCII is itself, and with the code page's elsewhere:
// the two must be the same class there.
TEST(ByteRuns, ACodePageWhereAsciiIsItselfMakesTheFixedClasses) {
  const sprintrender::CodePage dos("CP437");
  ASSERT_TRUE(dos.AsciiIsItself());
  for (const ByteClass* fixed : {&sprintrender::kHtmlText, &sprintrender::kHtmlWordText, &sprintrender::kRtfText}) {
    const ByteClass made = ThemselvesIn(dos, *fixed);
    for (int byte = 0; byte < kByteValues; ++byte)
      EXPECT_EQ(made.Holds(static_cast<uint8_t>(byte)), fixed->Holds(static_cast<uint8_t>(byte))) << byte;
  }
}

// The plain loops, on the cases that say what they mean.
TEST(ByteRuns, PlainLoopsEndWhereTheClassOrASecondSpaceEnds) {
  struct Case {
    std::string_view text;
    bool afterSpace;
    size_t run, spacedRun, firstSpaceAfterSpace;
  };
  const Case kCases[] = {
      {"", false, 0, 0, 0},    {"a&b", false, 1, 1, 3},        {"ab  c", false, 5, 3, 3},  {" ab", true, 3, 0, 0},
      {" ab", false, 3, 3, 3}, {"a b c\xE9 ", false, 5, 5, 7}, {"a b  c&", true, 6, 4, 4},
  };
  for (const Case& c : kCases) {
    const char* const begin = c.text.data();
    const char* const end = begin + c.text.size();
    EXPECT_EQ(RunLengthByteByByte(sprintrender::kHtmlText, begin, end), c.run) << c.text;
    EXPECT_EQ(SpacedRunLengthByteByByte(sprintrender::kHtmlText, begin, end, c.afterSpace), c.spacedRun) << c.text;
    EXPECT_EQ(sprintrender::FirstSpaceAfterSpaceByteByByte(begin, end, c.afterSpace), c.firstSpaceAfterSpace) << c.text;
  }
}

// Each byte value at each place of the scanned text, every length from 0 to kMaxLength, from every
// start in a buffer that ends where the text does; and the background alone.
TEST(ByteRuns, FastScansAnswerAsThePlainLoopsForEveryByteAtEveryPlace) {
  const std::vector<FormClass> forms = FormClasses();
  for (const FormClass& form : forms) {
    const bool spaces = &form == &forms.front();  // text's: every printable byte beside a space
    for (const bool edges : {false, true}) {
      for (size_t length = 0; length <= kMaxLength; ++length) {
        const std::string background = Background(form.bytes, edges, length);
        auto buffer = std::make_unique<char[]>(length);  // exact: a read past the end is caught
        for (size_t start = 0; start <= length; ++start) {
          std::memcpy(buffer.get(), background.data(), length);
          const char* const begin = buffer.get() + start;
          const char* const end = buffer.get() + length;
          ExpectScansAgree(form.name, form.bytes, begin, end, start, spaces);
          for (size_t place = start; place < length; ++place) {
            for (int value = 0; value < kByteValues; ++value) {
              buffer[place] = static_cast<char>(value);
              ExpectScansAgree(form.name, form.bytes, begin, end, start, spaces);
            }
            buffer[place] = background[place];
          }
        }
      }
    }
  }
}
