// reading_cost.cpp -- what the paragraph-by-paragraph reading the rendered forms use costs
// against the straight one (one VwStreamRead for the whole document), on the benchmark documents.
//
//   reading_cost [SIZE_BYTES [RUNS]]      (default: 10 MiB, 11 runs)
//
// Each run converts the document to the text, HTML and RTF forms both ways, in a random order,
// into an output that counts and discards; the ratio is the paragraph reading's time over the
// straight one's in the same run, and the table shows the median of the runs' ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_document.h"
#include "hosting/convert.h"
#include "hosting/document_reader.h"
#include "hosting/filter_entries.h"
#include "hosting/memory_stream.h"
#include "layout/paragraph_builder.h"
#include "render/html/html_renderer.h"
#include "render/shared/code_page.h"
#include "render/text/text_renderer.h"
#include "render/word/rtf_renderer.h"

namespace {

using namespace sprintlayout;
using namespace sprintrender;
using namespace sprinthosting;

const FilterEntries kEntries{VwStreamOpen, VwStreamSection, VwStreamRead, VwStreamTell, VwStreamSeek,
                             VwGetInfo,    VwGetData,       VwSetData,    VwLocalUp,    VwLocalDown,
                             VwAllocProc,  VwFreeProc,      VwSetUser,    VwSetSoRtn,   VwStreamClose};

// Counts what the renderer writes and keeps none of it.
class DiscardingOutput final : public Output {
 public:
  ~DiscardingOutput() override { Flush(); }
  size_t written = 0;

 protected:
  void Send(const char*, size_t count) override { written += count; }
};

std::unique_ptr<Renderer> MakeRenderer(Form form, Output& out, const CodePage& codePage) {
  if (form == Form::kHtml) return std::make_unique<HtmlRenderer>(out, codePage, "bench.spr");
  if (form == Form::kRtf) return std::make_unique<RtfRenderer>(out, codePage, "bench.spr");
  return std::make_unique<TextRenderer>(out, codePage, false);
}

// Seconds to render the document in the form with the given reading.
double Seconds(const std::vector<uint8_t>& document, Form form, ReadSettings reading) {
  static const CodePage codePage(kDefaultEncoding);
  const auto start = std::chrono::steady_clock::now();
  DiscardingOutput out;
  std::unique_ptr<Renderer> renderer = MakeRenderer(form, out, codePage);
  ParagraphBuilder builder(*renderer, false);
  MemoryStream stream(document);
  ReadDocument(kEntries, &stream.ops, builder, reading, &out, "bench.spr");
  out.Flush();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t size = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : size_t{10} << 20;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
  if (size == 0 || runs < 1) {
    std::fprintf(stderr, "usage: reading_cost [SIZE_BYTES [RUNS]]\n");
    return 2;
  }
  std::mt19937 random(20261225);
  const ReadSettings straight{};
  const ReadSettings byParagraph = RenderedReading({});
  std::printf("%-12s %-5s %12s %12s %8s %16s\n", "document", "form", "straight MB/s", "by para MB/s", "ratio",
              "ratio min..max");
  for (sprintbench::Kind kind : sprintbench::kKinds) {
    const std::vector<uint8_t> document = sprintbench::MakeDocument(kind, size);
    const double megabytes = static_cast<double>(document.size()) / 1e6;
    for (Form form : {Form::kText, Form::kHtml, Form::kRtf}) {
      std::vector<double> straightTimes, paragraphTimes, ratios;
      Seconds(document, form, straight);  // warm the caches and the allocator
      for (int run = 0; run < runs; ++run) {
        double s, p;
        if (random() % 2 == 0) {
          s = Seconds(document, form, straight), p = Seconds(document, form, byParagraph);
        } else {
          p = Seconds(document, form, byParagraph), s = Seconds(document, form, straight);
        }
        straightTimes.push_back(s), paragraphTimes.push_back(p), ratios.push_back(p / s);
      }
      std::printf("%-12s %-5s %12.1f %12.1f %7.2fx %7.2f..%-7.2f\n", sprintbench::KindName(kind),
                  FormExtension(form) + 1, megabytes / Median(straightTimes), megabytes / Median(paragraphTimes),
                  Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                  *std::max_element(ratios.begin(), ratios.end()));
      std::fflush(stdout);
    }
  }
  return 0;
}
