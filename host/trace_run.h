// trace_run.h -- one document driven through the filter in the host's calling order, traced.
#ifndef SPRINTFILTER_HOST_TRACE_RUN_H
#define SPRINTFILTER_HOST_TRACE_RUN_H

#include <cstdint>
#include <string>
#include <vector>

#include "library_loader.h"

namespace sprintcat {

struct TraceSettings {
  bool stopAtBreaks = false;  // answer 1 to paragraph breaks: one VwStreamRead per chunk
  bool resume = false;        // save every boundary and restore it before the next call
};

// The trace of every output-routine call the filter makes for the document, one per line
// (TraceRecorder's format), with "# chunk" lines where chunks start when stopping at breaks.
std::string TraceDocument(const FilterLibrary& filter, const std::vector<uint8_t>& document,
                          TraceSettings settings);

}  // namespace sprintcat

#endif
