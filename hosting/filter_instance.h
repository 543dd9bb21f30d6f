// filter_instance.h -- one document's instance record and read window, released in the host's
// order however the run ends.
//
// Internal to the host side: the chunk loop (document_reader) and the paragraph stepper
// (chunk_stepper) both hold one.
#ifndef SPRINTFILTER_HOSTING_FILTER_INSTANCE_H
#define SPRINTFILTER_HOSTING_FILTER_INSTANCE_H

#include "hosting/filter_entries.h"
#include "layout/failure.h"

namespace sprinthosting {

class FilterInstance {
 public:
  FilterInstance(const FilterEntries& vw, HostStream* stream) : vw_(vw) {
    proc = vw_.allocProc();
    if (proc == nullptr) throw sprintlayout::Failure("the filter could not allocate an instance (VwAllocProc)");
    vw_.localUp(stream, &buffer, proc);
    if (buffer == nullptr) {
      vw_.freeProc(proc);
      throw sprintlayout::Failure("the filter could not allocate its read window (VwLocalUp)");
    }
  }
  ~FilterInstance() {
    HostStream* back = nullptr;
    vw_.localDown(buffer, &back);
    vw_.freeProc(proc);
  }
  FilterInstance(const FilterInstance&) = delete;
  FilterInstance& operator=(const FilterInstance&) = delete;

  uint32_t Tell() const {
    uint32_t offset = 0;
    vw_.streamTell(buffer, &offset);
    return offset;
  }

  ProcData* proc = nullptr;
  ReadBuffer* buffer = nullptr;

 private:
  const FilterEntries& vw_;
};

}  // namespace sprinthosting

#endif
