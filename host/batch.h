// batch.h -- sprintcat -O DIR: many documents, one filter instance each, converted in parallel.
#ifndef SPRINTFILTER_HOST_BATCH_H
#define SPRINTFILTER_HOST_BATCH_H

#include <cstdio>
#include <string>

#include "host/options.h"
#include "hosting/file_stream.h"
#include "hosting/library_loader.h"

namespace sprintcat {

// Converts every FILE of options into options.outputDir as NAME + the form's extension, with
// options.jobs threads sharing filter. Each output is written whole or not at all; a FILE that
// fails is named on standard error and the others go on; "N converted, M failed" ends the run,
// and a progress line is kept on standard error while it is a terminal. Returns the exit status:
// 0, or kExitFailure when any FILE failed or was refused. Throws Failure when DIR cannot be made.
int RunBatch(const Options& options, const sprinthosting::FilterLibrary& filter);

// Whether file is a terminal (isatty, or _isatty on Windows).
bool IsTerminal(std::FILE* file);

}  // namespace sprintcat

#endif
