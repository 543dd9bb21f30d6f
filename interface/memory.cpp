// memory.cpp -- the platform memory layer: Windows's global heap, or calloc elsewhere.
#include "memory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace sprint {

#ifdef SPRINTFILTER_TEST_HOOKS
// Only the test build has these counters; the library itself keeps no state of its own.
namespace {
unsigned failCountdown = 0;  // 0: allocations behave normally
unsigned allocations = 0;

// Whether the test refuses this allocation; the ones it lets through are counted.
bool TestRefusesAllocation() {
  if (failCountdown != 0 && --failCountdown == 0) return true;
  ++allocations;
  return false;
}
}  // namespace

void MemFailAllocation(unsigned count) { failCountdown = count; }
unsigned MemAllocationCount() { return allocations; }
#else
static constexpr bool TestRefusesAllocation() { return false; }
#endif

#ifdef _WIN32

MemHandle MemAlloc(std::size_t size) {
  if (TestRefusesAllocation()) return nullptr;
  return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
}
void* MemLock(MemHandle handle) { return GlobalLock(handle); }
void MemUnlock(MemHandle handle) { GlobalUnlock(handle); }
void MemFree(MemHandle handle) { GlobalFree(handle); }

#else

// The handle is the block itself: calloc gives a zero-filled block that never moves.
MemHandle MemAlloc(std::size_t size) {
  if (TestRefusesAllocation()) return nullptr;
  return std::calloc(1, size);
}
void* MemLock(MemHandle handle) { return handle; }
void MemUnlock(MemHandle) {}
void MemFree(MemHandle handle) { std::free(handle); }

#endif

void* AllocLockedBlock(std::size_t size, MemHandle* handle) {
  MemHandle h = MemAlloc(size);
  if (h == nullptr) return nullptr;
  void* block = MemLock(h);
  if (block == nullptr) {
    MemFree(h);
    return nullptr;
  }
  *handle = h;
  return block;
}

void FreeLockedBlock(MemHandle handle) {
  MemUnlock(handle);
  MemFree(handle);
}

}  // namespace sprint
