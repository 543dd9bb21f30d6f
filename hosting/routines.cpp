// routines.cpp -- the seven output routines: find the consumer by userData, decode, pass on.
#include "routines.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace sprintlayout {

namespace {

constexpr uint32_t kCookie = 0x5A17C0DEu;
constexpr uint32_t kSlotCount = 4096;  // documents open at once in one process

std::atomic<Routines*> slots[kSlotCount];

inline uint32_t SecondWord(uint32_t slot) { return slot ^ kCookie; }

// Inline in every routine: a call costs one load and two compares to find its consumer.
inline Routines* FindSlot(uint32_t user1, uint32_t user2) {
  // The second word undone in its own register: one instruction fewer than making it from the first.
  if (user1 >= kSlotCount || (user2 ^ kCookie) != user1) return nullptr;
  return slots[user1].load(std::memory_order_acquire);
}

[[gnu::cold, gnu::noinline]] void ReportUnknown(uint32_t user1, uint32_t user2) {
  std::fprintf(stderr, "sprintcat: an output routine got unknown userData %u %u\n", user1, user2);
}

inline Routines* Check(uint32_t user1, uint32_t user2) {
  Routines* r = FindSlot(user1, user2);
  if (r == nullptr) ReportUnknown(user1, user2);
  return r;
}

void SF_CDECL OnEmitChar(uint32_t ch, uint32_t user1, uint32_t user2) {
  if (Routines* r = Check(user1, user2)) r->HoldChar(ch);
}

void SF_CDECL OnEmitTabStop(const TabStopRecord* stop, uint32_t user1, uint32_t user2) {
  if (Routines* r = Check(user1, user2)) r->HoldTabStop(*stop);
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

Routines::Routines(CallSink& sink)
    : sink_(sink), charAt_(heldChars_), charLimit_(heldChars_ + kHeldChars - 1), stopAt_(heldStops_), stopLimit_(heldStops_) {
  for (uint32_t i = 0; i < kSlotCount; ++i) {
    Routines* expected = nullptr;
    if (slots[i].compare_exchange_strong(expected, this, std::memory_order_acq_rel)) {
      slot_ = i;
      return;
    }
  }
  throw std::runtime_error("too many documents open at once");
}

Routines::~Routines() { slots[slot_].store(nullptr, std::memory_order_release); }

Routines* Routines::Find(uint32_t user1, uint32_t user2) { return FindSlot(user1, user2); }

void Routines::Install(VwSetUserFn setUser, VwSetSoRtnFn setSoRtn, ProcData* proc) const {
  setUser(slot_, SecondWord(slot_), proc);
  setSoRtn(SF_SLOT_EMIT_CHAR, reinterpret_cast<SoRoutine>(OnEmitChar), proc);
  setSoRtn(SF_SLOT_EMIT_SPECIAL, reinterpret_cast<SoRoutine>(OnEmitSpecial), proc);
  setSoRtn(SF_SLOT_EMIT_TAB_STOP, reinterpret_cast<SoRoutine>(OnEmitTabStop), proc);
  setSoRtn(SF_SLOT_EMIT_BREAK, reinterpret_cast<SoRoutine>(OnEmitBreak), proc);
  setSoRtn(SF_SLOT_BEGIN_SECTION, reinterpret_cast<SoRoutine>(OnBeginSection), proc);
  setSoRtn(SF_SLOT_SET_SPACING, reinterpret_cast<SoRoutine>(OnSetSpacing), proc);
  setSoRtn(SF_SLOT_SET_FORMAT, reinterpret_cast<SoRoutine>(OnSetFormat), proc);
}

void Routines::HoldCharAtLimit(uint32_t ch) {
  if (stopAt_ != heldStops_) {
    HandOnHeldCalls();
    if (ch <= 0xFF) {
      HoldChar(ch);
      return;
    }
  }
  if (ch > 0xFF) {
    HandOnHeld();
    sink_.EmitChar(ch);
    return;
  }
  *charAt_++ = static_cast<uint8_t>(ch);
  HandOnHeldCalls();  // the hold is full
}

void Routines::HoldFirstTabStop(const TabStopRecord& stop) {
  HandOnHeld();
  charLimit_ = heldChars_;
  stopLimit_ = heldStops_ + kHeldStops;
  *stopAt_++ = stop;
}

void Routines::HandOnHeldCalls() {
  if (stopAt_ != heldStops_) {
    const auto count = static_cast<size_t>(stopAt_ - heldStops_);
    stopAt_ = stopLimit_ = heldStops_;
    charLimit_ = heldChars_ + kHeldChars - 1;
    sink_.EmitTabStops(heldStops_, count);
    return;
  }
  const auto count = static_cast<size_t>(charAt_ - heldChars_);
  charAt_ = heldChars_;
  sink_.EmitChars(heldChars_, count);
}

int16_t Routines::AnswerBreak(uint32_t kind) {
  lastBreakKind_ = kind;
  if (watched_ != nullptr && watched_->failed()) return SF_BREAK_STOP;
  if (breakAnswer_) return breakAnswer_(kind);
  return stopAtParagraphs_ && kind == SF_BREAK_PARAGRAPH ? int16_t{SF_BREAK_STOP} : int16_t{0};
}

}  // namespace sprintlayout
