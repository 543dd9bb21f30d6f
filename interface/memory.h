// memory.h -- fixed, zero-filled memory blocks released through a handle (internal).
// Not part of the public C interface. On Windows these are the global heap's own operations;
// elsewhere a small layer of our own with the same four steps.
#ifndef SPRINTFILTER_INTERFACE_MEMORY_H
#define SPRINTFILTER_INTERFACE_MEMORY_H

#include <cstddef>

namespace sprint {

using MemHandle = void*;  // HGLOBAL on Windows

MemHandle MemAlloc(std::size_t size);  // zero-filled; null when memory runs out
void* MemLock(MemHandle handle);       // the block's address, fixed while it lives
void MemUnlock(MemHandle handle);
void MemFree(MemHandle handle);

// A fixed block of `size` bytes, allocated and locked, with its handle in *handle.
// Null when memory runs out.
void* AllocLockedBlock(std::size_t size, MemHandle* handle);
// Unlocks and frees a block allocated by AllocLockedBlock.
void FreeLockedBlock(MemHandle handle);

#ifdef SPRINTFILTER_TEST_HOOKS
// Test build only: the `count`-th allocation from now (1 = the next one) fails; 0 turns it off.
void MemFailAllocation(unsigned count);
// Test build only: the blocks allocated so far.
unsigned MemAllocationCount();
#endif

}  // namespace sprint

#endif
