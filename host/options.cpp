// options.cpp -- parsing sprintcat's command line: --name VALUE or --name=VALUE, and the FILEs.
#include "options.h"

#include <string_view>

#include "failure.h"
#include "file_name.h"
#include "library_loader.h"

namespace sprintcat {

namespace {

// Splits "--name=value" into name and value; a bare "--name" has no value.
struct Argument {
  std::string_view name;
  std::string_view value;
  bool hasValue = false;
};

Argument Split(std::string_view arg) {
  size_t eq = arg.find('=');
  if (eq == std::string_view::npos) return {arg, {}, false};
  return {arg.substr(0, eq), arg.substr(eq + 1), true};
}

// Arguments are shown with no byte that can act on a terminal: they may be file names.
std::string Quoted(std::string_view text) { return sprintlayout::QuotedName(text); }

// "-j8" and "-j 8" as make takes them, besides "--jobs=8" and "--jobs 8".
unsigned ParseJobs(std::string_view name, std::string_view value) {
  unsigned jobs = 0;
  bool digits = !value.empty() && value.size() <= 6;
  for (char c : value) {
    if (c < '0' || c > '9') digits = false;
    if (digits) jobs = jobs * 10 + static_cast<unsigned>(c - '0');
  }
  if (!digits || jobs < 1 || jobs > kMaxJobs)
    throw UsageError("option " + Quoted(name) + " needs a number of jobs from 1 to " + std::to_string(kMaxJobs) +
                     ", not " + Quoted(value));
  return jobs;
}

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
  Options options;
  bool optionsEnded = false;  // after "--" every argument is a FILE
  std::string documentOption;  // the latest option that only a conversion takes, for --info's message
  std::string modeOption;      // --info, --identify or --version, when one was given
  std::string jobsOption;      // -j or --jobs, when given
  auto setMode = [&](Mode mode, std::string_view name) {
    if (!modeOption.empty() && modeOption != name)
      throw UsageError(Quoted(modeOption) + " does not go with " + Quoted(name));
    options.mode = mode;
    modeOption = name;
  };

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      options.documentPaths.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg.size() > 2 && arg.substr(0, 2) == "-j") {
      options.jobs = ParseJobs("-j", arg.substr(2));
      jobsOption = "-j";
      continue;
    }
    Argument a = Split(arg);
    auto takeValue = [&]() -> std::string {
      if (a.hasValue) return std::string(a.value);
      if (i + 1 >= argc) throw UsageError("option " + Quoted(a.name) + " needs a value");
      return argv[++i];
    };
    auto noValue = [&] {
      if (a.hasValue) throw UsageError("option " + Quoted(a.name) + " takes no value");
    };

    if (a.name == "--help" || a.name == "-h") {
      noValue();
      options.mode = Mode::kHelp;
      return options;
    } else if (a.name == "--version" || a.name == "-V") {
      noValue();
      setMode(Mode::kVersion, "--version");
    } else if (a.name == "--filter") {
      options.filterPath = takeValue();
      if (options.filterPath.empty()) throw UsageError("option '--filter' needs a library path");
    } else if (a.name == "--to" || a.name == "-t") {
      std::string form = takeValue();
      auto named = sprintlayout::FormNamed(form);
      if (!named)
        throw UsageError("unknown output form " + Quoted(form) + " for '--to' (one of " +
                         sprintlayout::FormNames() + ")");
      options.convert.form = *named;
      documentOption = "--to";
    } else if (a.name == "--encoding") {
      options.convert.encoding = takeValue();
      if (options.convert.encoding.empty()) throw UsageError("option '--encoding' needs a code page name");
      documentOption = "--encoding";
    } else if (a.name == "--color") {
      std::string when = a.hasValue ? std::string(a.value) : "always";
      if (when == "auto")
        options.color = Color::kAuto;
      else if (when == "always")
        options.color = Color::kAlways;
      else if (when == "never")
        options.color = Color::kNever;
      else
        throw UsageError("unknown value " + Quoted(when) + " for '--color' (auto, always or never)");
      documentOption = "--color";
    } else if (a.name == "--show-format-lines") {
      noValue();
      options.convert.showFormatLines = true;
      documentOption = "--show-format-lines";
    } else if (a.name == "-o" || a.name == "--output") {
      options.outputPath = takeValue();
      if (options.outputPath.empty()) throw UsageError("option " + Quoted(a.name) + " needs a file name");
      documentOption = std::string(a.name);
    } else if (a.name == "-O" || a.name == "--output-dir") {
      options.outputDir = takeValue();
      if (options.outputDir.empty()) throw UsageError("option " + Quoted(a.name) + " needs a directory");
      documentOption = std::string(a.name);
    } else if (a.name == "-j" || a.name == "--jobs") {
      options.jobs = ParseJobs(a.name, takeValue());
      jobsOption = std::string(a.name);
    } else if (a.name == "--force") {
      noValue();
      options.force = true;
      documentOption = "--force";
    } else if (a.name == "--stop-at-breaks") {
      noValue();
      options.convert.read.stopAtBreaks = true;
      documentOption = "--stop-at-breaks";
    } else if (a.name == "--resume") {
      noValue();
      options.convert.read.resume = options.convert.read.stopAtBreaks = true;
      documentOption = "--resume";
    } else if (a.name == "--info") {
      noValue();
      setMode(Mode::kInfo, "--info");
    } else if (a.name == "--identify") {
      noValue();
      setMode(Mode::kIdentify, "--identify");
    } else {
      throw UsageError("unknown option " + Quoted(a.name));
    }
  }

  const std::vector<std::string>& files = options.documentPaths;
  if (options.mode == Mode::kInfo || options.mode == Mode::kVersion) {
    if (!files.empty()) throw UsageError(Quoted(modeOption) + " takes no FILE, but got " + Quoted(files[0]));
    if (!documentOption.empty()) throw UsageError(Quoted(modeOption) + " does not go with " + Quoted(documentOption));
    if (!jobsOption.empty()) throw UsageError(Quoted(modeOption) + " does not go with " + Quoted(jobsOption));
    return options;
  }
  if (options.mode == Mode::kIdentify) {
    if (!documentOption.empty()) throw UsageError("'--identify' does not go with " + Quoted(documentOption));
    if (!jobsOption.empty()) throw UsageError("'--identify' does not go with " + Quoted(jobsOption));
    if (files.empty()) throw UsageError("no FILE given to '--identify' (use '-' for standard input)");
    return options;
  }
  if (!options.outputDir.empty()) {
    options.mode = Mode::kBatch;
    if (!options.outputPath.empty()) throw UsageError("'-o' names one output and does not go with '-O'");
    if (files.empty()) throw UsageError("no FILE given to convert into " + Quoted(options.outputDir));
    for (const std::string& file : files)
      if (file == "-") throw UsageError("'-' (standard input) does not go with '-O': its output would have no name");
    return options;
  }
  if (!jobsOption.empty()) throw UsageError(Quoted(jobsOption) + " goes with '-O DIR', which converts several FILEs");
  if (files.empty()) throw UsageError("no FILE given (use '-' for standard input)");
  if (files.size() > 1) throw UsageError("more than one FILE: " + Quoted(files[0]) + " and " + Quoted(files[1]));
  options.documentPath = files[0];
  return options;
}

