// routines.h -- the seven output routines of our host, and how a call finds its consumer.
//
// Internal to the host side. userData is two 32-bit words, too small for a pointer everywhere:
// the first word names a slot in a fixed table, the second is the first mixed with a cookie, so
// that a wrong pair is seen. A slot holds its document's held calls and their owner, so a routine
// finds where to hold a call in one step, with no lock, and documents convert in parallel.
#ifndef SPRINTFILTER_HOSTING_ROUTINES_H
#define SPRINTFILTER_HOSTING_ROUTINES_H

#include <atomic>
#include <cstdint>
#include <functional>

#include "layout/call_sink.h"
#include "render/shared/output.h"
#include "sprintfilter.h"

namespace sprinthosting {

class Routines;

// Where a slot's document holds its EmitChar and EmitTabStop calls, up to a limit each. A free
// slot's pointers are null, so a call on it misses the hold and is looked at the slow way. One slot
// a cache line: documents converting in parallel threads hold calls without sharing a line.
struct alignas(64) RoutineSlot {
  uint8_t* charAt = nullptr;
  uint8_t* charLimit = nullptr;  // the last character the hold takes hands the run on
  TabStopRecord* stopAt = nullptr;
  TabStopRecord* stopLimit = nullptr;
  uint32_t secondWord = 0;  // the second userData word the slot answers to
  std::atomic<Routines*> owner{nullptr};
};

class Routines {
 public:
  // The answer to a break, given its kind, when the host does not stop on its own account.
  using BreakAnswer = std::function<int16_t(uint32_t kind)>;

  // Takes a free slot; throws std::runtime_error when every slot is in use.
  explicit Routines(sprintlayout::CallSink& sink);
  ~Routines();
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  // Installs the seven routines and this object's userData words on an instance, through the
  // entry points the host obtained.
  void Install(VwSetUserFn setUser, VwSetSoRtnFn setSoRtn, ProcData* proc) const;

  // 1 to paragraph breaks ends every chunk there; the default answers 0 to every break.
  void StopAtParagraphs(bool stop) { stopAtParagraphs_ = stop; }
  void SetBreakAnswer(BreakAnswer answer) { breakAnswer_ = std::move(answer); }
  // Once out has failed, every break is answered 1, so the filter returns as soon as it can.
  void Watch(const sprintrender::Output* out) { watched_ = out; }

  // Kind of the latest EmitBreak (0 before the first): a VwStreamRead call whose latest break was
  // SF_BREAK_DOCUMENT has reached the end of the data.
  uint32_t lastBreakKind() const { return lastBreakKind_; }
  sprintlayout::CallSink& sink() const { return sink_; }

  // Used by the routines themselves.
  int16_t AnswerBreak(uint32_t kind);
  // EmitChar calls are held in the slot's hold and handed on as one run, and EmitTabStop calls
  // likewise (a list comes as thirty of them in a row), before any other call reaches the sink:
  // one kind is held at a time, so the sink sees the calls in their order. The driver hands on
  // what is left when a VwStreamRead returns.
  void HoldCharAtLimit(uint32_t ch);                 // a character above 255, the last the hold takes, or stops held
  void HoldFirstTabStop(const TabStopRecord& stop);  // characters held, or the stops' hold full
  void HandOnHeld() {
    if (hold_.charAt != heldChars_ || hold_.stopAt != heldStops_) HandOnHeldCalls();
  }

 private:
  sprintlayout::CallSink& sink_;
  RoutineSlot& hold_;  // this object's slot
  bool stopAtParagraphs_ = false;
  const sprintrender::Output* watched_ = nullptr;
  BreakAnswer breakAnswer_;
  uint32_t lastBreakKind_ = 0;
  void HandOnHeldCalls();
  static RoutineSlot& TakeSlot(Routines* owner);

  static constexpr size_t kHeldChars = 4096;
  static constexpr size_t kHeldStops = 32;  // a whole list, and a little over
  TabStopRecord heldStops_[kHeldStops];
  uint8_t heldChars_[kHeldChars];
};

}  // namespace sprinthosting

#endif
