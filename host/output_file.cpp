// output_file.cpp -- the temporary file and the rename, on POSIX and on Windows.
#include "output_file.h"

#include <cerrno>
#include <cstring>

#include "failure.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sprintcat {

namespace {

std::string Reason(int error) { return sprintlayout::ErrorText(error, "write error"); }

// A device, a pipe or a socket already standing at path: renaming a file over it would replace it.
bool IsSpecialFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
  if (IsSpecialFile(path)) {
    // Written straight to, as the shell would: such an output cannot be whole or nothing.
    errno = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) throw Failure("cannot write '" + path + "': " + Reason(errno));
    return;
  }
  int fd = -1;
#ifdef _WIN32
  for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary_ = path + ".tmp" + std::to_string(_getpid()) + "-" + std::to_string(attempt);
    fd = _open(temporary_.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd >= 0) file_ = _fdopen(fd, "wb");
#else
  temporary_ = path + ".XXXXXX";
  fd = mkstemp(temporary_.data());
  if (fd >= 0) {
    // mkstemp makes the file private; give it the permissions a new file gets.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file_ = fdopen(fd, "wb");
  }
#endif
  if (file_ == nullptr) {
    int error = errno;
    if (fd >= 0) {
#ifdef _WIN32
      _close(fd);
#else
      close(fd);
#endif
      std::remove(temporary_.c_str());
    }
    throw Failure("cannot write '" + path + "': " + Reason(error));
  }
}

OutputFile::~OutputFile() {
  if (committed_) return;
  if (file_ != nullptr) std::fclose(file_);
  if (!temporary_.empty()) std::remove(temporary_.c_str());
}

void OutputFile::Commit() {
  errno = 0;
  int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) throw Failure("cannot write '" + path_ + "': " + Reason(errno));
  if (temporary_.empty()) {
    committed_ = true;  // written straight to a device or a pipe
    return;
  }
#ifdef _WIN32
  if (!MoveFileExA(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING))
    throw Failure("cannot write '" + path_ + "': cannot rename the temporary file over it");
#else
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0)
    throw Failure("cannot write '" + path_ + "': " + Reason(errno));
#endif
  committed_ = true;
}

}  // namespace sprintcat
