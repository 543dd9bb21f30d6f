// output.h -- calls on the host's output routines, one per slot the filter uses (internal).
// Not part of the public C interface. An empty slot is the default routine: it does nothing,
// and where its answer is read it answers 0.
#ifndef SPRINTFILTER_INTERFACE_OUTPUT_H
#define SPRINTFILTER_INTERFACE_OUTPUT_H

#include <cstdint>

#include "proc_data.h"

namespace sprint {

template <typename Routine>
inline Routine SlotRoutine(const ProcData* pd, int slot) {
  return reinterpret_cast<Routine>(pd->routines[slot - 1]);
}

inline void EmitChar(const ProcData* pd, uint32_t ch) {
  if (auto fn = SlotRoutine<EmitCharRoutine>(pd, SF_SLOT_EMIT_CHAR)) fn(ch, pd->userData[0], pd->userData[1]);
}

inline void EmitSpecial(const ProcData* pd, uint32_t code) {
  if (auto fn = SlotRoutine<EmitSpecialRoutine>(pd, SF_SLOT_EMIT_SPECIAL)) fn(code, pd->userData[0], pd->userData[1]);
}

inline void EmitTabStop(const ProcData* pd, const TabStopRecord* stop) {
  if (auto fn = SlotRoutine<EmitTabStopRoutine>(pd, SF_SLOT_EMIT_TAB_STOP)) fn(stop, pd->userData[0], pd->userData[1]);
}

// The host's answer; SF_BREAK_STOP ends the chunk.
inline int16_t EmitBreak(const ProcData* pd, uint32_t kind) {
  if (auto fn = SlotRoutine<EmitBreakRoutine>(pd, SF_SLOT_EMIT_BREAK)) return fn(kind, 0, pd->userData[0], pd->userData[1]);
  return 0;
}

inline void BeginSection(const ProcData* pd) {
  if (auto fn = SlotRoutine<BeginSectionRoutine>(pd, SF_SLOT_BEGIN_SECTION)) fn(0, 0, 0, pd->userData[0], pd->userData[1]);
}

inline constexpr uint32_t kSpacingMode = 3;  // the leading word of every SetSpacing call

inline void SetSpacing(const ProcData* pd, uint32_t height) {
  if (auto fn = SlotRoutine<SetSpacingRoutine>(pd, SF_SLOT_SET_SPACING))
    fn(kSpacingMode, height, 0, 0, pd->userData[0], pd->userData[1]);
}

inline void SetFormat(const ProcData* pd, uint32_t sub, int32_t a, int32_t b, int32_t c) {
  if (auto fn = SlotRoutine<SetFormatRoutine>(pd, SF_SLOT_SET_FORMAT)) fn(sub, a, b, c, pd->userData[0], pd->userData[1]);
}

}  // namespace sprint

#endif
