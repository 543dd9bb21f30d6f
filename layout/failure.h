// failure.h -- the one error the host side reports: a message that names what went wrong.
#ifndef SPRINTFILTER_LAYOUT_FAILURE_H
#define SPRINTFILTER_LAYOUT_FAILURE_H

#include <stdexcept>

namespace sprintlayout {

// Thrown with a one-line message, for a document, a library or an output that fails.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace sprintlayout

#endif
