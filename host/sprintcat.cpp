// sprintcat.cpp -- our own host: loads the filter library and converts Sprint documents.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/batch.h"
#include "host/convert_document.h"
#include "host/failure.h"
#include "host/info_report.h"
#include "host/options.h"
#include "hosting/convert.h"
#include "hosting/file_name.h"
#include "hosting/file_stream.h"
#include "hosting/identify.h"
#include "hosting/library_loader.h"
#include "hosting/output_file.h"
#include "render/shared/code_page.h"
#include "render/shared/code_page_names.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <pthread.h>
#include <unistd.h>
#endif

namespace {

using namespace sprintcat;

// Bytes in and out unchanged, so that output made on Windows is identical with Linux's; a closed
// pipe is a failed write, not a signal: one named by -o is an error to report, and standard
// output's reader gone ends the program quietly (EndAsClosedPipe); and a file grown past the
// size limit (ulimit -f) is a failed write too, reported, its temporary gone with it.
void PrepareStdio() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#else
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

// Standard output's reader has gone (sprintcat big.spr | head): end without a word and with the
// status of the closed pipe's signal, as the tools people pipe into head do.
[[noreturn]] void EndAsClosedPipe() {
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
  raise(SIGPIPE);
  _exit(128 + SIGPIPE);
#else
  std::_Exit(kExitFailure);
#endif
}

// Throws the failure of a write to standard output: quiet when its reader has gone.
[[noreturn]] void FailStandardOutput(const sprintrender::FileOutput& out) {
  const std::string message = "cannot write standard output: " + sprintlayout::ErrorText(out.error(), "write error");
  if (out.error() == EPIPE) throw ClosedStandardOutput(message);
  throw sprintlayout::Failure(message);
}

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "sprintcat: %s\n", message.c_str());
  return status;
}

// Writes text whole to standard output, or throws.
void Print(const std::string& text) {
  sprintrender::FileOutput out(stdout);
  out.Write(text);
  if (!out.Finish()) FailStandardOutput(out);
}

sprinthosting::FilterLibrary LoadFilter(const Options& options) {
  return sprinthosting::FilterLibrary(options.filterPath.empty() ? sprinthosting::DefaultFilterPath()
                                                                 : options.filterPath);
}

// Each FILE in turn into standard output or -o, as cat joins files. A FILE that fails is named and
// the others go on; then the status is that of the worst (a failure over a refusal), and -o is
// left untouched. Returns 0, kExitNotSprint or kExitFailure.
int Convert(const Options& options) {
  sprintrender::SharedCodePage(options.convert.encoding);  // an unknown name is a usage error before any work
  sprinthosting::FilterLibrary filter = LoadFilter(options);

  // The output is made once the first FILE has opened and passed, and no FILE is the output.
  std::unique_ptr<sprinthosting::OutputFile> file;
  auto makeTarget = [&](const sprinthosting::OutputSource& source) {
    if (options.outputPath.empty()) return StandardOutputFor(source);
    if (file)
      file->RefuseSource(source);
    else
      file = std::make_unique<sprinthosting::OutputFile>(options.outputPath, sprinthosting::OutputName::kGiven, source);
    return file->file();
  };
  sprinthosting::ConvertOptions convert = options.convert;
  convert.terminalAttributes = options.color == Color::kAlways ||
                               (options.color == Color::kAuto && options.outputPath.empty() && IsTerminal(stdout));
  const std::string outputName = options.outputPath.empty() ? "standard output"
                                                            : sprinthosting::QuotedName(options.outputPath);
  const std::vector<std::string>& paths = options.documentPaths;
  if (paths.size() == 1) {  // one document: its failure is the run's, with its own status
    ConvertDocument(filter.entries(), paths[0], sprinthosting::DocumentKind::kAny, options.force, convert, makeTarget,
                    outputName);
    if (file) file->Commit();
    return 0;
  }
  int status = 0;
  for (const std::string& path : paths) {
    try {
      ConvertDocument(filter.entries(), path, sprinthosting::DocumentKind::kAny, options.force, convert, makeTarget,
                      outputName);
    } catch (const ClosedStandardOutput&) {
      throw;
    } catch (const NotSprintDocument& e) {
      Fail(e.what(), kExitNotSprint);
      if (status == 0) status = kExitNotSprint;
    } catch (const sprintlayout::Failure& e) {
      Fail(e.what(), kExitFailure);
      status = kExitFailure;
      std::FILE* target = options.outputPath.empty() ? stdout : file ? file->file() : nullptr;
      if (target != nullptr && std::ferror(target)) break;  // the output failed: no FILE can reach it
    }
  }
  if (file && status == 0) file->Commit();
  return status;
}

