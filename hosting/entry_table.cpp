// entry_table.cpp -- VwGetRtns's table turned into the entries a host calls, and the marker check.
#include "hosting/entry_table.h"

#include <cstdio>
#include <cstring>

#include "layout/failure.h"

namespace sprinthosting {

namespace {

// The table holds each entry under the one type VwEntry, and a call is only defined through the
// function's real type. Fn can't be deduced, so each use names it, and the compiler does not check
// that the type fits the index.
template <typename Fn>
Fn Typed(VwEntry entry) {
  return reinterpret_cast<Fn>(entry);
}

}  // namespace

FilterEntries EntriesFromTable(VwGetRtnsFn getRtns, const std::string& libraryName) {
  VwEntry table[SF_ENTRY_COUNT] = {};
  getRtns(table, kInterfaceLevel);

  struct Slot {
    int index;
    const char* name;
  };
  static constexpr Slot kUsed[] = {
      {SF_ENTRY_STREAM_OPEN, "VwStreamOpen"},   {SF_ENTRY_STREAM_SECTION, "VwStreamSection"},
      {SF_ENTRY_STREAM_READ, "VwStreamRead"},   {SF_ENTRY_STREAM_TELL, "VwStreamTell"},
      {SF_ENTRY_STREAM_SEEK, "VwStreamSeek"},   {SF_ENTRY_GET_INFO, "VwGetInfo"},
      {SF_ENTRY_GET_DATA, "VwGetData"},         {SF_ENTRY_SET_DATA, "VwSetData"},
      {SF_ENTRY_LOCAL_UP, "VwLocalUp"},         {SF_ENTRY_LOCAL_DOWN, "VwLocalDown"},
      {SF_ENTRY_ALLOC_PROC, "VwAllocProc"},     {SF_ENTRY_FREE_PROC, "VwFreeProc"},
      {SF_ENTRY_SET_USER, "VwSetUser"},         {SF_ENTRY_SET_SO_RTN, "VwSetSoRtn"},
      {SF_ENTRY_STREAM_CLOSE, "VwStreamClose"},
  };
  for (const Slot& s : kUsed)
    if (table[s.index] == nullptr)
      throw sprintlayout::Failure("the filter library " + libraryName + " gives no " + s.name + " (entry " +
                                  std::to_string(s.index) + " of VwGetRtns's table)");

  FilterEntries entries{};
  entries.streamOpen = Typed<VwStreamOpenFn>(table[SF_ENTRY_STREAM_OPEN]);
  entries.streamSection = Typed<VwStreamSectionFn>(table[SF_ENTRY_STREAM_SECTION]);
  entries.streamRead = Typed<VwStreamReadFn>(table[SF_ENTRY_STREAM_READ]);
  entries.streamTell = Typed<VwStreamTellFn>(table[SF_ENTRY_STREAM_TELL]);
  entries.streamSeek = Typed<VwStreamSeekFn>(table[SF_ENTRY_STREAM_SEEK]);
  entries.getInfo = Typed<VwGetInfoFn>(table[SF_ENTRY_GET_INFO]);
  entries.getData = Typed<VwGetDataFn>(table[SF_ENTRY_GET_DATA]);
  entries.setData = Typed<VwSetDataFn>(table[SF_ENTRY_SET_DATA]);
  entries.localUp = Typed<VwLocalUpFn>(table[SF_ENTRY_LOCAL_UP]);
  entries.localDown = Typed<VwLocalDownFn>(table[SF_ENTRY_LOCAL_DOWN]);
  entries.allocProc = Typed<VwAllocProcFn>(table[SF_ENTRY_ALLOC_PROC]);
  entries.freeProc = Typed<VwFreeProcFn>(table[SF_ENTRY_FREE_PROC]);
  entries.setUser = Typed<VwSetUserFn>(table[SF_ENTRY_SET_USER]);
  entries.setSoRtn = Typed<VwSetSoRtnFn>(table[SF_ENTRY_SET_SO_RTN]);
  entries.streamClose = Typed<VwNothingFn>(table[SF_ENTRY_STREAM_CLOSE]);
  return entries;
}

void CheckMarker(const FilterEntries& entries, const std::string& libraryName) {
  unsigned char answer[SF_INFO_ANSWER_MIN] = {};
  if (entries.getInfo(answer, SF_INFO_MARKER) != 1)
    throw sprintlayout::Failure("the library " + libraryName + " is not a Sprint filter: it gives no marker");
  uint32_t marker = 0;
  std::memcpy(&marker, answer, sizeof marker);
  if (marker != SF_FILTER_MARKER) {
    char text[96];
    std::snprintf(text, sizeof text, "its marker is 0x%08X, not 0x%08X", static_cast<unsigned>(marker),
                  static_cast<unsigned>(SF_FILTER_MARKER));
    throw sprintlayout::Failure("the library " + libraryName + " is not a Sprint filter: " + text);
  }
}

}  // namespace sprinthosting
