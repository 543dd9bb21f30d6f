// attributes.cpp -- stepping the 10/11 pair and re-announcing the attributes at a chunk start
// (opening and closing are inline, in attributes.h).
#include "attributes.h"

#include "output.h"

namespace sprint {

using attributes::Announce;
using attributes::Flag;
using attributes::kFlagIds;
using attributes::Record;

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
