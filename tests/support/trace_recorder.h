// trace_recorder.h -- the tests' recording host: the trace of every call, collected in memory.
//
// The routines and the trace format are the host layer's (routines.h, trace_writer.h); this only
// keeps the lines for a test to compare, and lets it choose the answer to each break.
#ifndef SPRINTFILTER_TESTS_SUPPORT_TRACE_RECORDER_H
#define SPRINTFILTER_TESTS_SUPPORT_TRACE_RECORDER_H

#include <cstdint>
#include <string>

#include "hosting/routines.h"
#include "render/data/trace_writer.h"
#include "render/shared/output.h"
#include "sprintfilter.h"

namespace sprintcat {

class TraceRecorder {
 public:
  // The answer to each EmitBreak, given its kind. The default answers 0: go on.
  using BreakAnswer = sprinthosting::Routines::BreakAnswer;

  TraceRecorder() : writer_(out_, false), routines_(writer_) {}

  // Installs the seven routines and this recorder's userData words on an instance.
  void Install(VwSetUserFn setUser, VwSetSoRtnFn setSoRtn, ProcData* proc) const {
    routines_.Install(setUser, setSoRtn, proc);
  }
  void SetBreakAnswer(BreakAnswer answer) { routines_.SetBreakAnswer(std::move(answer)); }

  // Text recorded since the last Take, then forgotten.
  std::string Take() {
    std::string taken = Text();
    text_.clear();
    return taken;
  }
  const std::string& Text() {
    routines_.HandOnHeld();
    text_ += out_.Take();
    return text_;
  }
  // A line of the host's own among the calls, after the calls held so far.
  void Note(const std::string& line) {
    routines_.HandOnHeld();
    out_.Write(line);
    out_.Put('\n');
  }

  // Kind of the latest EmitBreak (0 before the first).
  uint32_t lastBreakKind() const { return routines_.lastBreakKind(); }

 private:
  sprintrender::StringOutput out_;
  sprintrender::TraceWriter writer_;
  sprinthosting::Routines routines_;
  std::string text_;
};

}  // namespace sprintcat

#endif
