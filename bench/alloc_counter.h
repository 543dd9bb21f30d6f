// alloc_counter.h -- counts the heap allocations of the whole program, filter included.
//
// alloc_counter.c replaces malloc, calloc and realloc with versions that count and then call the
// C library's own; the filter's memory layer allocates with calloc, so its blocks are counted.
#ifndef SPRINTFILTER_BENCH_ALLOC_COUNTER_H
#define SPRINTFILTER_BENCH_ALLOC_COUNTER_H

#include <cstdint>

extern "C" uint64_t SprintBenchAllocationCount(void);  // allocations since the program started

#endif
