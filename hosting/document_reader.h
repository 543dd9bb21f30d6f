// document_reader.h -- one document driven through the filter in the host's calling order.
//
// Internal to the host side: instance and read window, the routines, open and section, then
// VwStreamRead once per chunk, and release, however the run ends.
#ifndef SPRINTFILTER_HOSTING_DOCUMENT_READER_H
#define SPRINTFILTER_HOSTING_DOCUMENT_READER_H

#include <string>

#include "hosting/filter_entries.h"
#include "layout/call_sink.h"
#include "render/shared/output.h"

namespace sprinthosting {

struct ReadSettings {
  bool stopAtBreaks = false;  // answer 1 to paragraph breaks: one VwStreamRead per chunk
  bool resume = false;        // save every boundary and return to it before the next call
};

enum class ReadOutcome {
  kComplete,      // the document was read to its end
  kStreamFailed,  // VwStreamRead reported a failed stream operation; what came is all there is
  kOutputFailed,  // out failed: the reading stopped as soon as the filter let it
};

// Reads the document in stream into sink. out, when given, is watched: once it has failed, every
// break is answered 1 and no further chunk is read. Throws Failure, naming documentName, when the
// filter cannot allocate, cannot seek back to a boundary, or makes no progress.
ReadOutcome ReadDocument(const FilterEntries& vw, HostStream* stream, sprintlayout::CallSink& sink,
                         ReadSettings settings, const sprintrender::Output* out, const std::string& documentName);

}  // namespace sprinthosting

#endif
