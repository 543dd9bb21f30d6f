// routines.h -- the seven output routines of our host, and how a call finds its consumer.
//
// Internal to the host side. userData is two 32-bit words, too small for a pointer everywhere:
// the first word is a slot in a fixed table, the second the slot mixed with a cookie, so that a
// wrong pair is seen. A lookup is one load, with no lock, so documents convert in parallel.
#ifndef SPRINTFILTER_HOSTING_ROUTINES_H
#define SPRINTFILTER_HOSTING_ROUTINES_H

#include <cstdint>
#include <functional>

#include "call_sink.h"
#include "output.h"
#include "sprintfilter.h"

namespace sprintlayout {

class Routines {
 public:
  // The answer to a break, given its kind, when the host does not stop on its own account.
  using BreakAnswer = std::function<int16_t(uint32_t kind)>;

  // Takes a free slot; throws std::runtime_error when every slot is in use.
  explicit Routines(CallSink& sink);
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
  void Watch(const Output* out) { watched_ = out; }

  // Kind of the latest EmitBreak (0 before the first): a VwStreamRead call whose latest break was
  // SF_BREAK_DOCUMENT has reached the end of the data.
  uint32_t lastBreakKind() const { return lastBreakKind_; }
  CallSink& sink() const { return sink_; }

  // Used by the routines themselves.
  static Routines* Find(uint32_t user1, uint32_t user2);
  int16_t AnswerBreak(uint32_t kind);
  // EmitChar calls are held here and handed on as one run, and EmitTabStop calls likewise (a
  // list comes as thirty of them in a row), before any other call reaches the sink: one kind is
  // held at a time, so the sink sees the calls in their order. The driver hands on what is left
  // when a VwStreamRead returns.
  void HoldChar(uint32_t ch) {
    // charLimit_ is heldChars_ while stops are held, so the first character hands them on first.
    if (ch <= 0xFF && charAt_ < charLimit_) {
      *charAt_++ = static_cast<uint8_t>(ch);
      return;
    }
    HoldCharAtLimit(ch);
  }
  void HoldTabStop(const TabStopRecord& stop) {
    // stopLimit_ is heldStops_ while none are held, so the first stop hands the characters on first.
    if (stopAt_ < stopLimit_) {
      *stopAt_++ = stop;
      return;
    }
    HoldFirstTabStop(stop);
  }
  void HandOnHeld() {
    if (charAt_ != heldChars_ || stopAt_ != heldStops_) HandOnHeldCalls();
  }

 private:
  CallSink& sink_;
  uint32_t slot_;
  bool stopAtParagraphs_ = false;
  const Output* watched_ = nullptr;
  BreakAnswer breakAnswer_;
  uint32_t lastBreakKind_ = 0;
  // Out of line, so that holding a character or a stop needs no registers saved.
  void HoldCharAtLimit(uint32_t ch);  // a character above 255, the last the hold takes, or stops held
  void HoldFirstTabStop(const TabStopRecord& stop);  // characters held, or the stops' hold full
  void HandOnHeldCalls();

  static constexpr size_t kHeldChars = 4096;
  static constexpr size_t kHeldStops = 32;  // a whole list, and a little over
  // Each hold is filled through a pointer up to a limit, so that holding a call is a compare, a
  // store and a step. The pointers stand before the holds: just past the characters' hold, 4096
  // bytes from its start, a pointer's load would seem to the processor to wait for the store of a
  // run's first characters.
  uint8_t* charAt_;
  uint8_t* charLimit_;  // the last character the hold takes hands the run on
  TabStopRecord* stopAt_;
  TabStopRecord* stopLimit_;
  TabStopRecord heldStops_[kHeldStops];
  uint8_t heldChars_[kHeldChars];
};

}  // namespace sprintlayout

#endif
