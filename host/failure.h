// failure.h -- the one error sprintcat reports: a message that names what went wrong.
#ifndef SPRINTFILTER_HOST_FAILURE_H
#define SPRINTFILTER_HOST_FAILURE_H

#include <stdexcept>

namespace sprintcat {

// Thrown with a one-line message; main prints it on stderr and exits with kExitFailure.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A command line sprintcat cannot follow; main exits with kExitUsage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

}  // namespace sprintcat

#endif
