// attributes.cpp -- opening, closing, stepping and re-announcing character attributes.
//
// A flag says whether the host has the attribute on; the stack remembers the order of opening so
// that byte 14 can close the newest. The stack is not a set: an id may stand in it twice, and an
// attribute opened while the stack is full is on without standing in it.
//
// The save block hands these fields over from the host, so every read of them here copes with
// any value: a flag counts as on when it is not 0, and attrDepth is clamped to 0..8 wherever it
// indexes attrStack.
#include "attributes.h"

#include <algorithm>
#include <iterator>

#include "output.h"

namespace sprint {

namespace {

// attrFlags[i] belongs to kFlagIds[i]; this is also the order of the chunk start's re-announcement.
constexpr uint8_t kFlagIds[kAttrFlagCount] = {2, 4, 13, 12, 11, 10, 3};
constexpr int kNoFlag = -1;

constexpr int FlagIndex(uint8_t id) {
  for (int i = 0; i < kAttrFlagCount; ++i)
    if (kFlagIds[i] == id) return i;
  return kNoFlag;
}

// Every id the control-byte table hands us has a flag; anything else is ignored.
uint8_t* Flag(ProcData* pd, uint8_t id) {
  int i = FlagIndex(id);
  return i == kNoFlag ? nullptr : &pd->save.attrFlags[i];
}

void Announce(const ProcData* pd, uint8_t id, bool on) { SetFormat(pd, SF_FORMAT_ATTRIBUTE, id, on ? 1 : 0, 0); }

void Record(ProcData* pd, uint8_t id) {
  int depth = std::max<int>(pd->save.attrDepth, 0);
  if (depth >= kAttrStackSize) return;  // full: on, but not recorded
  pd->save.attrStack[depth] = id;
  pd->save.attrDepth = static_cast<int16_t>(depth + 1);
}

bool AnyFlagOn(const ProcData* pd) {
  return std::any_of(std::begin(pd->save.attrFlags), std::end(pd->save.attrFlags), [](uint8_t f) { return f != 0; });
}

}  // namespace

void OpenAttribute(ProcData* pd, uint8_t id) {
  uint8_t* flag = Flag(pd, id);
  if (flag == nullptr) return;
  if (*flag == 0) {
    *flag = 1;
    Announce(pd, id, true);
  }
  Record(pd, id);  // also when it was on already: the id then stands twice
}

void CloseAttribute(ProcData* pd) {
  SaveBlock& s = pd->save;
  if (s.endGuard != 0) {
    s.endGuard = 0;
    return;
  }
  if (s.attrDepth <= 0) return;
  if (!AnyFlagOn(pd)) {
    s.attrDepth = 0;  // every id left on the stack belongs to an attribute already off
    return;
  }
  int depth = std::min<int>(s.attrDepth, kAttrStackSize) - 1;
  s.attrDepth = static_cast<int16_t>(depth);
  uint8_t popped = s.attrStack[depth];
  Announce(pd, popped, false);  // sent even when a twin entry already switched it off
  if (uint8_t* flag = Flag(pd, popped)) *flag = 0;
}

void StepAttributePair(ProcData* pd, uint8_t towardId, uint8_t awayId) {
  uint8_t* away = Flag(pd, awayId);
  uint8_t* toward = Flag(pd, towardId);
  if (away == nullptr || toward == nullptr) return;
  if (*away != 0) {
    *away = 0;
    Announce(pd, awayId, false);
    // The pair's id is taken to be the newest entry; it is dropped without being read.
    if (pd->save.attrDepth > 0) pd->save.attrDepth = static_cast<int16_t>(pd->save.attrDepth - 1);
  } else if (*toward == 0) {
    *toward = 1;
    Announce(pd, towardId, true);
    Record(pd, towardId);
  }
}

void ReissueAttributes(const ProcData* pd) {
  for (int i = 0; i < kAttrFlagCount; ++i)
    if (pd->save.attrFlags[i] != 0) Announce(pd, kFlagIds[i], true);
}

}  // namespace sprint
