// fuzz_resume.cpp -- fuzz target: a save block made by the host, applied with VwSetData, then the
// document read from an arbitrary offset.
//
// Input: the behaviour byte (fuzz_host.h), the 36-byte save block, the offset (4 bytes,
// little-endian), then the document. Nothing in the block or the offset may make the filter read
// or write outside its records, or work beyond its bound. Bit 7 of the behaviour byte picks the
// paragraph answers: 0 stops at every paragraph end, 1 stops at every other one and puts the
// host's block back with VwSetData at every boundary. The filter's own attribute ids are not
// checked: a host-made stack is sent back as it stands.
#include "fuzz_host.h"

using namespace sprintfuzz;

namespace {
constexpr size_t kBlockAt = 1;
constexpr size_t kOffsetAt = kBlockAt + SF_SAVE_BLOCK_SIZE;
constexpr size_t kDocumentAt = kOffsetAt + 4;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kDocumentAt) return 0;
  const Behaviour behaviour = Behaviour::From(data[0]);
  SaveBlock block;
  std::memcpy(&block, data + kBlockAt, sizeof block);
  const uint32_t offset = static_cast<uint32_t>(data[kOffsetAt]) | static_cast<uint32_t>(data[kOffsetAt + 1]) << 8 |
                          static_cast<uint32_t>(data[kOffsetAt + 2]) << 16 |
                          static_cast<uint32_t>(data[kOffsetAt + 3]) << 24;
  BreakAnswers answers;
  answers.paragraph[0] = SF_BREAK_STOP;
  answers.paragraph[1] = behaviour.breakBit ? 0 : SF_BREAK_STOP;
  answers.paragraphCount = 2;
  answers.document = SF_BREAK_STOP;

  FuzzHost host(data + kDocumentAt, size - kDocumentAt, behaviour, answers);
  host.HostMadeBlocks();
  host.Restore(block);
  const SaveBlock back = host.Save();
  FUZZ_CHECK(std::memcmp(&back, &block, sizeof block) == 0, "VwGetData did not give back what VwSetData was given");
  const int16_t sought = host.Seek(offset);
  if (behaviour.Faithful()) {
    FUZZ_CHECK(sought == 0, "a faithful stream failed a seek");
    FUZZ_CHECK(host.Tell() == offset, "VwStreamTell after a seek is not the offset sought");
  }

  // A chunk takes at least one byte unless it ends at the end of the data.
  const uint32_t left = offset < host.documentSize() ? host.documentSize() - offset : 0;
  const uint32_t maxChunks = behaviour.Faithful() ? left + 2 : 2 * host.documentSize() + 64;
  for (uint32_t chunk = 0; chunk < maxChunks; ++chunk) {
    host.Read();
    if (host.AtEnd()) break;
    if (behaviour.breakBit) host.Restore(block);  // the host's block again at every boundary
  }
  FUZZ_CHECK(!behaviour.Faithful() || host.AtEnd(), "more chunks than the document has breaks");
  host.CheckWork(1);
  return 0;
}
