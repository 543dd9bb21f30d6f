// trace_recorder.h -- output routines that write every call of the filter as one line of text.
//
// Shared by sprintcat's trace and the tests. Lines, one per call, arguments in decimal:
//   EmitChar 65 'A'          (the character in quotes when it is printable ASCII)
//   EmitSpecial 1
//   EmitTabStop 4 46 32 720  (kind, alignment character, fill character, position)
//   EmitBreak 1 0 -> 1       (kind, 0, and the host's answer)
//   BeginSection 0 0 0
//   SetSpacing 3 240 0 0
//   SetFormat 8 2 1 0
// A call whose userData words are not the ones installed adds the line "BAD userData".
#ifndef SPRINTFILTER_HOST_TRACE_RECORDER_H
#define SPRINTFILTER_HOST_TRACE_RECORDER_H

#include <cstdint>
#include <functional>
#include <string>

#include "sprintfilter.h"

namespace sprintcat {

class TraceRecorder {
 public:
  // The answer to each EmitBreak, given its kind. The default answers 0: go on.
  using BreakAnswer = std::function<int16_t(uint32_t kind)>;

  TraceRecorder();
  ~TraceRecorder();
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  // Installs the seven routines and this recorder's userData words on an instance, through the
  // entry points the host obtained.
  void Install(VwSetUserFn setUser, VwSetSoRtnFn setSoRtn, ProcData* proc) const;

  void SetBreakAnswer(BreakAnswer answer) { breakAnswer_ = std::move(answer); }

  // Text recorded since the last Take, then forgotten.
  std::string Take();
  const std::string& Text() const { return text_; }
  void Note(const std::string& line) { text_ += line, text_ += '\n'; }

  // Kind of the latest EmitBreak (0 before the first): a VwStreamRead call whose latest break
  // was SF_BREAK_DOCUMENT has reached the end of the data.
  uint32_t lastBreakKind() const { return lastBreakKind_; }

  // Used by the routines themselves.
  static TraceRecorder* Find(uint32_t user1, uint32_t user2);
  void Line(const char* format, ...);
  int16_t AnswerBreak(uint32_t kind);

 private:
  uint32_t user1_;
  uint32_t user2_;
  std::string text_;
  BreakAnswer breakAnswer_;
  uint32_t lastBreakKind_ = 0;
};

}  // namespace sprintcat

#endif
