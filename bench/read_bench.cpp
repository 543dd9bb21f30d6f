// read_bench.cpp -- VwStreamRead against the floor of its interface, document by document, mode by
// mode and size by size, with trivial host routines; the ratios are printed at the end of the run.
//
// Every reading is timed twice in the same run: through the filter, and through the floor
// (floor.h), the plain floor for straight readings and the chunk floor for chunked ones. The
// ratio is the filter's throughput over the floor's (1.0: as fast as the interface allows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "alloc_counter.h"
#include "bench_document.h"

using namespace sprintbench;

namespace {

enum class Mode { kStraight, kChunked, kResume };
constexpr Mode kModes[] = {Mode::kStraight, Mode::kChunked, Mode::kResume};
const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::kStraight: return "straight";
    case Mode::kChunked: return "chunked";
    case Mode::kResume: return "resume";
  }
  return "";
}

constexpr size_t kMegabyte = 1u << 20;
constexpr size_t kSizes[] = {1 * kMegabyte, 10 * kMegabyte, 100 * kMegabyte};

// Targets: the floor's share each reading must reach.
constexpr double kPlainStraightTarget = 0.95;
constexpr double kChunkedTarget = 0.85;       // every document by chunks but the mixed one
constexpr double kMixedChunkedTarget = 0.60;  // the mixed document by chunks
constexpr double kPerByteSpread = 0.10;       // cost per byte, 1 to 100 MB

double Target(Kind kind, Mode mode) {
  if (mode == Mode::kStraight) return kind == Kind::kPlain ? kPlainStraightTarget : 0;
  return kind == Kind::kMixed ? kMixedChunkedTarget : kChunkedTarget;
}

const std::vector<uint8_t>& Document(Kind kind, size_t size) {
  static std::map<std::pair<Kind, size_t>, std::unique_ptr<std::vector<uint8_t>>> made;
  auto& slot = made[{kind, size}];
  if (!slot) slot = std::make_unique<std::vector<uint8_t>>(MakeDocument(kind, size));
  return *slot;
}

std::string Name(const char* reader, Kind kind, Mode mode, size_t size) {
  return std::string(reader) + "/" + KindName(kind) + "/" + ModeName(mode) + "/" + std::to_string(size / kMegabyte) + "M";
}

// One reading from the start to the end of the data, as the mode reads it; the chunks it took.
template <typename Doc>
uint64_t ReadDocument(Doc& doc, Mode mode) {
  doc.Rewind();
  uint64_t chunks = 1;
  while (!doc.ReadChunk()) {
    if (mode == Mode::kStraight) throw std::logic_error("one read did not reach the end");
    if (mode == Mode::kResume) doc.SaveAndRestore();
    ++chunks;
  }
  return chunks;
}

