// bench_document.h -- the documents and the trivial host that the benchmarks read.
#ifndef SPRINTFILTER_BENCH_BENCH_DOCUMENT_H
#define SPRINTFILTER_BENCH_BENCH_DOCUMENT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sprintfilter.h"

namespace sprintbench {

// About `size` bytes of a working document: paragraphs of words with attributes switched on and
// off, now and then a format line, and tables whose rows carry aligned-tab marks. The same bytes
// for the same size.
std::vector<uint8_t> MixedDocument(size_t size);

// `size` bytes of printable text, a paragraph end (13, 10) after every `paragraph` bytes of text.
std::vector<uint8_t> PlainDocument(size_t size, size_t paragraph);

// A host stream over bytes in memory that always does what it is asked.
struct MemoryStream {
  HostStream ops;  // first, as the filter expects
  const uint8_t* data;
  uint32_t size;
  uint32_t position;
  uint64_t hostReads = 0;

  explicit MemoryStream(const std::vector<uint8_t>& bytes);
};

// Trivial output routines: they count what they get. EmitBreak answers `stopAtParagraphs`.
struct HostCounts {
  uint64_t chars = 0, specials = 0, tabStops = 0, breaks = 0, formats = 0, spacings = 0;
  uint32_t lastBreakKind = 0;
};

// One document's instance and window, made the way a host makes them.
class BenchDocument {
 public:
  BenchDocument(const std::vector<uint8_t>& bytes, bool stopAtParagraphs);
  ~BenchDocument();
  BenchDocument(const BenchDocument&) = delete;
  BenchDocument& operator=(const BenchDocument&) = delete;

  // VwStreamOpen again and back to offset 0: the document from its start, in the same records.
  void Rewind();
  // One VwStreamRead; true when it ended the document.
  bool ReadChunk();

  ProcData* proc = nullptr;
  ReadBuffer* buffer = nullptr;
  MemoryStream stream;
  HostCounts counts;
  bool stopAtParagraphs;
};

}  // namespace sprintbench

#endif
