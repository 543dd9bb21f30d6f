// document_file.cpp -- reading a document into memory with stdio, in binary.
#include "document_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "failure.h"

namespace sprintcat {

namespace {

constexpr size_t kChunkBytes = 64 * 1024;
// The largest size that passes is 4294967295 bytes; one byte more is refused.
constexpr uint64_t kMaxDocumentBytes = UINT32_MAX;  // stream offsets are 32-bit

std::string Reason(int error) { return error != 0 ? std::strerror(error) : "read error"; }

}  // namespace

std::vector<uint8_t> ReadDocument(const std::string& path) {
  const bool fromStdin = path == "-";
  const std::string name = fromStdin ? "standard input" : "'" + path + "'";
  std::FILE* file = fromStdin ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw Failure("cannot open " + name + ": " + Reason(errno));

  std::vector<uint8_t> bytes;
  int error = 0;
  bool failed = false, tooLarge = false;
  // The vector grows by a chunk and is cut back to what arrived. A file of 100000 bytes takes two
  // reads, 65536 and then 34464, and the short one ends the loop; a file of exactly 65536 needs a
  // second read that gets 0.
  for (;;) {
    size_t had = bytes.size();
    bytes.resize(had + kChunkBytes);
    // Cleared so that an earlier call's error is not reported as this read's.
    errno = 0;
    size_t got = std::fread(bytes.data() + had, 1, kChunkBytes, file);
    bytes.resize(had + got);
    if (bytes.size() > kMaxDocumentBytes) {
      tooLarge = true;
      break;
    }
    if (got < kChunkBytes) {
      failed = std::ferror(file) != 0;  // a directory, say, opens but does not read
      // Saved here because fclose below may change errno.
      error = errno;
      break;
    }
  }
  if (!fromStdin) std::fclose(file);
  if (failed) throw Failure("cannot read " + name + ": " + Reason(error));
  if (tooLarge) throw Failure("cannot read " + name + ": larger than 4 GiB");
  return bytes;
}

}  // namespace sprintcat
