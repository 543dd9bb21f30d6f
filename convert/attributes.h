// attributes.h -- character attributes: flags, the eight-deep stack and the 10/11 pair (internal).
#ifndef SPRINTFILTER_CONVERT_ATTRIBUTES_H
#define SPRINTFILTER_CONVERT_ATTRIBUTES_H

#include <cstdint>

#include "proc_data.h"

namespace sprint {

// Switches id on (unless it is on) and records it on the stack while there is room.
void OpenAttribute(ProcData* pd, uint8_t id);
// Byte 14: switches off the attribute opened most recently, unless byte 15 guarded it.
void CloseAttribute(ProcData* pd);
// Bytes 17 and 19: steps the pair one place toward towardId.
void StepAttributePair(ProcData* pd, uint8_t towardId, uint8_t awayId);
// Chunk start: switches on again, in storage order, every attribute that is on.
void ReissueAttributes(const ProcData* pd);

}  // namespace sprint

#endif
