// options.h -- sprintcat's command line.
#ifndef SPRINTFILTER_HOST_OPTIONS_H
#define SPRINTFILTER_HOST_OPTIONS_H

#include <string>

namespace sprintcat {

enum class Mode { kTrace, kInfo, kHelp };

struct Options {
  Mode mode = Mode::kTrace;
  std::string filterPath;    // empty: the library beside the program
  std::string documentPath;  // "-": standard input
  bool stopAtBreaks = false; // answer 1 to every paragraph break, one VwStreamRead per chunk
  bool resume = false;       // save each chunk boundary and return to it (implies stopAtBreaks)
};

// Reads argv[1..argc-1]; throws UsageError naming the argument it cannot follow.
Options ParseOptions(int argc, const char* const* argv);

// The text --help prints.
const char* UsageText();

}  // namespace sprintcat

#endif
