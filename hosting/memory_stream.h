// memory_stream.h -- a host stream over a document held in memory (tests, the Python package).
#ifndef SPRINTFILTER_HOSTING_MEMORY_STREAM_H
#define SPRINTFILTER_HOSTING_MEMORY_STREAM_H

#include <cstdint>
#include <vector>

#include "sprintfilter.h"

namespace sprinthosting {

// Read, Seek (origin 0 from the start, 2 from the end) and Tell over bytes that outlive it.
// The position may stand past the end; a Read there gives 0 bytes.
struct MemoryStream {
  HostStream ops;  // first: the filter holds the stream by this record's address
  const uint8_t* data;
  uint32_t size;
  uint32_t position;

  // The document must be smaller than 4 GiB: stream offsets are 32-bit.
  MemoryStream(const uint8_t* bytes, uint32_t length);
  explicit MemoryStream(const std::vector<uint8_t>& document)
      : MemoryStream(document.data(), static_cast<uint32_t>(document.size())) {}
};

}  // namespace sprinthosting

#endif
