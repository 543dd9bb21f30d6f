// chunk_stepper.h -- a document read one chunk per call, for a host that pulls its paragraphs
// one at a time (the Python package's paragraphs()) rather than taking them all in one run.
//
// Internal to the host side. The calls are ReadDocument's with stop-at-breaks: every paragraph
// break is answered 1, so each Step is one VwStreamRead and brings at most one paragraph's end.
// Between two steps the filter holds nothing of ours but the stream, which must stay put.
#ifndef SPRINTFILTER_HOSTING_CHUNK_STEPPER_H
#define SPRINTFILTER_HOSTING_CHUNK_STEPPER_H

#include <cstdint>
#include <string>

#include "hosting/document_reader.h"
#include "hosting/filter_entries.h"
#include "hosting/filter_instance.h"
#include "hosting/routines.h"
#include "layout/call_sink.h"

namespace sprinthosting {

class ChunkStepper {
 public:
  // Binds the stream and opens the document (VwStreamOpen, VwStreamSection); nothing is read yet.
  // Throws Failure when the filter cannot allocate.
  ChunkStepper(const FilterEntries& vw, HostStream* stream, sprintlayout::CallSink& sink, std::string documentName);
  ChunkStepper(const ChunkStepper&) = delete;
  ChunkStepper& operator=(const ChunkStepper&) = delete;

  // Reads the next chunk into the sink. When the document ends, or the stream fails, the sink has
  // its DocumentEnd and Step answers false; it does nothing after that. Throws Failure, naming
  // the document, when the filter makes no progress.
  bool Step();

  bool ended() const { return ended_; }
  // kComplete, or kStreamFailed when VwStreamRead reported a failed stream operation.
  ReadOutcome outcome() const { return outcome_; }

 private:
  const FilterEntries& vw_;
  sprintlayout::CallSink& sink_;
  std::string documentName_;
  Routines routines_;  // before the instance: its slot outlives every call the filter makes
  FilterInstance doc_;
  uint64_t chunk_ = 0;
  bool ended_ = false;
  ReadOutcome outcome_ = ReadOutcome::kComplete;
};

}  // namespace sprinthosting

#endif
