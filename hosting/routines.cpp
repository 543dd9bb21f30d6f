// routines.cpp -- the seven output routines: find the consumer by userData, decode, pass on.
#include "hosting/routines.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace sprinthosting {

namespace {

constexpr uint32_t kCookie = 0x5A17C0DEu;
constexpr uint32_t kSlotCount = 4096;  // documents open at once in one process
constexpr uint32_t kSlotBytes = sizeof(RoutineSlot);
static_assert(kSlotBytes == 64 && (kSlotCount & (kSlotCount - 1)) == 0);

RoutineSlot slots[kSlotCount];

// The first userData word is a slot's offset in the table, so that finding the slot is an add: a
// word with any bit set outside the offsets of the slots names none.
constexpr uint32_t kNotASlot = ~((kSlotCount - 1) * kSlotBytes);
inline uint32_t FirstWord(const RoutineSlot& slot) { return static_cast<uint32_t>(&slot - slots) * kSlotBytes; }
inline uint32_t SecondWord(const RoutineSlot& slot) { return FirstWord(slot) ^ kCookie; }

// Inline in every routine: a test, an add and a compare. A free slot is found too, and its null
// hold sends every call on it the slow way, which looks at its owner.
inline RoutineSlot* SlotOf(uint32_t user1, uint32_t user2) {
  if ((user1 & kNotASlot) != 0) return nullptr;
  RoutineSlot* slot = reinterpret_cast<RoutineSlot*>(reinterpret_cast<char*>(slots) + user1);
  return slot->secondWord == user2 ? slot : nullptr;
}

[[gnu::cold, gnu::noinline]] void ReportUnknown(uint32_t user1, uint32_t user2) {
  std::fprintf(stderr, "sprintcat: an output routine got unknown userData %u %u\n", user1, user2);
}

inline Routines* OwnerOf(RoutineSlot* slot, uint32_t user1, uint32_t user2) {
  Routines* r = slot != nullptr ? slot->owner.load(std::memory_order_acquire) : nullptr;
  if (r == nullptr) ReportUnknown(user1, user2);
  return r;
}

inline Routines* Check(uint32_t user1, uint32_t user2) { return OwnerOf(SlotOf(user1, user2), user1, user2); }

// Out of line, so that holding a character or a stop needs no registers saved.
[[gnu::noinline]] void HoldCharSlowly(RoutineSlot* slot, uint32_t ch, uint32_t user1, uint32_t user2) {
  if (Routines* r = OwnerOf(slot, user1, user2)) r->HoldCharAtLimit(ch);
}

[[gnu::noinline]] void HoldTabStopSlowly(RoutineSlot* slot, const TabStopRecord* stop, uint32_t user1, uint32_t user2) {
  if (Routines* r = OwnerOf(slot, user1, user2)) r->HoldFirstTabStop(*stop);
}

// The hold's limits stand in for every other case: charLimit is the hold's start while stops are
// held, so the first character hands them on first; stopLimit likewise while none are held.
void SF_CDECL OnEmitChar(uint32_t ch, uint32_t user1, uint32_t user2) {
  RoutineSlot* slot = SlotOf(user1, user2);
  if (slot != nullptr && ch <= 0xFF && slot->charAt < slot->charLimit) {
    *slot->charAt++ = static_cast<uint8_t>(ch);
    return;
  }
  HoldCharSlowly(slot, ch, user1, user2);
}

void SF_CDECL OnEmitTabStop(const TabStopRecord* stop, uint32_t user1, uint32_t user2) {
  RoutineSlot* slot = SlotOf(user1, user2);
  if (slot != nullptr && slot->stopAt < slot->stopLimit) {
    *slot->stopAt++ = *stop;
    return;
  }
  HoldTabStopSlowly(slot, stop, user1, user2);
}

// Every other routine hands the calls held so far on first, so the sink sees the calls in order.
Routines* CheckAndHandOn(uint32_t user1, uint32_t user2) {
  Routines* r = Check(user1, user2);
  if (r != nullptr) r->HandOnHeld();
  return r;
}

void SF_CDECL OnEmitSpecial(uint32_t code, uint32_t user1, uint32_t user2) {
  if (Routines* r = CheckAndHandOn(user1, user2)) r->sink().EmitSpecial(code);
}

int16_t SF_CDECL OnEmitBreak(uint32_t kind, uint32_t zero, uint32_t user1, uint32_t user2) {
  Routines* r = CheckAndHandOn(user1, user2);
  if (r == nullptr) return 0;
  int16_t answer = r->AnswerBreak(kind);
  r->sink().EmitBreak(kind, zero, answer);
  return answer;
}

void SF_CDECL OnBeginSection(uint32_t a, uint32_t b, uint32_t c, uint32_t user1, uint32_t user2) {
  if (Routines* r = CheckAndHandOn(user1, user2)) r->sink().BeginSection(a, b, c);
}

void SF_CDECL OnSetSpacing(uint32_t mode, uint32_t height, uint32_t a, uint32_t b, uint32_t user1, uint32_t user2) {
  if (Routines* r = CheckAndHandOn(user1, user2)) r->sink().SetSpacing(mode, height, a, b);
}

void SF_CDECL OnSetFormat(uint32_t sub, int32_t a, int32_t b, int32_t c, uint32_t user1, uint32_t user2) {
  if (Routines* r = CheckAndHandOn(user1, user2)) r->sink().SetFormat(sub, a, b, c);
}

}  // namespace

