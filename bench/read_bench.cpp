// read_bench.cpp -- VwStreamRead against the floor of its interface, document by document, mode by
// mode and size by size, with trivial host routines; the ratios are printed at the end of the run.
//
// Every reading is timed twice in each iteration, in turn: through the filter, and through the
// floor (floor.h), the plain floor for straight readings and the chunk floor for chunked ones.
// The ratio is the floor's time over the filter's (1.0: as fast as the interface allows).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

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
  return std::string(reader) + "/" + KindName(kind) + "/" + ModeName(mode) + "/" + std::to_string(size / kMegabyte) +
         "M";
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

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double MedianOf(std::vector<double> v) {
  if (v.empty()) return std::nan("");
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Every iteration reads the document through the floor and through the filter, one after the
// other (in turn first), each timed on its own: the two see the same machine at the same moment,
// so the ratio of their median times holds however busy the machine is.
void MeasurePair(benchmark::State& state, Kind kind, Mode mode, size_t size) {
  const auto& bytes = Document(kind, size);
  const bool stop = mode != Mode::kStraight;
  FloorDocument floor(bytes, stop, stop);
  BenchDocument filter(bytes, stop);
  std::vector<double> floorSeconds, filterSeconds;
  uint64_t chunks = 0, allocations = 0;
  bool floorFirst = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool isFloor = (turn == 0) == floorFirst;
      const uint64_t before = SprintBenchAllocationCount();
      const auto start = std::chrono::steady_clock::now();
      const uint64_t took = isFloor ? ReadDocument(floor, mode) : ReadDocument(filter, mode);
      const double seconds = Seconds(std::chrono::steady_clock::now() - start);
      const uint64_t made = SprintBenchAllocationCount() - before;  // before the times are kept
      if (isFloor) {
        floorSeconds.push_back(seconds);
      } else {
        filterSeconds.push_back(seconds);
        chunks += took;
        allocations += made;
      }
    }
    floorFirst = !floorFirst;
  }
  const double n = static_cast<double>(bytes.size());
  const double tFilter = MedianOf(filterSeconds), tFloor = MedianOf(floorSeconds);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["ratio"] = tFloor / tFilter;
  state.counters["filter_ns/B"] = tFilter * 1e9 / n;
  state.counters["floor_ns/B"] = tFloor * 1e9 / n;
  state.counters["chunks"] = static_cast<double>(chunks) / static_cast<double>(state.iterations());
  state.counters["allocs/chunk"] = chunks > 0 ? static_cast<double>(allocations) / static_cast<double>(chunks) : 0;
  state.counters["calls/B"] = static_cast<double>(filter.counts.Calls()) / static_cast<double>(state.iterations()) / n;
}

void RegisterReadings() {
  for (Kind kind : kKinds)
    for (Mode mode : kModes)
      for (size_t size : kSizes)
        benchmark::RegisterBenchmark(Name("pair", kind, mode, size).c_str(),
                                     [=](benchmark::State& state) { MeasurePair(state, kind, mode, size); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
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

// The console's lines as usual, and every repetition's counters kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  explicit SummaryReporter(bool color) : ConsoleReporter(color ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      auto& kept = counters_[run.run_name.function_name];
      for (const auto& [name, counter] : run.counters) kept[name].push_back(counter.value);
    }
  }

  // The median over the repetitions of one counter, or NaN when the benchmark did not run.
  double Median(const std::string& benchmark, const std::string& counter) const {
    auto found = counters_.find(benchmark);
    if (found == counters_.end()) return std::nan("");
    auto values = found->second.find(counter);
    return values == found->second.end() ? std::nan("") : MedianOf(values->second);
  }
  double Most(const std::string& benchmark, const std::string& counter) const {
    auto found = counters_.find(benchmark);
    if (found == counters_.end()) return 0;
    auto values = found->second.find(counter);
    if (values == found->second.end() || values->second.empty()) return 0;
    return *std::max_element(values->second.begin(), values->second.end());
  }

 private:
  std::map<std::string, std::map<std::string, std::vector<double>>> counters_;
};

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void PrintSummary(const SummaryReporter& r) {
  std::printf("\nRatios to the floor: the floor's time over the filter's, same document, mode and size, read in\n");
  std::printf("turn in the same iterations (median over the repetitions of each one's median ratio); straight:\n");
  std::printf("the plain floor; chunked, resume: the chunk floor\n\n");
  std::printf("%-12s %-9s %5s %12s %12s %7s %8s %7s %13s\n", "document", "mode", "size", "filter MB/s", "floor MB/s",
              "ratio", "target", "", "allocs/chunk");
  bool allMet = true;
  double worstAllocs = 0;
  for (Kind kind : kKinds)
    for (Mode mode : kModes)
      for (size_t size : kSizes) {
        const std::string name = Name("pair", kind, mode, size);
        const double ratio = r.Median(name, "ratio");
        if (std::isnan(ratio)) continue;
        const double target = Target(kind, mode);
        const double allocs = r.Most(name, "allocs/chunk");
        worstAllocs = std::max(worstAllocs, allocs);
        char targetText[16] = "-";
        const char* verdict = "";
        if (target > 0) {
          std::snprintf(targetText, sizeof targetText, ">= %.2f", target);
          verdict = Verdict(ratio >= target);
          allMet = allMet && ratio >= target;
        }
        std::printf("%-12s %-9s %4zuM %12.1f %12.1f %7.3f %8s %7s %13.6f\n", KindName(kind), ModeName(mode),
                    size / kMegabyte, 1e3 / r.Median(name, "filter_ns/B"), 1e3 / r.Median(name, "floor_ns/B"), ratio,
                    targetText, verdict, allocs);
      }

  std::printf("\nCost per byte from 1 to 100 MB (filter, ns per byte; spread: largest over smallest, less 1; "
              "target <= %.0f%%)\n\n",
              kPerByteSpread * 100);
  std::printf("%-12s %-9s %9s %9s %9s %8s %7s\n", "document", "mode", "1M", "10M", "100M", "spread", "");
  for (Kind kind : kKinds)
    for (Mode mode : kModes) {
      double least = INFINITY, most = 0;
      double ns[std::size(kSizes)] = {};
      bool all = true;
      for (size_t i = 0; i < std::size(kSizes); ++i) {
        ns[i] = r.Median(Name("pair", kind, mode, kSizes[i]), "filter_ns/B");
        if (std::isnan(ns[i])) {
          all = false;
          continue;
        }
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
