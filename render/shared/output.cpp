// output.cpp -- the file end of Output: fwrite and fflush, both checked.
#include "render/shared/output.h"

#include <cerrno>

namespace sprintrender {

void FileOutput::Send(const char* data, size_t count) {
  if (failed()) return;
  errno = 0;
  if (std::fwrite(data, 1, count, file_) != count) Fail(errno);
}

bool FileOutput::Finish() {
  Flush();
  errno = 0;
  if (!failed() && std::fflush(file_) != 0) Fail(errno);
  if (!failed() && std::ferror(file_)) Fail(errno);
  return !failed();
}

}  // namespace sprintrender
