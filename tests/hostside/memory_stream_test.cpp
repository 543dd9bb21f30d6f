// memory_stream_test.cpp -- sprintcat's in-memory host stream: reads, seeks from either end, tell.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosting/memory_stream.h"

namespace {

using sprinthosting::MemoryStream;

const std::vector<uint8_t> kTen = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

uint32_t Tell(sprinthosting::MemoryStream& s) {
  uint32_t position = 12345;
  EXPECT_EQ(s.ops.Tell(&s.ops, &position), 0);
  return position;
}

// Reads up to count bytes; what came back, or {-1} when Read failed.
std::vector<int> Read(sprinthosting::MemoryStream& s, uint32_t count) {
  std::vector<uint8_t> buffer(count + 4, 0xEE);
  uint32_t got = 99;
  if (s.ops.Read(&s.ops, buffer.data(), count, &got) != 0) return {-1};
  EXPECT_LE(got, count);
  EXPECT_EQ(buffer[got], 0xEE) << "Read wrote past the bytes it reported";
  return std::vector<int>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
}

TEST(MemoryStream, ReadsInPiecesAndGivesNothingPastTheEnd) {
  sprinthosting::MemoryStream s(kTen);
  EXPECT_EQ(Tell(s), 0u);
  EXPECT_EQ(Read(s, 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Read(s, 2048), (std::vector<int>{4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Tell(s), 10u);
  EXPECT_EQ(Read(s, 2048), std::vector<int>{});
  EXPECT_EQ(Tell(s), 10u);
}

TEST(MemoryStream, SeeksFromTheStartAndFromTheEnd) {
  struct Case {
    int32_t origin;
    int64_t offset;  // as the host passes it, 32 bits; negative steps back from the end
    int32_t result;
    uint32_t position;  // after the seek (unchanged when it failed)
  };
  const Case cases[] = {
      {0, 3, 0, 3},  {0, 0, 0, 0},  {0, 10, 0, 10}, {0, 4000, 0, 4000},                   // past the end is allowed
      {2, 0, 0, 10}, {2, -3, 0, 7}, {2, -10, 0, 0}, {2, 5, 0, 15},      {2, -11, -1, 6},  // before the start
      {1, 0, -1, 6}, {7, 0, -1, 6},  // origins the stream does not know
  };
  sprinthosting::MemoryStream s(kTen);
  for (const Case& c : cases) {
    if (c.result != 0) {
      ASSERT_EQ(s.ops.Seek(&s.ops, 0, 6), 0);  // a failed seek must leave this position
    }
    EXPECT_EQ(s.ops.Seek(&s.ops, c.origin, static_cast<uint32_t>(c.offset)), c.result)
        << "origin " << c.origin << " offset " << c.offset;
    EXPECT_EQ(Tell(s), c.position) << "origin " << c.origin << " offset " << c.offset;
  }
  ASSERT_EQ(s.ops.Seek(&s.ops, 2, static_cast<uint32_t>(-3)), 0);
  EXPECT_EQ(Read(s, 5), (std::vector<int>{7, 8, 9}));
  ASSERT_EQ(s.ops.Seek(&s.ops, 0, 4000), 0);
  EXPECT_EQ(Read(s, 5), std::vector<int>{});
}

TEST(MemoryStream, AnEmptyDocumentReadsNothing) {
  const std::vector<uint8_t> none;
  sprinthosting::MemoryStream s(none);
  EXPECT_EQ(Read(s, 2048), std::vector<int>{});
  EXPECT_EQ(s.ops.Seek(&s.ops, 2, 0), 0);
  EXPECT_EQ(Tell(s), 0u);
}

}  // namespace
