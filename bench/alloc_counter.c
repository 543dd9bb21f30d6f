/* alloc_counter.c -- malloc, calloc and realloc that count, over glibc's own allocator. */
#include <stddef.h>
#include <stdint.h>

void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);

/* The benchmarks run on one thread; the count is read between measured runs. */
static uint64_t allocations;

void *malloc(size_t size) {
  ++allocations;
  return __libc_malloc(size);
}

void *calloc(size_t count, size_t size) {
  ++allocations;
  return __libc_calloc(count, size);
}

void *realloc(void *block, size_t size) {
  ++allocations;
  return __libc_realloc(block, size);
}

uint64_t SprintBenchAllocationCount(void) { return allocations; }
