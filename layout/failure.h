// failure.h -- the one error the host side reports: a message that names what went wrong.
#ifndef SPRINTFILTER_LAYOUT_FAILURE_H
#define SPRINTFILTER_LAYOUT_FAILURE_H

#include <cstring>
#include <stdexcept>
#include <string>

namespace sprintlayout {

// Thrown with a one-line message, for a document, a library or an output that fails.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A document file that cannot be opened or read, with the system's error number, so that a host
// that sorts failures by it (the Python package's OSError) need not read the message.
struct FileFailure : Failure {
  FileFailure(const std::string& message, int errorNumber) : Failure(message), error(errorNumber) {}
  int error;  // errno, or -1 when none was given
};

// The system's words for errno error, or unknown when there is none (0, or -1: none was given).
inline std::string ErrorText(int error, const char* unknown) { return error > 0 ? std::strerror(error) : unknown; }

}  // namespace sprintlayout

#endif
