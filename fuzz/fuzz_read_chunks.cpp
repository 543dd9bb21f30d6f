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
// - The text of the chunks, each after its chunk start, is the text of a straight reading in one
//   call: the same EmitChar and EmitSpecial calls in the same order. The format does not promise
//   it across a mark whose tab lies past the paragraph's end (or past a format line): the mark
//   sends the tab at once, and the byte 9, in a later chunk, sends it again where a straight
//   reading would swallow it. Such documents skip the comparison.
// And for every host, the work of all this stays within the header's bound.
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

// Whether some byte 6 finds its tab (the first 9 after it, before the next 6) only past a byte 13
// or 11, where a chunk may end between the mark and its tab.
bool MarkWithTabPastABoundary(const uint8_t* doc, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (doc[i] != 6) continue;
    bool boundary = false;
    for (size_t j = i + 1; j < size && doc[j] != 6; ++j) {
      if (doc[j] == 13 || doc[j] == 11) boundary = true;
      if (doc[j] == 9) {
        if (boundary) return true;
        break;
      }
    }
  }
  return false;
}

// The whole document in one VwStreamRead, by a host that never stops at a paragraph end.
std::vector<uint32_t> StraightText(const uint8_t* doc, size_t size, const Behaviour& behaviour, int16_t endAnswer) {
  BreakAnswers answers;
  answers.document = endAnswer;
  FuzzHost host(doc, size, behaviour, answers);
  host.Read();
  FUZZ_CHECK(host.AtEnd(), "a straight reading did not reach the end");
  host.CheckWork(1);
  return host.text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Behaviour behaviour = Behaviour::From(data[0]);
  BreakAnswers answers;
  answers.paragraph[0] = SF_BREAK_STOP;
  answers.document = behaviour.breakBit ? 1 : 0;

  const bool faithful = behaviour.Faithful();
  std::vector<uint32_t> straight;
  const bool compareText = faithful && !MarkWithTabPastABoundary(data + 1, size - 1);
  if (compareText) straight = StraightText(data + 1, size - 1, behaviour, answers.document);

  FuzzHost host(data + 1, size - 1, behaviour, answers);
  std::vector<uint32_t> chunked;
  // A faithful host's chunks each take at least one byte (a 13, or a format line's 11), and one
  // more chunk ends at the end of the data. A failing host may make the filter read bytes again.
  const uint32_t maxChunks = faithful ? host.documentSize() + 2 : 2 * host.documentSize() + 64;

  std::vector<Boundary> boundaries;
  boundaries.push_back({host.Save(), host.Tell(), 0, 0});
  for (uint32_t chunk = 0;; ++chunk) {
    FUZZ_CHECK(!faithful || chunk < maxChunks, "more chunks than the document has breaks");
    if (chunk >= maxChunks) return 0;

    host.Read();
    chunked.insert(chunked.end(), host.text().begin(), host.text().end());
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
  FUZZ_CHECK(!compareText || chunked == straight, "the chunks' text differs from a straight reading's");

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
  // The chunk by chunk reading, each chunk again at once, and four chunks resumed later, each of
  // which may look ahead to the end of the document.
  host.CheckWork(6);
  return 0;
}
