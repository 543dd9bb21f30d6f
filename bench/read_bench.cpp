// read_bench.cpp -- throughput of VwStreamRead: a document straight through, chunk by chunk, and
// resumed at saved boundaries, with trivial host routines; and the allocations each run makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "alloc_counter.h"
#include "bench_document.h"

using namespace sprintbench;

namespace {

constexpr size_t kDocumentSize = 4u << 20;  // 4 MB
constexpr size_t kPlainParagraph = 400;
constexpr size_t kSmallDocumentSize = 4u << 10;

const std::vector<uint8_t>& Mixed() {
  static const std::vector<uint8_t> bytes = MixedDocument(kDocumentSize);
  return bytes;
}

const std::vector<uint8_t>& Plain() {
  static const std::vector<uint8_t> bytes = PlainDocument(kDocumentSize, kPlainParagraph);
  return bytes;
}

struct Boundary {
  SaveBlock block;
  uint32_t offset;
};

void Report(benchmark::State& state, size_t bytesPerIteration, uint64_t allocations, double chunks) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytesPerIteration));
  state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  if (chunks > 0) state.counters["chunks/iter"] = benchmark::Counter(chunks, benchmark::Counter::kAvgIterations);
}

void ReadThrough(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  BenchDocument doc(bytes, false);
  const uint64_t before = SprintBenchAllocationCount();
  for (auto _ : state) {
    doc.Rewind();
    if (!doc.ReadChunk()) throw std::logic_error("one read did not reach the end");
  }
  Report(state, bytes.size(), SprintBenchAllocationCount() - before, 0);
  benchmark::DoNotOptimize(doc.counts.chars);
}

// The whole document in one VwStreamRead: the host never stops at a paragraph end.
void BM_ReadThrough(benchmark::State& state) { ReadThrough(state, Mixed()); }
BENCHMARK(BM_ReadThrough)->Unit(benchmark::kMillisecond);

// Text and paragraph ends only: the reader loop, GetByte and EmitChar, nothing else.
void BM_ReadPlainText(benchmark::State& state) { ReadThrough(state, Plain()); }
BENCHMARK(BM_ReadPlainText)->Unit(benchmark::kMillisecond);

// The host stops at every break: one VwStreamRead per paragraph, each starting with the layout.
void BM_ReadChunks(benchmark::State& state) {
  BenchDocument doc(Mixed(), true);
  uint64_t chunks = 0;
  const uint64_t before = SprintBenchAllocationCount();
  for (auto _ : state) {
    doc.Rewind();
    do ++chunks;
    while (!doc.ReadChunk());
  }
  Report(state, Mixed().size(), SprintBenchAllocationCount() - before, static_cast<double>(chunks));
}
BENCHMARK(BM_ReadChunks)->Unit(benchmark::kMillisecond);

// As BM_ReadChunks, and at every boundary the host saves the block and the offset and resumes
// from them: VwGetData, VwStreamTell, VwSetData, VwStreamSeek.
void BM_ReadResume(benchmark::State& state) {
  BenchDocument doc(Mixed(), true);
  uint64_t chunks = 0;
  const uint64_t before = SprintBenchAllocationCount();
  for (auto _ : state) {
    doc.Rewind();
    for (;;) {
      Boundary b{};
      VwGetData(&b.block, doc.proc);
      VwStreamTell(doc.buffer, &b.offset);
      VwSetData(&b.block, doc.proc);
      VwStreamSeek(doc.buffer, &b.offset);
      ++chunks;
      if (doc.ReadChunk()) break;
    }
  }
  Report(state, Mixed().size(), SprintBenchAllocationCount() - before, static_cast<double>(chunks));
}
BENCHMARK(BM_ReadResume)->Unit(benchmark::kMillisecond);

// A viewer jumping about: every chunk once, each resumed from its saved boundary, in a scattered
// order, so that most resumptions seek outside the window.
void BM_ResumeScattered(benchmark::State& state) {
  BenchDocument doc(Mixed(), true);
  std::vector<Boundary> boundaries;
  for (;;) {
    Boundary b{};
    VwGetData(&b.block, doc.proc);
    VwStreamTell(doc.buffer, &b.offset);
    boundaries.push_back(b);
    if (doc.ReadChunk()) break;
  }
  // A fixed stride through the list visits every boundary once when it is coprime with the count.
  size_t stride = boundaries.size() / 3 + 1;
  while (std::gcd(stride, boundaries.size()) != 1) ++stride;

  uint64_t chunks = 0;
  const uint64_t before = SprintBenchAllocationCount();
  for (auto _ : state) {
    for (size_t i = 0, k = 0; i < boundaries.size(); ++i, k = (k + stride) % boundaries.size()) {
      VwSetData(&boundaries[k].block, doc.proc);
      VwStreamSeek(doc.buffer, &boundaries[k].offset);
      doc.ReadChunk();
      ++chunks;
    }
  }
  Report(state, Mixed().size(), SprintBenchAllocationCount() - before, static_cast<double>(chunks));
}
BENCHMARK(BM_ResumeScattered)->Unit(benchmark::kMillisecond);

// A small document from VwAllocProc to VwFreeProc: the records are the only allocations.
void BM_DocumentLifecycle(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = MixedDocument(kSmallDocumentSize);
  const uint64_t before = SprintBenchAllocationCount();
  for (auto _ : state) {
    BenchDocument doc(bytes, false);
    doc.ReadChunk();
  }
  Report(state, bytes.size(), SprintBenchAllocationCount() - before, 0);
}
BENCHMARK(BM_DocumentLifecycle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
