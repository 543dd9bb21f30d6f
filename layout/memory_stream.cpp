// memory_stream.cpp -- Read, Seek and Tell of the in-memory host stream.
#include "memory_stream.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace sprintlayout {

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kFailed = -1;
constexpr int32_t kFromStart = 0;
constexpr int32_t kFromEnd = 2;

static_assert(std::is_standard_layout_v<MemoryStream> && offsetof(MemoryStream, ops) == 0,
              "the filter's HostStream pointer must be the MemoryStream's address");

MemoryStream* Self(HostStream* stream) { return reinterpret_cast<MemoryStream*>(stream); }

// Fills slots 0 and 2 of the routine table, which the layout checks leave around Read at 1, Seek
// at 3 and Tell at 4.
int32_t SF_CDECL Unused(HostStream*) { return kFailed; }

int32_t SF_CDECL Read(HostStream* stream, void* buffer, uint32_t count, uint32_t* got) {
  MemoryStream* s = Self(stream);
  // Seek accepts positions past the end, where the unsigned subtraction would wrap; they leave 0
  // bytes instead.
  uint32_t left = s->position < s->size ? s->size - s->position : 0;
  uint32_t n = count < left ? count : left;
  if (n > 0) std::memcpy(buffer, s->data + s->position, n);
  s->position += n;
  *got = n;
  // A short read still succeeds: with size 10, position 8 and count 5, got is 2, and the next read
  // gets 0.
  return kOk;
}

// The offset counts from the start, or back and forth from the end as a signed 32-bit step.
int32_t SF_CDECL Seek(HostStream* stream, int32_t origin, uint32_t offset) {
  MemoryStream* s = Self(stream);
  // 64 bits keep the sum from wrapping: size 100 with offset 0xFFFFFFF6 (-10) gives 90, and a step
  // of -101 gives -1, refused below.
  int64_t target;
  if (origin == kFromStart)
    target = offset;
  else if (origin == kFromEnd)
    target = int64_t{s->size} + static_cast<int32_t>(offset);
  else
    return kFailed;
  // A refused seek leaves the position as it was.
  if (target < 0 || target > int64_t{UINT32_MAX}) return kFailed;
  s->position = static_cast<uint32_t>(target);
  return kOk;
}

int32_t SF_CDECL Tell(HostStream* stream, uint32_t* position) {
  *position = Self(stream)->position;
  return kOk;
}

}  // namespace

// Only the pointer is kept, so the bytes must outlive the stream.
MemoryStream::MemoryStream(const uint8_t* bytes, uint32_t length)
    : ops{Unused, Read, Unused, Seek, Tell}, data(bytes), size(length), position(0) {}

}  // namespace sprintlayout
