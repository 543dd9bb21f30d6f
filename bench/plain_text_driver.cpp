// plain_text_driver.cpp -- reads one plain-text document straight through, for callgrind.
//
//   plain_text_driver BYTES [PARAGRAPH [chunks]]
// converts BYTES bytes of printable text (a paragraph end after every PARAGRAPH bytes; 0, the
// default, for none) in one VwStreamRead, or with "chunks" one VwStreamRead per paragraph, and
// prints what the host received and the allocations made. Run it at two sizes under
// valgrind --tool=callgrind --toggle-collect=VwStreamRead: the difference of the instruction
// counts over the difference of the sizes is the cost of one more byte, fixed costs gone.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "alloc_counter.h"
#include "bench_document.h"

using namespace sprintbench;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s BYTES [PARAGRAPH]\n", argv[0]);
    return 2;
  }
  const size_t size = std::strtoul(argv[1], nullptr, 10);
  const size_t paragraph = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 0;
  const bool chunked = argc > 3 && std::strcmp(argv[3], "chunks") == 0;
  const std::vector<uint8_t> bytes = PlainDocument(size, paragraph);

  const uint64_t before = SprintBenchAllocationCount();
  BenchDocument doc(bytes, chunked);
  const uint64_t afterSetUp = SprintBenchAllocationCount();
  unsigned long long chunks = 1;
  while (!doc.ReadChunk()) ++chunks;
  const uint64_t afterRead = SprintBenchAllocationCount();

  std::printf("bytes %zu: %llu chunks, %llu chars, %llu breaks, %llu host reads; allocations: %llu to set up, "
              "%llu reading\n",
              bytes.size(), chunks, static_cast<unsigned long long>(doc.counts.chars),
              static_cast<unsigned long long>(doc.counts.breaks), static_cast<unsigned long long>(doc.stream.hostReads),
              static_cast<unsigned long long>(afterSetUp - before),
              static_cast<unsigned long long>(afterRead - afterSetUp));
  return doc.counts.lastBreakKind == SF_BREAK_DOCUMENT ? 0 : 1;
}
