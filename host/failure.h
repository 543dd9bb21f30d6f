// failure.h -- the errors sprintcat reports, and its exit codes.
#ifndef SPRINTFILTER_HOST_FAILURE_H
#define SPRINTFILTER_HOST_FAILURE_H

#include <stdexcept>

#include "layout/failure.h"

namespace sprintcat {

// A document, a library or an output that fails; main prints it and exits with kExitFailure.
using sprintlayout::Failure;

// A command line sprintcat cannot follow; main exits with kExitUsage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A FILE that does not look like a Sprint document, converted without --force; main exits with
// kExitNotSprint.
struct NotSprintDocument : sprintlayout::Failure {
  using sprintlayout::Failure::Failure;
};

// Standard output whose reader has gone (sprintcat big.spr | head): main ends quietly, as the
// closed pipe's signal would end it.
struct ClosedStandardOutput : sprintlayout::Failure {
  using sprintlayout::Failure::Failure;
};

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotSprint = 3;

}  // namespace sprintcat

#endif
