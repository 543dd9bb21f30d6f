// file_stream_test.cpp -- the file stream served from its windows answers every operation as the
// file itself does (stdio on a second handle is the oracle), a whole reading through it gives the
// trace the in-memory stream gives, and a file shrunk while it is read fails the read, not the
// process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "hosting/convert.h"
#include "hosting/file_stream.h"
#include "hosting/memory_stream.h"
#include "linked_entries.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// A file of its own with these bytes, gone with the test.
class TempFile {
 public:
  explicit TempFile(const std::vector<uint8_t>& bytes) {
    // Named for the test too: ctest runs this program's tests side by side, each a process.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    path_ = testing::TempDir() + "file_stream_test_" + test->test_suite_name() + "." + test->name() + "_" +
            std::to_string(++made_) + ".spr";
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  static inline int made_ = 0;
  std::string path_;
};

// The samples one after another, over and over: every kind of call, past the read window many times.
std::vector<uint8_t> Samples(size_t atLeast) {
  std::vector<uint8_t> all;
  while (all.size() < atLeast)
    for (const char* name : {"sample", "attributes", "alignedtabs", "formatlines", "forms"}) {
      std::FILE* f = std::fopen((std::string(SPRINTFILTER_EXAMPLES_DIR "/") + name + ".spr").c_str(), "rb");
      if (f == nullptr) return all;
      for (int c; (c = std::fgetc(f)) != EOF;) all.push_back(static_cast<uint8_t>(c));
      std::fclose(f);
    }
  return all;
}

std::vector<uint8_t> Numbered(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>('a' + i % 26);
  return bytes;
}

#ifndef _WIN32
constexpr int32_t kFromStart = 0, kFromCurrent = 1, kFromEnd = 2;

// One host-stream operation and its argument.
struct Op {
  enum Kind { kRead, kSeek, kTell } kind;
  int32_t origin;  // kSeek
  uint32_t value;  // kRead: the count; kSeek: the offset
};

// What the file itself answers: the same operation through stdio, as the stream's stdio path does.
struct Answer {
  bool ok;
  uint32_t got;  // Read: the bytes given; Tell: the offset
  std::vector<uint8_t> bytes;
  bool operator==(const Answer&) const = default;
};

Answer OnStdio(std::FILE* f, const Op& op) {
  switch (op.kind) {
    case Op::kRead: {
      std::vector<uint8_t> into(op.value);
      const size_t n = std::fread(into.data(), 1, op.value, f);
      into.resize(n);
      return {!std::ferror(f), static_cast<uint32_t>(n), into};
    }
    case Op::kSeek: {
      std::clearerr(f);
      if (op.origin == kFromStart) return {fseeko(f, off_t{op.value}, SEEK_SET) == 0, 0, {}};
      if (op.origin == kFromEnd) return {fseeko(f, off_t{static_cast<int32_t>(op.value)}, SEEK_END) == 0, 0, {}};
      return {false, 0, {}};
    }
    case Op::kTell: return {true, static_cast<uint32_t>(ftello(f)), {}};
  }
  return {};
}

Answer OnStream(HostStream* s, const Op& op) {
  switch (op.kind) {
    case Op::kRead: {
      std::vector<uint8_t> into(op.value);
      uint32_t got = 0;
      const bool ok = s->Read(s, into.data(), op.value, &got) == 0;
      into.resize(got);
      return {ok, got, into};
    }
    case Op::kSeek: return {s->Seek(s, op.origin, op.value) == 0, 0, {}};
    case Op::kTell: {
      uint32_t at = 0;
      const bool ok = s->Tell(s, &at) == 0;
      return {ok, at, {}};
    }
  }
  return {};
}

// A file smaller than a window, one that fills it, and one of several windows, read across their
// edges, back over them, to and fro between a row and its format line far before, and in one read
// larger than the windows: all answer as the file does.
TEST(FileStream, TheWindowsAnswerAsTheFileItself) {
  constexpr uint32_t kWindow = sprinthosting::FileWindows::kBytes;
  for (const uint32_t size : {10000u, 200000u, kWindow, 3 * kWindow + 77}) {
    SCOPED_TRACE(size);
    TempFile file(Numbered(size));
    const uint32_t minus5 = static_cast<uint32_t>(-5),
                   beforeStart = static_cast<uint32_t>(-static_cast<int32_t>(size) - 1);
    // clang-format off
    const Op ops[] = {
        {Op::kTell, 0, 0},           {Op::kRead, 0, 2048},           {Op::kRead, 0, 0},
        {Op::kTell, 0, 0},           {Op::kSeek, kFromStart, 9000},  {Op::kRead, 0, 2048},  // short: 1000
        {Op::kRead, 0, 2048},        {Op::kTell, 0, 0},              {Op::kSeek, kFromStart, size + 100},
        {Op::kRead, 0, 16},          {Op::kTell, 0, 0},              {Op::kSeek, kFromEnd, minus5},
        {Op::kRead, 0, 16},          {Op::kSeek, kFromEnd, 0},       {Op::kTell, 0, 0},
        {Op::kSeek, kFromEnd, beforeStart},                          {Op::kSeek, kFromCurrent, 0},
        {Op::kTell, 0, 0},           {Op::kSeek, kFromStart, 1},     {Op::kRead, 0, 2047},
        {Op::kSeek, kFromStart, kWindow - 1000},                     {Op::kRead, 0, 2048},  // across an edge
        {Op::kSeek, kFromStart, kWindow - 3000},                     {Op::kRead, 0, 2048},  // back before it
        {Op::kSeek, kFromStart, 2 * kWindow + 5},                    {Op::kRead, 0, 2048},
        {Op::kSeek, kFromStart, 100},                                {Op::kRead, 0, 2048},  // far back
        {Op::kSeek, kFromStart, 2 * kWindow + 2053},                 {Op::kRead, 0, 2048},  // and on,
        {Op::kSeek, kFromStart, 1},                                  {Op::kRead, 0, 64},    // as rows do
        {Op::kSeek, kFromStart, 3 * kWindow - 10},                   {Op::kRead, 0, 2048},
        {Op::kSeek, kFromStart, 1},                                  {Op::kRead, 0, 64},
        {Op::kSeek, kFromStart, 0},  {Op::kRead, 0, size + 1},       {Op::kTell, 0, 0},
    };
    // clang-format on
    sprinthosting::DocumentFile document(file.path());
    sprinthosting::FileStream stream(document.file());
    ASSERT_TRUE(stream.windows.held());
    std::FILE* oracle = std::fopen(file.path().c_str(), "rb");
    ASSERT_NE(oracle, nullptr);
    for (size_t i = 0; i < std::size(ops); ++i) {
      const Answer want = OnStdio(oracle, ops[i]), got = OnStream(&stream.ops, ops[i]);
      EXPECT_EQ(got.ok, want.ok) << "operation " << i;
      EXPECT_EQ(got.got, want.got) << "operation " << i;
      EXPECT_TRUE(got.bytes == want.bytes) << "operation " << i;
    }
    std::fclose(oracle);
    EXPECT_NE(stream.error, 0);  // the seek before the start was refused, and kept
  }
}

// Shrunk after the first window was filled: what that window holds reads as before, what the file
// has lost fails with EIO, and a fill from what is left gives what is left, then fails at its end.
TEST(FileStream, AShrunkFileFailsTheReadNotTheProcess) {
  const uint32_t size = 3u << 20, shrunk = 100000;
  const std::vector<uint8_t> bytes = Numbered(size);
  TempFile file(bytes);
  sprinthosting::DocumentFile document(file.path());
  sprinthosting::FileStream stream(document.file());
  ASSERT_TRUE(stream.windows.held());
  std::vector<uint8_t> window(2048);
  uint32_t got = 0;
  ASSERT_EQ(stream.ops.Read(&stream.ops, window.data(), 2048, &got), 0);
  ASSERT_EQ(truncate(file.path().c_str(), shrunk), 0);
  ASSERT_EQ(stream.ops.Seek(&stream.ops, kFromStart, 2u << 20), 0);
  EXPECT_NE(stream.ops.Read(&stream.ops, window.data(), 2048, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(stream.error, EIO);
  for (const uint32_t at : {2048u, shrunk - 30000}) {
    ASSERT_EQ(stream.ops.Seek(&stream.ops, kFromStart, at), 0);
    EXPECT_EQ(stream.ops.Read(&stream.ops, window.data(), 2048, &got), 0);
    EXPECT_EQ(got, 2048u);
    EXPECT_TRUE(std::equal(window.begin(), window.end(), bytes.begin() + at)) << at;
  }
  ASSERT_EQ(stream.ops.Seek(&stream.ops, kFromStart, shrunk - 2000), 0);
  EXPECT_NE(stream.ops.Read(&stream.ops, window.data(), 2048, &got), 0);  // 48 bytes past what is left
  EXPECT_EQ(got, 0u);
  // A whole reading of the shrunk file fails as a stream failure, with its error kept.
  sprinthosting::DocumentFile again(file.path());
  sprinthosting::FileStream shrinking(again.file());
  ASSERT_TRUE(shrinking.windows.held());
  ASSERT_EQ(truncate(file.path().c_str(), 0), 0);
  sprinthosting::ConvertOptions options;
  options.form = sprintrender::Form::kTrace;
  sprintrender::StringOutput out;
  EXPECT_EQ(sprinthosting::Convert(sprinttest::kLinkedEntries, &shrinking.ops, options, out, "file"),
            sprinthosting::ReadOutcome::kStreamFailed);
  EXPECT_EQ(shrinking.error, EIO);
}
#endif

// Whole documents, straight and resumed at every boundary: the trace through the file stream is
// the in-memory stream's, call for call, whichever way the file is read.
TEST(FileStream, ATraceThroughTheFileIsTheTraceThroughMemory) {
  ASSERT_GE(Samples(1).size(), 1u) << "the samples are not in " SPRINTFILTER_EXAMPLES_DIR;
  const std::vector<uint8_t> documents[] = {Samples(300000), Numbered(5000)};
  for (const std::vector<uint8_t>& bytes : documents)
    for (bool resume : {false, true}) {
      sprinthosting::ConvertOptions options;
      options.form = sprintrender::Form::kTrace;
      options.read.stopAtBreaks = resume;
      options.read.resume = resume;
      sprinthosting::MemoryStream memory(bytes);
      sprintrender::StringOutput fromMemory;
      sprinthosting::Convert(sprinttest::kLinkedEntries, &memory.ops, options, fromMemory, "memory");
      TempFile file(bytes);
      sprinthosting::DocumentFile document(file.path());
      sprinthosting::FileStream stream(document.file());
      sprintrender::StringOutput fromFile;
      sprinthosting::Convert(sprinttest::kLinkedEntries, &stream.ops, options, fromFile, "file");
      const std::string want = fromMemory.Take();
      EXPECT_GT(want.size(), bytes.size());
      EXPECT_TRUE(fromFile.Take() == want) << bytes.size() << " bytes, resume " << resume;
    }
}

}  // namespace
