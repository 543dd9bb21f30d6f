// attributes.h -- character attributes: flags, the eight-deep stack and the 10/11 pair (internal).
//
// A flag says whether the host has the attribute on; the stack remembers the order of opening so
// that byte 14 can close the newest. The stack is not a set: an id may stand in it twice, and an
// attribute opened while the stack is full is on without standing in it.
//
// The save block hands these fields over from the host, so every read of them here copes with
// any value: a flag counts as on when it is not 0, and attrDepth is clamped to 0..8 wherever it
// indexes attrStack.
//
// Opening and closing are defined here, inline: the reader meets them at every few bytes of a
// styled text.
#ifndef SPRINTFILTER_CONVERT_ATTRIBUTES_H
#define SPRINTFILTER_CONVERT_ATTRIBUTES_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "output.h"
#include "proc_data.h"

namespace sprint {

namespace attributes {

// attrFlags[i] belongs to kFlagIds[i]; this is also the order of the chunk start's re-announcement.
inline constexpr uint8_t kFlagIds[kAttrFlagCount] = {2, 4, 13, 12, 11, 10, 3};
inline constexpr int kNoFlag = -1;

// The flag of every byte value, or kNoFlag: looked up once per attribute byte.
inline constexpr auto kFlagOfId = [] {
  std::array<int8_t, 256> table{};
  table.fill(kNoFlag);
  for (int i = 0; i < kAttrFlagCount; ++i) table[kFlagIds[i]] = static_cast<int8_t>(i);
  return table;
}();

// Every id the control-byte table hands us has a flag; anything else is ignored.
inline uint8_t* Flag(ProcData* pd, uint8_t id) {
  const int i = kFlagOfId[id];
  return i == kNoFlag ? nullptr : &pd->save.attrFlags[i];
}

inline void Announce(const ProcData* pd, uint8_t id, bool on) { SetFormat(pd, SF_FORMAT_ATTRIBUTE, id, on ? 1 : 0, 0); }

inline void Record(ProcData* pd, uint8_t id) {
  const int depth = std::max<int>(pd->save.attrDepth, 0);
  if (depth >= kAttrStackSize) return;  // full: on, but not recorded
  pd->save.attrStack[depth] = id;
  pd->save.attrDepth = static_cast<int16_t>(depth + 1);
}

inline bool AnyFlagOn(const ProcData* pd) {
  uint64_t flags = 0;  // the seven flags in one word
  static_assert(sizeof pd->save.attrFlags < sizeof flags);
  std::memcpy(&flags, pd->save.attrFlags, sizeof pd->save.attrFlags);
  return flags != 0;
}

}  // namespace attributes

// Switches id on (unless it is on) and records it on the stack while there is room.
inline void OpenAttribute(ProcData* pd, uint8_t id) {
  uint8_t* flag = attributes::Flag(pd, id);
  if (flag == nullptr) return;
  if (*flag == 0) {
    *flag = 1;
    attributes::Announce(pd, id, true);
  }
  attributes::Record(pd, id);  // also when it was on already: the id then stands twice
}

// Byte 14: switches off the attribute opened most recently, unless byte 15 guarded it.
inline void CloseAttribute(ProcData* pd) {
  SaveBlock& s = pd->save;
  if (s.endGuard != 0) {
    s.endGuard = 0;
    return;
  }
  if (s.attrDepth <= 0) return;
  if (!attributes::AnyFlagOn(pd)) {
    s.attrDepth = 0;  // every id left on the stack belongs to an attribute already off
    return;
  }
  const int depth = std::min<int>(s.attrDepth, kAttrStackSize) - 1;
  s.attrDepth = static_cast<int16_t>(depth);
  const uint8_t popped = s.attrStack[depth];
  attributes::Announce(pd, popped, false);  // sent even when a twin entry already switched it off
  if (uint8_t* flag = attributes::Flag(pd, popped)) *flag = 0;
}

// Bytes 17 and 19: steps the pair one place toward towardId.
void StepAttributePair(ProcData* pd, uint8_t towardId, uint8_t awayId);
// Chunk start: switches on again, in storage order, every attribute that is on.
void ReissueAttributes(const ProcData* pd);

}  // namespace sprint

#endif
