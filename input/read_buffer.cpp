// read_buffer.cpp -- filling, seeking and releasing the read window.
#include "read_buffer.h"

#include <cstddef>

namespace sprint {

namespace {
constexpr int32_t kStreamOk = 0;
constexpr int32_t kHostFromStart = 0, kHostFromEnd = 2;

void EmptyWindow(ReadBuffer* rb) {
  rb->remaining = 0;
  rb->bufLen = 0;
}
}  // namespace

ReadBuffer* CreateReadBuffer(HostStream* stream) {
  MemHandle handle = nullptr;
  auto* rb = static_cast<ReadBuffer*>(AllocLockedBlock(sizeof(ReadBuffer), &handle));
  if (rb == nullptr) return nullptr;
  rb->blockHandle = handle;
  rb->hostStream = stream;
  rb->next = rb->buf;
  return rb;  // remaining, bufLen and bufStart are 0: an empty window at offset 0
}

HostStream* ReleaseReadBuffer(ReadBuffer* rb) {
  HostStream* stream = rb->hostStream;
  FreeLockedBlock(rb->blockHandle);
  return stream;
}

int16_t FillBuffer(ReadBuffer* rb) {
  HostStream* stream = rb->hostStream;
  rb->bufStart += rb->bufLen;  // never past kOffsetLimit: no window reaches beyond it
  EmptyWindow(rb);             // until the Read below has filled it

  // The host may have moved the stream since our last Read. When it cannot say where it
  // stands, a Seek is always right; when the Seek fails, reading on would give bytes from
  // elsewhere, so the data ends here.
  uint32_t position = 0;
  const bool told = stream->Tell(stream, &position) == kStreamOk;
  if (!told) rb->streamFailed = true;
  if ((!told || position != rb->bufStart) && stream->Seek(stream, kHostFromStart, rb->bufStart) != kStreamOk) {
    rb->streamFailed = true;
    return kEndOfData;
  }

  // At the offset limit one more byte is asked for only to learn whether the stream goes on.
  const uint32_t room = kOffsetLimit - rb->bufStart;
  const uint32_t ask = room == 0 ? 1 : room < kWindowSize ? room : kWindowSize;
  uint32_t got = 0;
  const bool read = stream->Read(stream, rb->buf, ask, &got) == kStreamOk;
  if (!read || got > ask) {  // a count past what was asked for means nothing
    rb->streamFailed = true;
    return kEndOfData;
  }
  if (room == 0) {
    if (got != 0) rb->streamFailed = true;  // the stream goes on past the limit
    return kEndOfData;
  }

  rb->bufLen = got;
  if (got == 0) return kEndOfData;  // the window stays empty; every later GetByte asks the host again
  rb->remaining = static_cast<int16_t>(got - 1);
  rb->next = rb->buf + 1;
  return rb->buf[0];
}

int16_t SeekBuffer(ReadBuffer* rb, uint32_t offset, int16_t origin) {
  HostStream* stream = rb->hostStream;
  if (origin == kSeekFromCurrent) {
    offset += TellBuffer(rb);
  } else if (origin == kSeekFromEnd) {
    if (stream->Seek(stream, kHostFromEnd, offset) != kStreamOk || stream->Tell(stream, &offset) != kStreamOk) {
      rb->streamFailed = true;
      return -1;
    }
  }

  // Written as a difference so that a window near the top of the offset range cannot wrap.
  if (offset >= rb->bufStart && offset - rb->bufStart < rb->bufLen) {
    uint32_t into = offset - rb->bufStart;
    rb->remaining = static_cast<int16_t>(rb->bufLen - into);
    rb->next = rb->buf + into;
    return 0;
  }

  EmptyWindow(rb);
  int32_t result = stream->Seek(stream, kHostFromStart, offset);
  rb->bufStart = offset;  // also after a failed Seek: the next fill finds the stream elsewhere and asks again
  if (result == kStreamOk) return 0;
  rb->streamFailed = true;
  return -1;
}

}  // namespace sprint
