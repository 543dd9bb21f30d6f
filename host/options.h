// options.h -- sprintcat's command line.
#ifndef SPRINTFILTER_HOST_OPTIONS_H
#define SPRINTFILTER_HOST_OPTIONS_H

#include <string>
#include <vector>

#include "convert.h"

namespace sprintcat {

// kConvert: one FILE to standard output or -o; kBatch: FILEs into the -O directory.
enum class Mode { kConvert, kBatch, kIdentify, kInfo, kListForms, kListEncodings, kVersion, kHelp };
enum class Color { kAuto, kAlways, kNever };

struct Options {
  Mode mode = Mode::kConvert;
  std::string filterPath;    // empty: the library beside the program
  std::string documentPath;  // "-": standard input (kConvert)
  std::vector<std::string> documentPaths;  // every FILE, in the order given (kBatch, kIdentify)
  std::string outputPath;    // empty: standard output
  std::string outputDir;     // kBatch: where the outputs go
  unsigned jobs = 0;         // kBatch: documents converted at once; 0: one per core
  bool force = false;        // convert what does not look like a Sprint document too
  Color color = Color::kAuto;
  sprintlayout::ConvertOptions convert;  // form, encoding, format lines, chunked reading
};

// The most documents a batch converts at once.
constexpr unsigned kMaxJobs = 1024;

// Reads argv[1..argc-1]; throws UsageError naming the argument it cannot follow.
Options ParseOptions(int argc, const char* const* argv);

// The text --help prints.
const char* UsageText();

}  // namespace sprintcat

#endif
