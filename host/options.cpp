// options.cpp -- parsing sprintcat's command line: --name VALUE or --name=VALUE, one FILE.
#include "options.h"

#include <string_view>

#include "failure.h"
#include "library_loader.h"

namespace sprintcat {

namespace {

constexpr std::string_view kTraceForm = "trace";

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

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
  Options options;
  bool haveDocument = false;
  bool optionsEnded = false;  // after "--" every argument is a FILE
  std::string traceOnlyOption;  // the latest option that only a trace takes, for --info's message

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      if (haveDocument)
        throw UsageError("more than one FILE: " + Quoted(options.documentPath) + " and " + Quoted(arg));
      options.documentPath = arg;
      haveDocument = true;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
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
    } else if (a.name == "--filter") {
      options.filterPath = takeValue();
      if (options.filterPath.empty()) throw UsageError("option '--filter' needs a library path");
    } else if (a.name == "--to") {
      std::string form = takeValue();
      if (form != kTraceForm) throw UsageError("unknown output form " + Quoted(form) + " for '--to' (only 'trace')");
      traceOnlyOption = "--to";
    } else if (a.name == "--stop-at-breaks") {
      noValue();
      options.stopAtBreaks = true;
      traceOnlyOption = "--stop-at-breaks";
    } else if (a.name == "--resume") {
      noValue();
      options.resume = options.stopAtBreaks = true;
      traceOnlyOption = "--resume";
    } else if (a.name == "--info") {
      noValue();
      options.mode = Mode::kInfo;
    } else {
      throw UsageError("unknown option " + Quoted(a.name));
    }
  }

  if (options.mode == Mode::kInfo) {
    if (haveDocument) throw UsageError("'--info' takes no FILE, but got " + Quoted(options.documentPath));
    if (!traceOnlyOption.empty()) throw UsageError("'--info' does not go with " + Quoted(traceOnlyOption));
  } else if (!haveDocument) {
    throw UsageError("no FILE given (use '-' for standard input)");
  }
  return options;
}

const char* UsageText() {
  return "Usage: sprintcat [--to trace] [--filter PATH] [--stop-at-breaks] [--resume] FILE\n"
         "       sprintcat --info [--filter PATH]\n"
         "       sprintcat --help\n"
         "\n"
         "Reads the Sprint document FILE ('-' for standard input) through the filter library\n"
         "and prints every call the filter makes on the host's output routines, one per line.\n"
         "\n"
         "  --to trace        the output form: the call trace (the only form, and the default)\n"
         "  --filter PATH     the filter library to load (default: " SPRINTCAT_DEFAULT_LIBRARY
         " beside sprintcat)\n"
         "  --stop-at-breaks  end a chunk at every paragraph break and call VwStreamRead again\n"
         "                    until the document ends; the trace marks where each chunk starts\n"
         "  --resume          also save each chunk boundary and return to it before the next\n"
         "                    call, as a viewer returning to a page does (implies --stop-at-breaks)\n"
         "  --info            print the filter's answers to the information queries 1 to 13\n"
         "  --help            print this help\n"
         "\n"
         "Exit status: 0 on success, 1 when the document or the library fails, 2 for a bad\n"
         "command line.\n";
}

}  // namespace sprintcat
