// sprintcat.cpp -- our own host: loads the filter library, reads a Sprint document, prints the trace.
#include <cstdio>
#include <new>
#include <string>

#include "document_file.h"
#include "failure.h"
#include "info_report.h"
#include "library_loader.h"
#include "options.h"
#include "trace_run.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Bytes in and out unchanged, so that a trace made on Windows is identical with Linux's.
void UseBinaryStdio() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

int Fail(const char* message, int status) {
  std::fprintf(stderr, "sprintcat: %s\n", message);
  return status;
}

int Run(int argc, char** argv) {
  using namespace sprintcat;
  Options options = ParseOptions(argc, argv);
  if (options.mode == Mode::kHelp) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  UseBinaryStdio();
  FilterLibrary filter(options.filterPath.empty() ? DefaultFilterPath() : options.filterPath);
  // Everything is done before the first byte is printed, so a failure leaves stdout empty.
  std::string out = options.mode == Mode::kInfo
                        ? InfoReport(filter)
                        : TraceDocument(filter, ReadDocument(options.documentPath),
                                        TraceSettings{options.stopAtBreaks, options.resume});
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
    throw Failure("cannot write the output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const sprintcat::UsageError& e) {
    std::string message = std::string(e.what()) + " (see 'sprintcat --help')";
    return Fail(message.c_str(), sprintcat::kExitUsage);
  } catch (const sprintcat::Failure& e) {
    return Fail(e.what(), sprintcat::kExitFailure);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory", sprintcat::kExitFailure);
  }
}
