// read_buffer.h -- the 2048-byte read window over the host's stream (internal).
// Not part of the public C interface: hosts see ReadBuffer only as an opaque pointer.
#ifndef SPRINTFILTER_INPUT_READ_BUFFER_H
#define SPRINTFILTER_INPUT_READ_BUFFER_H

#include <cstdint>

#include "memory.h"
#include "sprintfilter.h"

namespace sprint {

inline constexpr uint32_t kWindowSize = 2048;
inline constexpr int16_t kEndOfData = -1;  // what GetByte answers once the stream has no more
// Offsets are 32-bit: the data ends at this offset at the latest, so that no offset wraps.
inline constexpr uint32_t kOffsetLimit = 0xFFFFFFFFu;

}  // namespace sprint

// While remaining >= 0:
//
//   buf                   next                      buf + bufLen
//    |<----- already read ----->|<----- remaining ----->|
//   bufStart                  TellBuffer()
struct ReadBuffer {
  int16_t remaining;   // bytes of the window not yet read; counted down before each read
  uint32_t bufLen;     // valid bytes in buf
  uint32_t bufStart;   // stream offset of buf[0]
  uint8_t buf[sprint::kWindowSize];
  uint8_t* next;       // the next byte to read
  HostStream* hostStream;
  bool streamFailed;   // a stream operation failed, or the data stopped at kOffsetLimit
  uint8_t reading;     // 1 while a VwStreamRead reads through it: its routines cannot move it
  sprint::MemHandle blockHandle;  // the record's own memory block
};

namespace sprint {

ReadBuffer* CreateReadBuffer(HostStream* stream);  // null when memory runs out
HostStream* ReleaseReadBuffer(ReadBuffer* rb);      // the stream it was made over

// Refills the window where the last one ended; its first byte, or kEndOfData. A Read or Seek
// that fails, a Read that reports more than it was asked for, and the offset limit end the data
// there and set streamFailed. A Tell that fails sets streamFailed but ends nothing: the window
// then seeks to where it reads next, and reads on when that Seek succeeds.
int16_t FillBuffer(ReadBuffer* rb);

// The next byte, 0 to 255, or kEndOfData. Only an empty window costs a call.
inline int16_t GetByte(ReadBuffer* rb) {
  if (--rb->remaining < 0) return FillBuffer(rb);
  return *rb->next++;
}

inline constexpr int16_t kSeekFromStart = 0, kSeekFromCurrent = 1, kSeekFromEnd = 2;

// 0, or -1 when a host stream operation failed (which also sets streamFailed).
int16_t SeekBuffer(ReadBuffer* rb, uint32_t offset, int16_t origin);

// Stream offset of the next byte.
inline uint32_t TellBuffer(const ReadBuffer* rb) {
  return rb->bufStart + rb->bufLen - static_cast<uint32_t>(rb->remaining);
}

}  // namespace sprint

#endif