RoutineSlot& Routines::TakeSlot(Routines* owner) {
  for (RoutineSlot& slot : slots) {
    Routines* expected = nullptr;
    if (slot.owner.compare_exchange_strong(expected, owner, std::memory_order_acq_rel)) return slot;
  }
  throw std::runtime_error("too many documents open at once");
}

Routines::Routines(sprintlayout::CallSink& sink) : sink_(sink), hold_(TakeSlot(this)) {
  hold_.secondWord = SecondWord(hold_);
  hold_.charAt = heldChars_;
  hold_.charLimit = heldChars_ + kHeldChars - 1;
  hold_.stopAt = hold_.stopLimit = heldStops_;
}

Routines::~Routines() {
  hold_.charAt = hold_.charLimit = nullptr;
  hold_.stopAt = hold_.stopLimit = nullptr;
  hold_.owner.store(nullptr, std::memory_order_release);
}

void Routines::Install(VwSetUserFn setUser, VwSetSoRtnFn setSoRtn, ProcData* proc) const {
  setUser(FirstWord(hold_), SecondWord(hold_), proc);
  setSoRtn(SF_SLOT_EMIT_CHAR, reinterpret_cast<SoRoutine>(OnEmitChar), proc);
  setSoRtn(SF_SLOT_EMIT_SPECIAL, reinterpret_cast<SoRoutine>(OnEmitSpecial), proc);
  setSoRtn(SF_SLOT_EMIT_TAB_STOP, reinterpret_cast<SoRoutine>(OnEmitTabStop), proc);
  setSoRtn(SF_SLOT_EMIT_BREAK, reinterpret_cast<SoRoutine>(OnEmitBreak), proc);
  setSoRtn(SF_SLOT_BEGIN_SECTION, reinterpret_cast<SoRoutine>(OnBeginSection), proc);
  setSoRtn(SF_SLOT_SET_SPACING, reinterpret_cast<SoRoutine>(OnSetSpacing), proc);
  setSoRtn(SF_SLOT_SET_FORMAT, reinterpret_cast<SoRoutine>(OnSetFormat), proc);
}

void Routines::HoldCharAtLimit(uint32_t ch) {
  if (hold_.stopAt != heldStops_) {
    HandOnHeldCalls();
    if (ch <= 0xFF) {
      *hold_.charAt++ = static_cast<uint8_t>(ch);  // the hold is empty now
      return;
    }
  }
  if (ch > 0xFF) {
    HandOnHeld();
    sink_.EmitChar(ch);
    return;
  }
  *hold_.charAt++ = static_cast<uint8_t>(ch);
  HandOnHeldCalls();  // the hold is full
}

void Routines::HoldFirstTabStop(const TabStopRecord& stop) {
  HandOnHeld();
  hold_.charLimit = heldChars_;
  hold_.stopLimit = heldStops_ + kHeldStops;
  *hold_.stopAt++ = stop;
}

void Routines::HandOnHeldCalls() {
  if (hold_.stopAt != heldStops_) {
    const auto count = static_cast<size_t>(hold_.stopAt - heldStops_);
    hold_.stopAt = hold_.stopLimit = heldStops_;
    hold_.charLimit = heldChars_ + kHeldChars - 1;
    sink_.EmitTabStops(heldStops_, count);
    return;
  }
  const auto count = static_cast<size_t>(hold_.charAt - heldChars_);
  hold_.charAt = heldChars_;
  sink_.EmitChars(heldChars_, count);
}

int16_t Routines::AnswerBreak(uint32_t kind) {
  lastBreakKind_ = kind;
  if (watched_ != nullptr && watched_->failed()) return SF_BREAK_STOP;
  if (breakAnswer_) return breakAnswer_(kind);
  return stopAtParagraphs_ && kind == SF_BREAK_PARAGRAPH ? int16_t{SF_BREAK_STOP} : int16_t{0};
}

}  // namespace sprinthosting
