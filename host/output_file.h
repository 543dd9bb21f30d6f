// output_file.h -- an output file written whole or not at all: a temporary file beside it, renamed
// over it only when everything was written. A device or a pipe named as the output (/dev/null, a
// FIFO) is written straight to instead, so that it is never replaced by a file.
#ifndef SPRINTFILTER_HOST_OUTPUT_FILE_H
#define SPRINTFILTER_HOST_OUTPUT_FILE_H

#include <cstdio>
#include <string>

namespace sprintcat {

class OutputFile {
 public:
  // Creates the temporary file; throws Failure naming path when it cannot.
  explicit OutputFile(const std::string& path);
  // Removes the temporary file unless Commit succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* file() const { return file_; }
  // Closes the file and renames it to path; throws Failure naming path when it cannot.
  void Commit();

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

}  // namespace sprintcat

#endif
