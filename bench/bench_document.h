// bench_document.h -- the documents the benchmarks read, and the trivial host that reads them,
// through the filter or through the floor.
#ifndef SPRINTFILTER_BENCH_BENCH_DOCUMENT_H
#define SPRINTFILTER_BENCH_BENCH_DOCUMENT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "floor.h"
#include "sprintfilter.h"

namespace sprintbench {

// The kinds of document the ratios are taken on. The same bytes for the same kind and size.
enum class Kind {
  kPlain,        // printable text, a paragraph end after every 400 bytes
  kAttributes,   // words with attributes switched on and off, some left on across paragraph ends
  kTables,       // one tab-column format line, then rows of aligned-tab cells under headings
  kFormatLines,  // paragraphs of words, a format line (of four kinds) every 20 paragraphs
  kMixed,        // MixedDocument: a working document of all of these
};
inline constexpr Kind kKinds[] = {Kind::kPlain, Kind::kAttributes, Kind::kTables, Kind::kFormatLines, Kind::kMixed};
const char* KindName(Kind kind);
// About `size` bytes of a document of that kind (plain: exactly `size`).
std::vector<uint8_t> MakeDocument(Kind kind, size_t size);

// About `size` bytes of a working document: paragraphs of words with attributes switched on and
// off, now and then a format line, and tables whose rows carry aligned-tab marks.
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
  uint64_t Calls() const { return chars + specials + tabStops + breaks + formats + spacings; }
};

// The host's side of one reading: its stream and its routines' counts. The routines find the
// reading being timed through one pointer (userData is two 32-bit words, too small for one).
class BenchHost {
 public:
  BenchHost(const std::vector<uint8_t>& bytes, bool stopAtParagraphs);
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  MemoryStream stream;
  HostCounts counts;
  bool stopAtParagraphs;

 protected:
  void MakeCurrent();
};

// One document's instance and window in the filter, made the way a host makes them.
class BenchDocument : public BenchHost {
 public:
  BenchDocument(const std::vector<uint8_t>& bytes, bool stopAtParagraphs);
  ~BenchDocument();

  // VwStreamOpen again and back to offset 0: the document from its start, in the same records.
  void Rewind();
  // One VwStreamRead; true when it ended the document.
  bool ReadChunk();
  // A boundary kept and returned to: VwGetData, VwStreamTell, VwSetData, VwStreamSeek.
  void SaveAndRestore();

  ProcData* proc = nullptr;
  ReadBuffer* buffer = nullptr;
};

// The same reading through the floor (floor.h): chunkFloor adds the chunk start's calls.
class FloorDocument : public BenchHost {
 public:
  FloorDocument(const std::vector<uint8_t>& bytes, bool stopAtParagraphs, bool chunkFloor);
  ~FloorDocument();

  void Rewind();
  bool ReadChunk();
  void SaveAndRestore();

  FloorReader* reader = nullptr;
};

}  // namespace sprintbench

#endif