template <typename Doc>
void Measure(benchmark::State& state, Doc& doc, Mode mode, size_t bytes) {
  uint64_t chunks = 0;
  const uint64_t before = SprintBenchAllocationCount();
  for (auto _ : state) chunks += ReadDocument(doc, mode);
  const auto allocations = static_cast<double>(SprintBenchAllocationCount() - before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["chunks/iter"] = benchmark::Counter(static_cast<double>(chunks), benchmark::Counter::kAvgIterations);
  state.counters["allocs/chunk"] = benchmark::Counter(chunks > 0 ? allocations / static_cast<double>(chunks) : 0);
  state.counters["calls/byte"] =
      benchmark::Counter(static_cast<double>(doc.counts.Calls()) / static_cast<double>(state.iterations()) /
                         static_cast<double>(bytes));
  doc.counts = HostCounts{};
}

void RegisterReadings() {
  for (Kind kind : kKinds)
    for (Mode mode : kModes)
      for (size_t size : kSizes) {
        const bool stop = mode != Mode::kStraight;
        benchmark::RegisterBenchmark(Name(stop ? "chunkfloor" : "floor", kind, mode, size).c_str(),
                                     [=](benchmark::State& state) {
                                       const auto& bytes = Document(kind, size);
                                       FloorDocument doc(bytes, stop, stop);
                                       Measure(state, doc, mode, bytes.size());
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(Name("filter", kind, mode, size).c_str(),
                                     [=](benchmark::State& state) {
                                       const auto& bytes = Document(kind, size);
                                       BenchDocument doc(bytes, stop);
                                       Measure(state, doc, mode, bytes.size());
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
}

// A viewer jumping about: every chunk once, each resumed from its saved boundary, in a scattered
// order, so that most resumptions seek outside the window.
void BM_ResumeScattered(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = MixedDocument(4 * kMegabyte);
  struct Boundary {
    SaveBlock block;
    uint32_t offset;
  };
  BenchDocument doc(bytes, true);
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["allocs/chunk"] =
      benchmark::Counter(static_cast<double>(SprintBenchAllocationCount() - before) / static_cast<double>(chunks));
}
BENCHMARK(BM_ResumeScattered)->Unit(benchmark::kMillisecond);

// A small document from VwAllocProc to VwFreeProc: the two records are its only allocations.
void BM_DocumentLifecycle(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = MixedDocument(4u << 10);
  const uint64_t before = SprintBenchAllocationCount();
  for (auto _ : state) {
    BenchDocument doc(bytes, false);
    doc.ReadChunk();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(SprintBenchAllocationCount() - before),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DocumentLifecycle)->Unit(benchmark::kMicrosecond);

// The console's lines as usual, and every repetition's time kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  explicit SummaryReporter(bool color) : ConsoleReporter(color ? OO_Defaults : OO_Tabular) {}

  struct Timing {
    std::vector<double> secondsPerIteration;
    double allocsPerChunk = 0;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      Timing& t = timings_[run.run_name.function_name];
      t.secondsPerIteration.push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
      if (auto c = run.counters.find("allocs/chunk"); c != run.counters.end())
        t.allocsPerChunk = std::max(t.allocsPerChunk, c->second.value);
    }
  }

  // The median time per reading, or NaN when the benchmark did not run.
  double Median(const std::string& name) const {
    auto found = timings_.find(name);
    if (found == timings_.end() || found->second.secondsPerIteration.empty()) return std::nan("");
    std::vector<double> v = found->second.secondsPerIteration;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  double AllocsPerChunk(const std::string& name) const {
    auto found = timings_.find(name);
    return found == timings_.end() ? 0 : found->second.allocsPerChunk;
  }
  size_t Repetitions(const std::string& name) const {
    auto found = timings_.find(name);
    return found == timings_.end() ? 0 : found->second.secondsPerIteration.size();
  }

 private:
  std::map<std::string, Timing> timings_;
};

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void PrintSummary(const SummaryReporter& r) {
  std::printf("\nRatios to the floor: the filter's throughput over the floor's, same document, mode and size\n");
  std::printf("(median of each benchmark's repetitions; straight: the plain floor; chunked, resume: the chunk floor)\n\n");
  std::printf("%-12s %-9s %5s %12s %12s %7s %8s %7s %13s\n", "document", "mode", "size", "filter MB/s", "floor MB/s",
              "ratio", "target", "", "allocs/chunk");
  bool allMet = true;
  double worstAllocs = 0;
  for (Kind kind : kKinds)
    for (Mode mode : kModes)
      for (size_t size : kSizes) {
        const bool stop = mode != Mode::kStraight;
        const std::string filter = Name("filter", kind, mode, size);
        const double tFilter = r.Median(filter);
        const double tFloor = r.Median(Name(stop ? "chunkfloor" : "floor", kind, mode, size));
        if (std::isnan(tFilter) || std::isnan(tFloor)) continue;
        const double bytes = static_cast<double>(Document(kind, size).size());
        const double ratio = tFloor / tFilter;
        const double target = Target(kind, mode);
        const double allocs = r.AllocsPerChunk(filter);
        worstAllocs = std::max(worstAllocs, allocs);
        char targetText[16] = "-";
        const char* verdict = "";
        if (target > 0) {
          std::snprintf(targetText, sizeof targetText, ">= %.2f", target);
          verdict = Verdict(ratio >= target);
          allMet = allMet && ratio >= target;
        }
        std::printf("%-12s %-9s %4zuM %12.1f %12.1f %7.3f %8s %7s %13.6f\n", KindName(kind), ModeName(mode),
                    size / kMegabyte, bytes / tFilter / 1e6, bytes / tFloor / 1e6, ratio, targetText, verdict, allocs);
      }

  std::printf("\nCost per byte from 1 to 100 MB (filter, ns per byte; spread: largest over smallest, less 1; "
              "target <= %.0f%%)\n\n", kPerByteSpread * 100);
  std::printf("%-12s %-9s %9s %9s %9s %8s %7s\n", "document", "mode", "1M", "10M", "100M", "spread", "");
  for (Kind kind : kKinds)
    for (Mode mode : kModes) {
      double least = INFINITY, most = 0;
      double ns[std::size(kSizes)] = {};
      bool all = true;
      for (size_t i = 0; i < std::size(kSizes); ++i) {
        const double t = r.Median(Name("filter", kind, mode, kSizes[i]));
        if (std::isnan(t)) {
          all = false;
          continue;
        }
        ns[i] = t * 1e9 / static_cast<double>(Document(kind, kSizes[i]).size());
        least = std::min(least, ns[i]);
        most = std::max(most, ns[i]);
      }
      if (!all) continue;
      const double spread = most / least - 1;
      allMet = allMet && spread <= kPerByteSpread;
      std::printf("%-12s %-9s %9.3f %9.3f %9.3f %7.1f%% %7s\n", KindName(kind), ModeName(mode), ns[0], ns[1], ns[2],
                  spread * 100, Verdict(spread <= kPerByteSpread));
    }
  allMet = allMet && worstAllocs == 0;
  std::printf("\nAllocations per chunk, the most of any reading: %g (target 0: %s)\n", worstAllocs,
              Verdict(worstAllocs == 0));
  std::printf("Every target: %s\n", allMet ? "met" : "not all met");
}

}  // namespace

int main(int argc, char** argv) {
  RegisterReadings();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter(isatty(fileno(stdout)) != 0);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
