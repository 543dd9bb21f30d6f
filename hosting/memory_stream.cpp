// memory_stream.cpp -- Read, Seek and Tell of the in-memory host stream.
#include "hosting/memory_stream.h"

#include <cstring>

#include "hosting/stream_ops.h"

namespace sprinthosting {

namespace {

using namespace stream_ops;

int32_t SF_CDECL Read(HostStream* stream, void* buffer, uint32_t count, uint32_t* got) {
  MemoryStream* s = Self<MemoryStream>(stream);
  uint32_t left = s->position < s->size ? s->size - s->position : 0;
  uint32_t n = count < left ? count : left;
  if (n > 0) std::memcpy(buffer, s->data + s->position, n);
  s->position += n;
  *got = n;
  return kOk;
}

// The offset counts from the start, or back and forth from the end as a signed 32-bit step.
int32_t SF_CDECL Seek(HostStream* stream, int32_t origin, uint32_t offset) {
  MemoryStream* s = Self<MemoryStream>(stream);
  int64_t target;
  if (origin == kFromStart)
    target = offset;
  else if (origin == kFromEnd)
    target = int64_t{s->size} + static_cast<int32_t>(offset);
  else
    return kFailed;
  if (target < 0 || target > int64_t{UINT32_MAX}) return kFailed;
  s->position = static_cast<uint32_t>(target);
  return kOk;
}

int32_t SF_CDECL Tell(HostStream* stream, uint32_t* position) {
  *position = Self<MemoryStream>(stream)->position;
  return kOk;
}

}  // namespace

MemoryStream::MemoryStream(const uint8_t* bytes, uint32_t length)
    : ops{Unused, Read, Unused, Seek, Tell}, data(bytes), size(length), position(0) {}

}  // namespace sprinthosting