const char* UsageText() {
  return "Usage: sprintcat [--to FORM] [-o OUT] [--encoding NAME] [--color[=WHEN]] [--force]\n"
         "                 [--show-format-lines] [--stop-at-breaks] [--resume] [--filter PATH] FILE\n"
         "       sprintcat --to FORM -O DIR [-j N] [--force] [options] FILE...\n"
         "       sprintcat --identify FILE...\n"
         "       sprintcat --info [--filter PATH]\n"
         "       sprintcat --version | --help\n"
         "\n"
         "Converts the Sprint document FILE ('-' for standard input) through the filter library;\n"
         "with -O, converts every FILE into the directory DIR, several at once.\n"
         "\n"
         "  -t, --to FORM        the output form: text (the default: UTF-8 text laid out on the\n"
         "                       document's column grid), html (a web page), rtf (for a word\n"
         "                       processor) or trace (every call the filter makes)\n"
         "  -o, --output OUT     write to OUT (whole or not at all) instead of standard output\n"
         "  -O, --output-dir DIR convert every FILE into DIR (made if missing), as DIR/NAME.txt\n"
         "                       (.trace for the trace); a file that fails is named, the others go on\n"
         "  -j, --jobs N         with -O: convert N documents at once (default: one per core)\n"
         "  --force              convert a FILE even when it does not look like a Sprint document\n"
         "  --encoding NAME      the code page of bytes 128 to 255 (default CP437, as on DOS)\n"
         "  --color[=WHEN]       show bold, italic, underline, ... as terminal attributes:\n"
         "                       auto (the default: when standard output is a terminal),\n"
         "                       always or never\n"
         "  --show-format-lines  keep the text of format lines, which are layout, in the output\n"
         "  --stop-at-breaks     end a chunk at every paragraph break and call VwStreamRead again\n"
         "                       until the document ends; a trace marks where each chunk starts\n"
         "  --resume             also save each chunk boundary and return to it before the next\n"
         "                       call, as a viewer returning to a page does (implies --stop-at-breaks)\n"
         "  --filter PATH        the filter library to load (default: " SPRINTCAT_DEFAULT_LIBRARY
         " beside sprintcat,\n"
         "                       then in the library directory of its installation)\n"
         "  --identify           tell for each FILE whether it is a Sprint document, and why\n"
         "  --info               print the filter's answers to the information queries 1 to 13\n"
         "  -V, --version        print sprintcat's version and the filter library's build date\n"
         "  -h, --help           print this help\n"
         "\n"
         "Exit status: 0 on success; 1 when a document, the library or an output fails (with -O:\n"
         "when any FILE failed or was refused); 2 for a bad command line; 3 when FILE is not a\n"
         "Sprint document (--identify: when any FILE is not one).\n";
}

}  // namespace sprintcat
