// filter_entries.h -- the filter's entry points as a host calls them, whichever way they were found:
// from a library loaded at run time (library_loader.h) or from a build that links the filter.
#ifndef SPRINTFILTER_HOSTING_FILTER_ENTRIES_H
#define SPRINTFILTER_HOSTING_FILTER_ENTRIES_H

#include "sprintfilter.h"

namespace sprinthosting {

// The entries a host calls, taken from the table that the library's VwGetRtns fills.
struct FilterEntries {
  VwStreamOpenFn streamOpen;
  VwStreamSectionFn streamSection;
  VwStreamReadFn streamRead;
  VwStreamTellFn streamTell;
  VwStreamSeekFn streamSeek;
  VwGetInfoFn getInfo;
  VwGetDataFn getData;
  VwSetDataFn setData;
  VwLocalUpFn localUp;
  VwLocalDownFn localDown;
  VwAllocProcFn allocProc;
  VwFreeProcFn freeProc;
  VwSetUserFn setUser;
  VwSetSoRtnFn setSoRtn;
  VwNothingFn streamClose;
};

}  // namespace sprinthosting

#endif