// One line per FILE: its name, the verdict and the reason. Returns 0, kExitNotSprint when any
// FILE is not a Sprint document, or kExitFailure when any could not be read.
int Identify(const Options& options) {
  sprintrender::FileOutput out(stdout);
  bool unreadable = false, other = false;
  for (const std::string& path : options.documentPaths) {
    try {
      sprinthosting::DocumentFile document(path);
      sprinthosting::Identification id = sprinthosting::IdentifyFile(document.file(), document.name());
      other = other || !id.sprint;
      out.Write(path == "-" ? "standard input" : sprinthosting::ShownName(path));
      out.Write(": ");
      out.Write(sprinthosting::VerdictText(id));
      out.Write(" (");
      out.Write(id.reason);
      out.Write(")\n");
    } catch (const sprintlayout::Failure& e) {
      out.Flush();
      std::fflush(stdout);
      Fail(e.what(), kExitFailure);
      unreadable = true;
    }
  }
  if (!out.Finish()) FailStandardOutput(out);
  return unreadable ? kExitFailure : other ? kExitNotSprint : 0;
}

// The forms' names one a line, from the list --to checks, so a new form shows by itself.
std::string FormList() {
  std::string names = sprintrender::FormNames(), text;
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
  for (const std::string& name : sprintrender::AvailableCodePages()) text += name + "\n";
  return text;
}

// "sprintcat VERSION", then the library that would be loaded and its build date, when it loads.
std::string VersionText(const Options& options) {
  std::string text = "sprintcat " SPRINTCAT_VERSION "\n";
  try {
    sprinthosting::FilterLibrary filter = LoadFilter(options);
    char date[SF_INFO_ANSWER_MIN + 1] = {}, time[SF_INFO_ANSWER_MIN + 1] = {};
    bool dated = filter.entries().getInfo(date, SF_INFO_BUILD_DATE) == 1 &&
                 filter.entries().getInfo(time, SF_INFO_BUILD_TIME) == 1;
    text += "filter library: " + sprinthosting::ShownName(filter.path());
    if (dated) text += ", built " + std::string(date) + " " + time;
    text += "\n";
  } catch (const sprintlayout::Failure& e) {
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
      sprintrender::SharedCodePage(options.convert.encoding);  // an unknown name is a usage error before any work
      sprinthosting::RemoveTemporariesOnSignals();
      return RunBatch(options, LoadFilter(options));
    }
    case Mode::kConvert: sprinthosting::RemoveTemporariesOnSignals(); return Convert(options);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const UsageError& e) {
    return Fail(std::string(e.what()) + " (see 'sprintcat --help')", kExitUsage);
  } catch (const sprintrender::UnknownEncoding& e) {
    return Fail(std::string(e.what()) + " for '--encoding' (see 'sprintcat --help')", kExitUsage);
  } catch (const ClosedStandardOutput&) {
    EndAsClosedPipe();
  } catch (const NotSprintDocument& e) {
    return Fail(e.what(), kExitNotSprint);
  } catch (const sprintlayout::Failure& e) {
    return Fail(e.what(), kExitFailure);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory", kExitFailure);
  }
}
