// sprintcat.cpp -- our own host: loads the filter library and converts Sprint documents.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "batch.h"
#include "convert_document.h"
#include "code_page.h"
#include "code_page_names.h"
#include "convert.h"
#include "failure.h"
#include "file_stream.h"
#include "identify.h"
#include "info_report.h"
#include "library_loader.h"
#include "options.h"
#include "output_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace sprintcat;
namespace layout = sprintlayout;

// Bytes in and out unchanged, so that output made on Windows is identical with Linux's; and a
// closed pipe is an error to report, not a signal that ends the program without a word.
void PrepareStdio() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#else
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "sprintcat: %s\n", message.c_str());
  return status;
}

// Writes text whole to standard output, or throws.
void Print(const std::string& text) {
  layout::FileOutput out(stdout);
  out.Write(text);
  if (!out.Finish()) throw Failure("cannot write standard output: " + layout::ErrorText(out.error(), "write error"));
}

FilterLibrary LoadFilter(const Options& options) {
  return FilterLibrary(options.filterPath.empty() ? layout::DefaultFilterPath() : options.filterPath);
}

// Each FILE in turn into standard output or -o, as cat joins files. A FILE that fails is named and
// the others go on; then the status is that of the worst (a failure over a refusal), and -o is
// left untouched. Returns 0, kExitNotSprint or kExitFailure.
int Convert(const Options& options) {
  layout::SharedCodePage(options.convert.encoding);  // an unknown name is a usage error before any work
  FilterLibrary filter = LoadFilter(options);

  std::unique_ptr<OutputFile> file;
  if (!options.outputPath.empty()) file = std::make_unique<OutputFile>(options.outputPath);
  layout::ConvertOptions convert = options.convert;
  convert.terminalAttributes =
      options.color == Color::kAlways || (options.color == Color::kAuto && !file && IsTerminal(stdout));
  const std::string outputName = file ? "'" + options.outputPath + "'" : "standard output";
  const std::vector<std::string>& paths = options.documentPaths;
  if (paths.size() == 1) {  // one document: its failure is the run's, with its own status
    ConvertDocument(filter.entries(), paths[0], options.force, convert, file ? file->file() : stdout, outputName);
    if (file) file->Commit();
    return 0;
  }
  int status = 0;
  for (const std::string& path : paths) {
    try {
      ConvertDocument(filter.entries(), path, options.force, convert, file ? file->file() : stdout, outputName);
    } catch (const NotSprintDocument& e) {
      Fail(e.what(), kExitNotSprint);
      if (status == 0) status = kExitNotSprint;
    } catch (const Failure& e) {
      Fail(e.what(), kExitFailure);
      status = kExitFailure;
      if (std::ferror(file ? file->file() : stdout)) break;  // the output failed: no FILE can reach it
    }
  }
  if (file && status == 0) file->Commit();
  return status;
}

// One line per FILE: its name, the verdict and the reason. Returns 0, kExitNotSprint when any
// FILE is not a Sprint document, or kExitFailure when any could not be read.
int Identify(const Options& options) {
  layout::FileOutput out(stdout);
  bool unreadable = false, other = false;
  for (const std::string& path : options.documentPaths) {
    try {
      layout::DocumentFile document(path);
      layout::Identification id = layout::IdentifyFile(document.file(), document.name());
      other = other || !id.sprint;
      out.Write(path == "-" ? "standard input" : path);
      out.Write(id.sprint ? ": Sprint document (" : ": not a Sprint document (");
      out.Write(id.reason);
      out.Write(")\n");
    } catch (const Failure& e) {
      out.Flush();
      std::fflush(stdout);
      Fail(e.what(), kExitFailure);
      unreadable = true;
    }
  }
  if (!out.Finish()) throw Failure("cannot write standard output: " + layout::ErrorText(out.error(), "write error"));
  return unreadable ? kExitFailure : other ? kExitNotSprint : 0;
}

// The forms' names one a line, from the list --to checks, so a new form shows by itself.
std::string FormList() {
  std::string names = layout::FormNames(), text;
  for (size_t start = 0; start < names.size();) {
    size_t comma = names.find(", ", start);
    size_t end = comma == std::string::npos ? names.size() : comma;
    text.append(names, start, end - start).append("\n");
    start = comma == std::string::npos ? names.size() : comma + 2;
  }
  return text;
}

std::string EncodingList() {
  std::string text;
  for (const std::string& name : layout::AvailableCodePages()) text += name + "\n";
  return text;
}

// "sprintcat VERSION", then the library that would be loaded and its build date, when it loads.
std::string VersionText(const Options& options) {
  std::string text = "sprintcat " SPRINTCAT_VERSION "\n";
  try {
    FilterLibrary filter = LoadFilter(options);
    char date[SF_INFO_ANSWER_MIN + 1] = {}, time[SF_INFO_ANSWER_MIN + 1] = {};
    bool dated = filter.entries().getInfo(date, SF_INFO_BUILD_DATE) == 1 &&
                 filter.entries().getInfo(time, SF_INFO_BUILD_TIME) == 1;
    text += "filter library: " + filter.path();
    if (dated) text += ", built " + std::string(date) + " " + time;
    text += "\n";
  } catch (const Failure& e) {
    text += std::string("filter library: none loaded (") + e.what() + ")\n";
  }
  return text;
}

int Run(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  PrepareStdio();
  switch (options.mode) {
    case Mode::kHelp: Print(UsageText()); break;
    case Mode::kVersion: Print(VersionText(options)); break;
    case Mode::kInfo: Print(InfoReport(LoadFilter(options))); break;
    case Mode::kListForms: Print(FormList()); break;
    case Mode::kListEncodings: Print(EncodingList()); break;
    case Mode::kIdentify: return Identify(options);
    case Mode::kBatch: {
      layout::SharedCodePage(options.convert.encoding);  // an unknown name is a usage error before any work
      return RunBatch(options, LoadFilter(options));
    }
    case Mode::kConvert: return Convert(options);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const UsageError& e) {
    return Fail(std::string(e.what()) + " (see 'sprintcat --help')", kExitUsage);
  } catch (const layout::UnknownEncoding& e) {
    return Fail(std::string(e.what()) + " for '--encoding' (see 'sprintcat --help')", kExitUsage);
  } catch (const NotSprintDocument& e) {
    return Fail(e.what(), kExitNotSprint);
  } catch (const Failure& e) {
    return Fail(e.what(), kExitFailure);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory", kExitFailure);
  }
}
