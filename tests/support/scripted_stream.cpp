// scripted_stream.cpp -- Read, Seek and Tell of the scripted host stream.
#include "scripted_stream.h"

#include <algorithm>
#include <cstring>

namespace sprinttest {

namespace {

// The cast holds because ops is the first member, so a pointer to it is also a pointer to the
// ScriptedStream around it.
ScriptedStream* Self(HostStream* s) { return reinterpret_cast<ScriptedStream*>(s); }

int32_t SF_CDECL Unused(HostStream*) { return 0; }

int32_t SF_CDECL Read(HostStream* s, void* buffer, uint32_t count, uint32_t* got) {
  ScriptedStream* self = Self(s);
  ++self->reads;
  const StreamScript& script = self->script;
  // Only the position at the start of the call counts: with failReadsFrom 4096, a read starting at
  // 4095 may still run past 4096 and succeed. The default of -1 turns failing off.
  if (script.failReadsFrom >= 0 && self->position >= script.failReadsFrom) {
    *got = script.readFailsAfterCount ? 5 : 0;
    return -1;
  }
  // Seek may leave the position past the end; testing first keeps the unsigned subtraction from
  // wrapping to a huge count.
  uint32_t left = self->position < self->data.size() ? static_cast<uint32_t>(self->data.size()) - self->position : 0;
  uint32_t n = std::min({count, left, script.maxRead});
  if (n > 0) std::memcpy(buffer, self->data.data() + self->position, n);
  self->position += n;
  self->bytesRead += n;
  *got = n + (n > 0 && self->position - n >= script.overReportFrom ? script.overReport : 0);
  if (self->journal) self->journal("Read " + std::to_string(count) + " -> " + std::to_string(*got));
  return 0;
}

int32_t SF_CDECL Seek(HostStream* s, int32_t origin, uint32_t offset) {
  ScriptedStream* self = Self(s);
  ++self->seeks;
  if (self->journal) self->journal("Seek " + std::to_string(origin) + " " + std::to_string(offset));
  if (self->script.failSeek) return -1;
  // The offset is unsigned and the sum wraps, so an offset of 0xFFFFFFFC on 100 bytes gives
  // position 96. Any other origin takes the offset as the position itself.
  if (origin == 2)
    self->position = static_cast<uint32_t>(self->data.size()) + offset;
  else
    self->position = offset;
  return 0;
}

int32_t SF_CDECL Tell(HostStream* s, uint32_t* position) {
  ScriptedStream* self = Self(s);
  ++self->tells;
  if (self->script.failTell) return -1;
  *position = self->position;
  if (self->journal) self->journal("Tell -> " + std::to_string(self->position));
  return 0;
}

}  // namespace

ScriptedStream::ScriptedStream(std::vector<uint8_t> bytes, StreamScript s)
    : ops{Unused, Read, Unused, Seek, Tell}, data(std::move(bytes)), script(s), position(s.startAt) {}

}  // namespace sprinttest
