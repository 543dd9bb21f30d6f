// options.cpp -- parsing sprintcat's command line with getopt_long (the C library's; mingw-w64's
// run time has it too): -tFORM, -t FORM, --to=FORM, --to FORM, unique abbreviations of long
// options, options after the FILEs, and "--" before FILEs that start with '-'.
#include "host/options.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/failure.h"
#include "hosting/file_name.h"
#include "hosting/library_loader.h"
#include "render/shared/code_page.h"
#include "render/shared/tab_grid.h"

#ifdef _WIN32
#include <io.h>
#define SPRINTCAT_ISATTY _isatty
#else
#include <unistd.h>
// One name for both systems' call, so that CurrentSurroundings needs no conditional of its own.
#define SPRINTCAT_ISATTY isatty
#endif

namespace sprintcat {

namespace {

// The long options' codes past every character a short option can be.
enum LongOnly : int {
  // Starting at 256 also lets Spelled tell the two kinds apart: a code below 256 is shown as its
  // character, a code from here on never is.
  kForce = 256,
  kEncoding,
  kColor,
  kShowFormatLines,
  kStopAtBreaks,
  kResume,
  kFilter,
  kInfo,
  kIdentify,
  kListForms,
  kListEncodings,
  kWrap,
  kWidth,
  kKeepFolders,
};

// A letter followed by ':' takes a value, joined or separate (-j8, -j 8); h and V take none.
constexpr char kShortOptions[] = ":t:o:O:j:hV";  // ':' first: a missing value is told apart

// The last column is what getopt_long returns. A long option with a short twin gives the twin's
// letter, so both reach the same case in ParseOptions. The value of --color is optional and is
// therefore taken only after '=': in "--color always" the second word is a FILE. The row of nulls
// ends the table for getopt_long, and the loops here that walk the table must skip it by testing
// name.
constexpr option kLongOptions[] = {
    {"to", required_argument, nullptr, 't'},
    {"output", required_argument, nullptr, 'o'},
    {"output-dir", required_argument, nullptr, 'O'},
    {"keep-folders", no_argument, nullptr, kKeepFolders},
    {"jobs", required_argument, nullptr, 'j'},
    {"force", no_argument, nullptr, kForce},
    {"encoding", required_argument, nullptr, kEncoding},
    {"color", optional_argument, nullptr, kColor},
    {"wrap", required_argument, nullptr, kWrap},
    {"width", required_argument, nullptr, kWidth},
    {"show-format-lines", no_argument, nullptr, kShowFormatLines},
    {"stop-at-breaks", no_argument, nullptr, kStopAtBreaks},
    {"resume", no_argument, nullptr, kResume},
    {"filter", required_argument, nullptr, kFilter},
    {"identify", no_argument, nullptr, kIdentify},
    {"info", no_argument, nullptr, kInfo},
    {"list-forms", no_argument, nullptr, kListForms},
    {"list-encodings", no_argument, nullptr, kListEncodings},
    {"version", no_argument, nullptr, 'V'},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// Arguments are shown with no byte that can act on a terminal: they may be file names.
std::string Quoted(std::string_view text) { return sprinthosting::QuotedName(text); }

// The option as the user wrote it, for messages: "--to" for "--to=x" and for "--t", "-t" for
// "-tx" and for the t in "-ft".
std::string Spelled(int code, std::string_view written) {
  if (written.substr(0, 2) == "--") {
    // Looking the code up in the table turns an abbreviation into the full name. A code with no
    // row falls through to what was written, without its value.
    for (const option& o : kLongOptions)
      if (o.name != nullptr && o.val == code) return std::string("--") + o.name;
    return std::string(written.substr(0, written.find('=')));
  }
  return code > 0 && code < 256 ? std::string("-") + static_cast<char>(code) : std::string(written);
}

// A number from low to high, as -j8, --jobs=8, --width 72 take it.
unsigned ParseCount(const std::string& name, std::string_view value, unsigned low, unsigned high, const char* what) {
  unsigned n = 0;
  bool digits = !value.empty() && value.size() <= 6;
  for (char c : value) {
    if (c < '0' || c > '9') digits = false;
    if (digits) n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (!digits || n < low || n > high)
    throw UsageError("option " + Quoted(name) + " needs a number of " + what + " from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not " + Quoted(value));
  return n;
}

// The long options that start with what was written, for an ambiguous abbreviation's message.
std::string LongOptionsStartingWith(std::string_view written) {
  std::string_view stem =
      written.substr(2, written.find('=') == std::string_view::npos ? written.npos : written.find('=') - 2);
  std::string names;
  for (const option& o : kLongOptions)
    if (o.name != nullptr && std::string_view(o.name).substr(0, stem.size()) == stem)
      names += (names.empty() ? "--" : ", --") + std::string(o.name);
  return names;
}

// The form an output file's name asks for by its extension (-o page.html), if any.
std::optional<sprintrender::Form> FormOfOutputName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  std::string extension;
  for (char c : path.substr(dot)) extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  std::string names = sprintrender::FormNames();
  for (size_t start = 0; start < names.size();) {
    size_t comma = names.find(", ", start);
    std::string name = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (auto form = sprintrender::FormNamed(name); form && extension == sprintrender::FormExtension(*form)) return form;
    start = comma == std::string::npos ? names.size() : comma + 2;
  }
  return std::nullopt;
}

// A form whose output is a package of binary parts, never meant for a terminal.
bool IsBinaryForm(sprintrender::Form form) {
  return sprintrender::InfoOf(form).content == sprintrender::FormContent::kBinary;
}

// A form whose documents cannot follow one another in one output: a page has one head and one end.
bool IsWholePageForm(sprintrender::Form form) {
  return form == sprintrender::Form::kHtml || form == sprintrender::Form::kRtf || IsBinaryForm(form);
}

}  // namespace

// Descriptors 0 and 1 are standard input and standard output. getenv gives null when NO_COLOR is
// unset, which ParseOptions tests before reading it. Gathering these here keeps ParseOptions from
// asking the system itself: its result follows from its arguments.
Surroundings CurrentSurroundings() {
  return {SPRINTCAT_ISATTY(0) != 0, SPRINTCAT_ISATTY(1) != 0, std::getenv("NO_COLOR")};
}

Options ParseOptions(int argc, const char* const* argv, const Surroundings& surroundings) {
  Options options;
  std::string documentOption;  // the latest option that only a conversion takes, for --info's message
  std::string modeOption;      // --info, --identify, --list-*, --version, when one was given
  std::string jobsOption;      // -j or --jobs, when given
  std::string formOption;      // --to, when given
  std::string keepFoldersOption;
  auto setMode = [&](Mode mode, const std::string& name) {
    if (!modeOption.empty() && modeOption != name)
      throw UsageError(Quoted(modeOption) + " does not go with " + Quoted(name));
    options.mode = mode;
    modeOption = name;
  };

  // getopt_long reorders the arguments it is given (options first), so it gets a copy.
  std::vector<std::string> storage(argv, argv + argc);
  std::vector<char*> args;
  for (std::string& a : storage) args.push_back(a.data());
  args.push_back(nullptr);
  opterr = 0;  // the messages are sprintcat's own
  optind = 0;  // a fresh scan (glibc and mingw-w64 both start over at 0)

  for (;;) {
    int longIndex = -1;
    int code = getopt_long(argc, args.data(), kShortOptions, kLongOptions, &longIndex);
    if (code == -1) break;
    // The argument being read: getopt_long has moved past it (and past a separate value).
    std::string_view written =
        optind - 1 < argc && optind >= 1 ? std::string_view(args[static_cast<size_t>(optind - 1)]) : "";
    if (code == '?' || code == ':') {
      // getopt_long leaves optind past the argument it could not take.
      if (code == ':') throw UsageError("option " + Quoted(Spelled(optopt, written)) + " needs a value");
      if (optopt != 0) {
        if (written.substr(0, 2) == "--")
          throw UsageError("option " + Quoted(Spelled(optopt, written)) + " takes no value");
        throw UsageError("unknown option " + Quoted(std::string("-") + static_cast<char>(optopt)));
      }
      std::string candidates = LongOptionsStartingWith(written);
      std::string name(written.substr(0, written.find('=')));
      if (candidates.find(',') != std::string::npos)
        throw UsageError("ambiguous option " + Quoted(name) + " (" + candidates + ")");
      throw UsageError("unknown option " + Quoted(name));
    }
    const std::string name = longIndex >= 0 ? std::string("--") + kLongOptions[longIndex].name : Spelled(code, "-");
    const std::string value = optarg != nullptr ? optarg : "";
    switch (code) {
      case 'h': options.mode = Mode::kHelp; return options;
      case 'V': setMode(Mode::kVersion, "--version"); break;
      case kFilter:
        if (value.empty()) throw UsageError("option '--filter' needs a library path");
        options.filterPath = value;
        break;
      case 't': {
        auto named = sprintrender::FormNamed(value);
        if (!named)
          throw UsageError("unknown output form " + Quoted(value) + " for " + Quoted(name) + " (one of " +
                           sprintrender::FormNames() + ")");
        options.convert.form = *named;
        documentOption = formOption = name;
        break;
      }
      case kEncoding:
        if (value.empty()) throw UsageError("option '--encoding' needs a code page name");
        options.convert.encoding = value;
        documentOption = name;
        break;
      case kColor: {
        std::string when = optarg != nullptr ? value : "always";
        if (when == "auto")
          options.color = Color::kAuto;
        else if (when == "always")
          options.color = Color::kAlways;
        else if (when == "never")
          options.color = Color::kNever;
        else
          throw UsageError("unknown value " + Quoted(when) + " for '--color' (auto, always or never)");
        documentOption = name;
        break;
      }
      case kWrap:
        if (value == "auto")
          options.convert.textWidth.wrap = true;
        else if (value == "none")
          options.convert.textWidth.wrap = false;
        else
          throw UsageError("unknown value " + Quoted(value) + " for '--wrap' (auto or none)");
        documentOption = name;
        break;
      case kWidth:
        options.convert.textWidth.width = static_cast<int32_t>(
            ParseCount(name, value, sprintrender::kMinLineWidth, sprintrender::kMaxColumn, "columns"));
        documentOption = name;
        break;
      case kShowFormatLines:
        options.convert.showFormatLines = true;
        documentOption = name;
        break;
      case 'o':
        if (value.empty()) throw UsageError("option " + Quoted(name) + " needs a file name");
        options.outputPath = value;
        documentOption = name;
        break;
      case 'O':
        if (value.empty()) throw UsageError("option " + Quoted(name) + " needs a directory");
        options.outputDir = value;
        documentOption = name;
        break;
      case kKeepFolders:
        options.keepFolders = true;
        documentOption = keepFoldersOption = name;
        break;
      case 'j':
        options.jobs = ParseCount(name, value, 1, kMaxJobs, "jobs");
        jobsOption = name;
        break;
      case kForce:
        options.force = true;
        documentOption = name;
        break;
      case kStopAtBreaks:
        options.convert.read.stopAtBreaks = true;
        documentOption = name;
        break;
      case kResume:
        options.convert.read.resume = options.convert.read.stopAtBreaks = true;
        documentOption = name;
        break;
      case kInfo: setMode(Mode::kInfo, name); break;
      case kIdentify: setMode(Mode::kIdentify, name); break;
      case kListForms: setMode(Mode::kListForms, name); break;
      case kListEncodings: setMode(Mode::kListEncodings, name); break;
      default: throw UsageError("unknown option " + Quoted(written));
    }
  }
  for (int i = optind; i < argc; ++i) options.documentPaths.emplace_back(args[static_cast<size_t>(i)]);

  std::vector<std::string>& files = options.documentPaths;
  if (options.mode == Mode::kInfo || options.mode == Mode::kVersion || options.mode == Mode::kListForms ||
      options.mode == Mode::kListEncodings) {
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

  if (options.color == Color::kAuto && surroundings.noColor != nullptr && *surroundings.noColor != '\0')
    options.color = Color::kNever;  // NO_COLOR: no colour unless asked for by name
  if (!options.outputDir.empty()) {
    options.mode = Mode::kBatch;
    if (!options.outputPath.empty()) throw UsageError("'-o' names one output and does not go with '-O'");
    if (files.empty()) throw UsageError("no FILE given to convert into " + Quoted(options.outputDir));
    for (const std::string& file : files)
      if (file == "-") throw UsageError("'-' (standard input) does not go with '-O': its output would have no name");
    return options;
  }
  if (!jobsOption.empty()) throw UsageError(Quoted(jobsOption) + " goes with '-O DIR', which converts several FILEs");
  if (!keepFoldersOption.empty()) throw UsageError("'--keep-folders' goes with '-O DIR'");
  if (formOption.empty() && !options.outputPath.empty())
    if (auto form = FormOfOutputName(options.outputPath)) options.convert.form = *form;

  if (files.empty()) {
    if (surroundings.stdinIsTerminal)
      throw UsageError("no FILE given, and standard input is a terminal (use '-' to read it all the same)");
    files.emplace_back("-");
  }
  if (files.size() > 1 && IsWholePageForm(options.convert.form))
    throw UsageError("the " + std::string(sprintrender::FormExtension(options.convert.form)).substr(1) +
                     " form makes one page of one document: several FILEs go with '-O DIR'");
  if (options.outputPath.empty() && surroundings.stdoutIsTerminal && IsBinaryForm(options.convert.form))
    throw UsageError("the " + std::string(sprintrender::FormExtension(options.convert.form)).substr(1) +
                     " form is binary and is not written to a terminal (use '-o OUT', or a pipe)");
  return options;
}

std::string UsageText() {
  return std::string("Usage: sprintcat [-t FORM] [-o OUT] [--encoding NAME] [--color[=WHEN]] [--wrap=auto|none]\n"
                     "                 [--width N] [--force] [--show-format-lines] [--stop-at-breaks] [--resume]\n"
                     "                 [--filter PATH] [FILE...]\n"
                     "       sprintcat -t FORM -O DIR [--keep-folders] [-j N] [options] FILE...\n"
                     "       sprintcat --identify FILE...\n"
                     "       sprintcat --info [--filter PATH]\n"
                     "       sprintcat --list-forms | --list-encodings\n"
                     "       sprintcat --version | --help\n"
                     "\n"
                     "Converts each Sprint document FILE through the filter library, one after another, to\n"
                     "standard output ('-', or no FILE when it is not a terminal: standard input); with -O,\n"
                     "converts every FILE into the directory DIR, several at once.\n"
                     "\n"
                     "  -t, --to FORM        the output form, one of: ") +
         sprintrender::FormNames() +
         "\n"
         "                       (default text: UTF-8 text on the document's column grid; trace:\n"
         "                       every call the filter makes; html: a web page; rtf, odt, docx:\n"
         "                       for a word processor; markdown: CommonMark; jsonl: the document\n"
         "                       as data); by default the one -o's extension names\n"
         "  -o, --output OUT     write to OUT (whole or not at all) instead of standard output\n"
         "  -O, --output-dir DIR convert every FILE into DIR (made if missing), as DIR/NAME and\n"
         "                       the form's extension; a file that fails is named, the others go on\n"
         "  --keep-folders       with -O: each output in its FILE's relative folder under DIR\n"
         "  -j, --jobs N         with -O: convert N documents at once (default: one per core)\n"
         "  --force              convert a FILE even when it does not look like a Sprint document\n"
         "  --encoding NAME      the code page of bytes 128 to 255 (default " +
         sprintrender::kDefaultEncoding +
         ", as on DOS;\n"
         "                       see --list-encodings)\n"
         "  --color[=WHEN]       show bold, italic, underline, ... as terminal attributes:\n"
         "                       auto (the default: when standard output is a terminal and\n"
         "                       NO_COLOR is not set), always or never\n"
         "  --wrap=WHEN          text form: auto (the default: lines break at the document's\n"
         "                       margins) or none (one line per paragraph)\n"
         "  --width N            text form: no line passes column N (10 to 1000); wider\n"
         "                       paragraphs wrap at N, their indents kept; a longer word\n"
         "                       and a line with tabs still run on\n"
         "  --show-format-lines  keep the text of format lines, which are layout, in the output\n"
         "  --stop-at-breaks     end a chunk at every paragraph break and call VwStreamRead again\n"
         "                       until the document ends; a trace marks where each chunk starts\n"
         "                       (text, HTML and RTF always read so, as a viewer does)\n"
         "  --resume             also save each chunk boundary and return to it before the next\n"
         "                       call, as a viewer returning to a page does (implies --stop-at-breaks)\n"
         "  --filter PATH        the filter library to load (default: " SPRINTCAT_DEFAULT_LIBRARY " beside sprintcat,\n"
         "                       then in the library directory of its installation)\n"
         "  --identify           tell for each FILE whether it is a Sprint document, and why\n"
         "  --info               print the filter's answers to the information queries 1 to 13\n"
         "  --list-forms         print the output forms, one a line\n"
         "  --list-encodings     print the code pages --encoding takes here, one a line\n"
         "  -V, --version        print sprintcat's version and the filter library's build date\n"
         "  -h, --help           print this help\n"
         "\n"
         "Exit status: 0 on success; 1 when a document, the library or an output fails (with -O:\n"
         "when any FILE failed or was refused); 2 for a bad command line; 3 when a FILE is not a\n"
         "Sprint document (--identify: when any FILE is not one).\n";
}

}  // namespace sprintcat
