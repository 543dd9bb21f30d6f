// stream_ops.h -- what every host stream of ours shares: the results and origins of its
// operations, the slot the filter never calls, and the way from HostStream* back to the stream.
//
// Internal to the host side.
#ifndef SPRINTFILTER_HOSTING_STREAM_OPS_H
#define SPRINTFILTER_HOSTING_STREAM_OPS_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "sprintfilter.h"

namespace stream_ops {

constexpr int32_t kOk = 0;
constexpr int32_t kFailed = -1;
constexpr int32_t kFromStart = 0;
constexpr int32_t kFromEnd = 2;

inline int32_t SF_CDECL Unused(HostStream*) { return kFailed; }

// The stream whose first member, ops, the filter was handed.
template <typename Stream>
Stream* Self(HostStream* stream) {
  static_assert(std::is_standard_layout_v<Stream> && offsetof(Stream, ops) == 0,
                "the filter's HostStream pointer must be the stream's own address");
  return reinterpret_cast<Stream*>(stream);
}

}  // namespace stream_ops

#endif
