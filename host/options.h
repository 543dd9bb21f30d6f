// options.h -- sprintcat's command line.
#ifndef SPRINTFILTER_HOST_OPTIONS_H
#define SPRINTFILTER_HOST_OPTIONS_H

#include <string>
#include <vector>

#include "hosting/convert.h"

namespace sprintcat {

// kConvert: the FILEs, one after another, to standard output or -o; kBatch: FILEs into the -O
// directory.
enum class Mode { kConvert, kBatch, kIdentify, kInfo, kListForms, kListEncodings, kVersion, kHelp };
enum class Color { kAuto, kAlways, kNever };

struct Options {
  Mode mode = Mode::kConvert;
  std::string filterPath;                  // empty: the library beside the program
  std::vector<std::string> documentPaths;  // every FILE, in the order given; "-": standard input
  std::string outputPath;                  // empty: standard output
  std::string outputDir;                   // kBatch: where the outputs go
  bool keepFolders = false;                // kBatch: each output under DIR in its FILE's relative folder
  unsigned jobs = 0;                       // kBatch: documents converted at once; 0: one per core
  bool force = false;                      // convert what does not look like a Sprint document too
  Color color = Color::kAuto;              // kAuto already answered by NO_COLOR when that is set
  sprinthosting::ConvertOptions convert;   // form, encoding, format lines, chunked reading, width
};

// The most documents a batch converts at once.
constexpr unsigned kMaxJobs = 1024;

// What the command line is read against: whether standard input and output are terminals, and
// the NO_COLOR variable (null when unset).
struct Surroundings {
  bool stdinIsTerminal = false;
  bool stdoutIsTerminal = false;
  const char* noColor = nullptr;
};

// This process's surroundings.
Surroundings CurrentSurroundings();

// Reads argv[1..argc-1]; throws UsageError naming the argument it cannot follow.
Options ParseOptions(int argc, const char* const* argv, const Surroundings& surroundings = CurrentSurroundings());

// The text --help prints.
std::string UsageText();

}  // namespace sprintcat

#endif
