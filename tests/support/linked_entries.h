// linked_entries.h -- the filter's entries taken straight from a build that links it, as a
// loaded library's VwGetRtns would give them; for tests and fuzz targets of the host layer.
#ifndef SPRINTFILTER_TESTS_SUPPORT_LINKED_ENTRIES_H
#define SPRINTFILTER_TESTS_SUPPORT_LINKED_ENTRIES_H

#include "hosting/filter_entries.h"
#include "sprintfilter.h"

namespace sprinttest {

inline const sprinthosting::FilterEntries kLinkedEntries{
    VwStreamOpen, VwStreamSection, VwStreamRead, VwStreamTell, VwStreamSeek, VwGetInfo,  VwGetData,    VwSetData,
    VwLocalUp,    VwLocalDown,     VwAllocProc,  VwFreeProc,   VwSetUser,    VwSetSoRtn, VwStreamClose};

}  // namespace sprinttest

#endif
