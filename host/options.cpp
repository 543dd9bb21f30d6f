// options.cpp -- parsing sprintcat's command line: --name VALUE or --name=VALUE, one FILE.
#include "options.h"

#include <string_view>

#include "failure.h"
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

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
  Options options;
  bool haveDocument = false;
  bool optionsEnded = false;  // after "--" every argument is a FILE
  std::string documentOption;  // the latest option that only a conversion takes, for --info's message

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
      options.mode = Mode::kInfo;
    } else {
      throw UsageError("unknown option " + Quoted(a.name));
    }
  }

  if (options.mode == Mode::kInfo) {
    if (haveDocument) throw UsageError("'--info' takes no FILE, but got " + Quoted(options.documentPath));
    if (!documentOption.empty()) throw UsageError("'--info' does not go with " + Quoted(documentOption));
  } else if (!haveDocument) {
    throw UsageError("no FILE given (use '-' for standard input)");
  }
  return options;
}

const char* UsageText() {
  return "Usage: sprintcat [--to FORM] [-o OUT] [--encoding NAME] [--color[=WHEN]]\n"
         "                 [--show-format-lines] [--stop-at-breaks] [--resume] [--filter PATH] FILE\n"
         "       sprintcat --info [--filter PATH]\n"
         "       sprintcat --help\n"
         "\n"
         "Converts the Sprint document FILE ('-' for standard input) through the filter library.\n"
         "\n"
         "  --to FORM            the output form: text (the default: UTF-8 text laid out on the\n"
         "                       document's column grid), html (a web page), rtf (for a word\n"
         "                       processor) or trace (every call the filter makes)\n"
         "  -o, --output OUT     write to OUT (whole or not at all) instead of standard output\n"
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
         " beside sprintcat)\n"
         "  --info               print the filter's answers to the information queries 1 to 13\n"
         "  --help               print this help\n"
         "\n"
         "Exit status: 0 on success, 1 when the document, the library or the output fails, 2 for\n"
         "a bad command line.\n";
}

}  // namespace sprintcat
