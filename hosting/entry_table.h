// entry_table.h -- the filter's entries taken from the table its VwGetRtns fills, and its marker
// checked: the same for a library loaded by name (library_loader.h) and for a build that links
// the filter (the web viewer).
#ifndef SPRINTFILTER_HOSTING_ENTRY_TABLE_H
#define SPRINTFILTER_HOSTING_ENTRY_TABLE_H

#include <cstdint>
#include <string>

#include "hosting/filter_entries.h"
#include "sprintfilter.h"

namespace sprinthosting {

// The interface level this host speaks: VwGetRtns then fills all SF_ENTRY_COUNT entries.
constexpr uint16_t kInterfaceLevel = 22;

// Asks getRtns for the table and takes from it the entries a host calls. Throws Failure naming
// the library (libraryName, quoted as messages show it) when one of them is left empty.
FilterEntries EntriesFromTable(VwGetRtnsFn getRtns, const std::string& libraryName);

// Throws Failure naming the library unless its VwGetInfo answers SF_FILTER_MARKER.
void CheckMarker(const FilterEntries& entries, const std::string& libraryName);

}  // namespace sprinthosting

#endif
