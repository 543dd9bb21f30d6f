// info_test.cpp -- VwGetInfo: what each query code writes, byte for byte, and what it leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "sprintfilter.h"

namespace {

// The answer goes one byte into a buffer of sentinels, so that a write before the answer, or
// one byte past it, shows. Two sentinels, so that a written byte equal to one of them still shows.
constexpr size_t kBufferSize = 32;
constexpr size_t kAnswerAt = 1;
constexpr std::array<uint8_t, 2> kSentinels = {0xA5, 0x5A};

using Buffer = std::array<uint8_t, kBufferSize>;

struct Answer {
  uint32_t result;
  Buffer buffer;
  uint8_t sentinel;
  // The bytes written at the answer's place, up to the last one that differs from the sentinel.
  size_t WrittenLength() const {
    size_t n = kBufferSize - kAnswerAt;
    while (n > 0 && buffer[kAnswerAt + n - 1] == sentinel) --n;
    return n;
  }
  std::vector<uint8_t> Bytes(size_t n) const {
    return {buffer.begin() + kAnswerAt, buffer.begin() + static_cast<std::ptrdiff_t>(kAnswerAt + n)};
  }
};

VwGetInfoFn FromEntryTable() {
  std::array<VwEntry, SF_ENTRY_COUNT> table{};
  VwGetRtns(table.data(), SF_ENTRY_COUNT);
  return reinterpret_cast<VwGetInfoFn>(table[SF_ENTRY_GET_INFO]);
}

struct Path {
  const char* name;
  VwGetInfoFn getInfo;
};
const Path kPaths[] = {{"exported", VwGetInfo}, {"entry table", FromEntryTable()}};

Answer Ask(VwGetInfoFn getInfo, uint16_t code, uint8_t sentinel) {
  Answer a{0, {}, sentinel};
  a.buffer.fill(sentinel);
  a.result = getInfo(a.buffer.data() + kAnswerAt, code);
  return a;
}

// Checks, on both paths and under both sentinels, that `code` answers 1 and writes exactly
// `expected` and nothing else.
void ExpectAnswer(uint16_t code, const std::vector<uint8_t>& expected) {
  for (const Path& path : kPaths) {
    for (uint8_t sentinel : kSentinels) {
      SCOPED_TRACE(std::string(path.name) + ", code " + std::to_string(code) + ", sentinel " +
                   std::to_string(sentinel));
      const Answer a = Ask(path.getInfo, code, sentinel);
      EXPECT_EQ(a.result, 1u);
      EXPECT_EQ(a.buffer[0], sentinel) << "wrote before the answer";
      Buffer want;
      want.fill(sentinel);
      std::copy(expected.begin(), expected.end(), want.begin() + kAnswerAt);
      EXPECT_EQ(a.buffer, want);
    }
  }
}

std::vector<uint8_t> Le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
std::vector<uint8_t> Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

TEST(Info, SixteenBitAnswers) {
  struct {
    uint16_t code, value;
  } const cases[] = {{1, 36}, {2, 176}, {3, 0}, {4, 400}, {5, 440}, {6, 1}, {10, 0}, {11, 0}};
  for (const auto& c : cases) ExpectAnswer(c.code, Le16(c.value));
}

TEST(Info, FileIdsOneWordNoTerminator) { ExpectAnswer(SF_INFO_FILE_IDS, Le16(1022)); }

// Code 3 writes a 16-bit 0 where code 13 writes a 32-bit 0.
TEST(Info, ThirtyTwoBitAnswers) {
  ExpectAnswer(SF_INFO_MARKER, Le32(SF_FILTER_MARKER));
  ExpectAnswer(13, Le32(0));
}

TEST(Info, CodesOutsideOneToThirteenWriteNothing) {
  for (const Path& path : kPaths) {
    for (uint8_t sentinel : kSentinels) {
      Buffer untouched;
      untouched.fill(sentinel);
      for (uint32_t code = 0; code <= UINT16_MAX; code = code == 0 ? 14 : code + 1) {
        const Answer a = Ask(path.getInfo, static_cast<uint16_t>(code), sentinel);
        if (a.result != 0 || a.buffer != untouched) {
          ADD_FAILURE() << path.name << ": code " << code << " answered " << a.result;
          break;
        }
      }
    }
  }
}

// The build date and time: the text with its NUL, and not one byte more.
void ExpectBuildText(uint16_t code, size_t length, const std::regex& form) {
  for (const Path& path : kPaths) {
    for (uint8_t sentinel : kSentinels) {
      SCOPED_TRACE(std::string(path.name) + ", code " + std::to_string(code));
      const Answer a = Ask(path.getInfo, code, sentinel);
      EXPECT_EQ(a.result, 1u);
      EXPECT_EQ(a.buffer[0], sentinel);
      EXPECT_EQ(a.WrittenLength(), length + 1);
      EXPECT_EQ(a.buffer[kAnswerAt + length], 0) << "no NUL after the text";
      const std::vector<uint8_t> text = a.Bytes(length);
      EXPECT_TRUE(std::regex_match(std::string(text.begin(), text.end()), form))
          << std::string(text.begin(), text.end());
    }
  }
}

TEST(Info, BuildDateText) {
  // "Mmm dd yyyy": English month, day padded with a space below 10.
  ExpectBuildText(SF_INFO_BUILD_DATE, 11,
                  std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ( [1-9]|[12][0-9]|3[01]) [0-9]{4}"));
}

TEST(Info, BuildTimeText) {
  ExpectBuildText(SF_INFO_BUILD_TIME, 8, std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]"));
}

}  // namespace
