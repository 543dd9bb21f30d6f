// chunk_stepper.cpp -- ReadDocument's chunk loop with stop-at-breaks, one turn per Step.
#include "hosting/chunk_stepper.h"

#include <utility>

#include "layout/failure.h"

namespace sprinthosting {

ChunkStepper::ChunkStepper(const FilterEntries& vw, HostStream* stream, sprintlayout::CallSink& sink,
                           std::string documentName)
    : vw_(vw), sink_(sink), documentName_(std::move(documentName)), routines_(sink), doc_(vw, stream) {
  routines_.StopAtParagraphs(true);
  routines_.Install(vw_.setUser, vw_.setSoRtn, doc_.proc);
  FilterFileInfo info{};
  vw_.streamOpen(nullptr, nullptr, nullptr, &info, doc_.proc);
  vw_.streamSection(nullptr, doc_.proc);
}

bool ChunkStepper::Step() {
  if (ended_) return false;
  const uint32_t start = doc_.Tell();
  sink_.ChunkStart(++chunk_, start, nullptr);
  if (vw_.streamRead(doc_.buffer, doc_.proc) != 0) outcome_ = ReadOutcome::kStreamFailed;
  routines_.HandOnHeld();  // the calls still held when the call returned
  if (outcome_ == ReadOutcome::kComplete && routines_.lastBreakKind() != SF_BREAK_DOCUMENT) {
    // As in ReadDocument: a chunk that is not the last reads at least one byte.
    if (doc_.Tell() <= start)
      throw sprintlayout::Failure("the filter made no progress at offset " + std::to_string(start) + " of " +
                                  documentName_);
    return true;
  }
  ended_ = true;
  vw_.streamClose();
  sink_.DocumentEnd();
  return false;
}

}  // namespace sprinthosting
