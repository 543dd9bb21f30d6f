// fuzz_read_chunks.cpp -- fuzz target: a document read chunk by chunk, the host stopping at every
// break, saving each boundary and resuming from saved ones.
//
// Input: the behaviour byte (fuzz_host.h), then the document. Bit 7 of the behaviour byte is the
// answer to the end-of-document break of a format line that the data cuts short.
//
// A faithful host can check what resuming promises:
// - A chunk read again at once from the boundary it started at sends the same calls and ends at
//   the same boundary with the same save block. The check skips a chunk that reads a new format
//   line: its own start re-reads the older line, whose I key announces the indents that the most
//   recent reading left, and those are now the new line's.
// - A chunk resumed later from a boundary with no format line in force sends what it sent the first
//   time: its layout is the default one, and everything else comes from the save block.
#include <vector>

#include "fuzz_host.h"

using namespace sprintfuzz;

namespace {

struct Boundary {
  SaveBlock block;
  uint32_t offset;
  uint64_t nextHash;  // what the chunk after it sent
  uint32_t nextCalls;
};

bool SameBlock(const SaveBlock& a, const SaveBlock& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Behaviour behaviour = Behaviour::From(data[0]);
  BreakAnswers answers;
  answers.paragraph[0] = SF_BREAK_STOP;
  answers.document = behaviour.breakBit ? 1 : 0;

  FuzzHost host(data + 1, size - 1, behaviour, answers);
  const bool faithful = behaviour.Faithful();
  // A faithful host's chunks each take at least one byte (a 13, or a format line's 11), and one
  // more chunk ends at the end of the data. A failing host may make the filter read bytes again.
  const uint32_t maxChunks = faithful ? host.documentSize() + 2 : 2 * host.documentSize() + 64;

  std::vector<Boundary> boundaries;
  boundaries.push_back({host.Save(), host.Tell(), 0, 0});
  for (uint32_t chunk = 0;; ++chunk) {
    FUZZ_CHECK(!faithful || chunk < maxChunks, "more chunks than the document has breaks");
    if (chunk >= maxChunks) return 0;

    host.Read();
    Boundary& before = boundaries.back();
    before.nextHash = host.hash();
    before.nextCalls = host.calls();
    const Boundary after{host.Save(), host.Tell(), 0, 0};
    const bool atEnd = host.AtEnd();

    if (faithful && after.block.formatLinePos == before.block.formatLinePos) {
      host.Restore(before.block);
      FUZZ_CHECK(host.Seek(before.offset) == 0, "a faithful stream failed a seek back to a boundary");
      host.Read();
      FUZZ_CHECK(host.hash() == before.nextHash && host.calls() == before.nextCalls,
                 "a chunk read again from its boundary sent other calls");
      FUZZ_CHECK(SameBlock(host.Save(), after.block) && host.Tell() == after.offset,
                 "a chunk read again from its boundary ended elsewhere");
    }
    if (atEnd) break;
    boundaries.push_back(after);
  }

  // Resume at a few earlier boundaries: the first, and some spread over the document.
  const size_t n = boundaries.size();
  const size_t picks[] = {0, n / 3, n / 2, n - 1};
  for (size_t k : picks) {
    const Boundary& b = boundaries[k];
    host.Restore(b.block);
    const int16_t sought = host.Seek(b.offset);
    host.Read();
    if (faithful) {
      FUZZ_CHECK(sought == 0, "a faithful stream failed a seek to a boundary");
      if (b.block.formatLinePos == 0xFFFFFFFFu)
        FUZZ_CHECK(host.hash() == b.nextHash && host.calls() == b.nextCalls,
                   "a chunk resumed from its boundary sent other calls");
    }
  }
  return 0;
}
