// options.h -- sprintcat's command line.
#ifndef SPRINTFILTER_HOST_OPTIONS_H
#define SPRINTFILTER_HOST_OPTIONS_H

#include <string>

#include "convert.h"

namespace sprintcat {

enum class Mode { kConvert, kInfo, kHelp };
enum class Color { kAuto, kAlways, kNever };

struct Options {
  Mode mode = Mode::kConvert;
  std::string filterPath;    // empty: the library beside the program
  std::string documentPath;  // "-": standard input
  std::string outputPath;    // empty: standard output
  Color color = Color::kAuto;
  sprintlayout::ConvertOptions convert;  // form, encoding, format lines, chunked reading
};

// Reads argv[1..argc-1]; throws UsageError naming the argument it cannot follow.
Options ParseOptions(int argc, const char* const* argv);

// The text --help prints.
const char* UsageText();

}  // namespace sprintcat

#endif
