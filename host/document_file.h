// document_file.h -- reading the whole document, from a file or standard input, before any output.
#ifndef SPRINTFILTER_HOST_DOCUMENT_FILE_H
#define SPRINTFILTER_HOST_DOCUMENT_FILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace sprintcat {

// The bytes of path ("-": standard input). Throws Failure naming the file when it is missing,
// unreadable, or too large for a 32-bit stream.
std::vector<uint8_t> ReadDocument(const std::string& path);

}  // namespace sprintcat

#endif
