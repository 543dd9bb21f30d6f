// file_stream.cpp -- the host stream over windows of the file or over stdio with 64-bit seeks, and
// opening or spooling a document.
#include "hosting/file_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "hosting/file_name.h"
#include "hosting/stream_ops.h"
#include "layout/failure.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32
#define SPRINT_FSEEK _fseeki64
#define SPRINT_FTELL _ftelli64
#else
#define SPRINT_FSEEK fseeko
#define SPRINT_FTELL ftello
#endif

namespace sprinthosting {

namespace {

using namespace stream_ops;

// The windows start on a page: the system's copy of a file's pages into a window that did not
// made a whole reading some 13 % slower.
constexpr std::align_val_t kWindowAlignment{4096};

int32_t Fail(FileStream* s) {
  if (s->error == 0) s->error = errno != 0 ? errno : -1;
  return kFailed;
}

int32_t SF_CDECL Read(HostStream* stream, void* buffer, uint32_t count, uint32_t* got) {
  FileStream* s = Self<FileStream>(stream);
  errno = 0;
  size_t n = std::fread(buffer, 1, count, s->file);
  *got = static_cast<uint32_t>(n);
  if (n < count && std::ferror(s->file)) return Fail(s);
  return kOk;
}

// The offset counts from the start, or back and forth from the end as a signed 32-bit step, as
// the in-memory stream's does.
int32_t SF_CDECL Seek(HostStream* stream, int32_t origin, uint32_t offset) {
  FileStream* s = Self<FileStream>(stream);
  errno = 0;
  std::clearerr(s->file);
  int result;
  if (origin == kFromStart)
    result = SPRINT_FSEEK(s->file, int64_t{offset}, SEEK_SET);
  else if (origin == kFromEnd)
    result = SPRINT_FSEEK(s->file, int64_t{static_cast<int32_t>(offset)}, SEEK_END);
  else
    return kFailed;
  return result == 0 ? kOk : Fail(s);
}

int32_t SF_CDECL Tell(HostStream* stream, uint32_t* position) {
  FileStream* s = Self<FileStream>(stream);
  errno = 0;
  int64_t at = SPRINT_FTELL(s->file);
  if (at < 0) return Fail(s);
  if (at > int64_t{UINT32_MAX}) {
    errno = EOVERFLOW;  // stream offsets are 32-bit
    return Fail(s);
  }
  *position = static_cast<uint32_t>(at);
  return kOk;
}

// The same three over the windows: what the file's own would answer, without a system call.
int32_t SF_CDECL HeldRead(HostStream* stream, void* buffer, uint32_t count, uint32_t* got) {
  FileStream* s = Self<FileStream>(stream);
  const uint64_t size = s->windows.size();
  const uint64_t left = s->position < size ? size - s->position : 0;
  const uint32_t n = count < left ? count : static_cast<uint32_t>(left);
  *got = 0;
  if (n != 0 && !s->windows.CopyOut(buffer, s->position, n)) return Fail(s);
  s->position += n;
  *got = n;
  return kOk;
}

int32_t SF_CDECL HeldSeek(HostStream* stream, int32_t origin, uint32_t offset) {
  FileStream* s = Self<FileStream>(stream);
  int64_t target;
  if (origin == kFromStart)
    target = int64_t{offset};
  else if (origin == kFromEnd)
    target = static_cast<int64_t>(s->windows.size()) + int64_t{static_cast<int32_t>(offset)};
  else
    return kFailed;
  if (target < 0) {
    errno = EINVAL;  // before the start, as the file's seek refuses it
    return Fail(s);
  }
  s->position = static_cast<uint64_t>(target);
  return kOk;
}

int32_t SF_CDECL HeldTell(HostStream* stream, uint32_t* position) {
  FileStream* s = Self<FileStream>(stream);
  if (s->position > uint64_t{UINT32_MAX}) {
    errno = EOVERFLOW;  // stream offsets are 32-bit
    return Fail(s);
  }
  *position = static_cast<uint32_t>(s->position);
  return kOk;
}

std::string Reason(int error) { return sprintlayout::ErrorText(error, "read error"); }

std::string TooLarge(const std::string& name, const std::string& size) {
  return "cannot convert " + name + ": it has " + size + " bytes, more than the " + std::to_string(kMaxDocumentBytes) +
         " (4 GiB less one) that 32-bit stream offsets reach";
}

#ifdef _WIN32
std::FILE* OpenForReading(const std::string& path, DocumentKind) { return std::fopen(path.c_str(), "rb"); }
#else
// A batch opens without waiting for a FIFO's writer, and hands on only a regular file; a single
// document may be a FIFO, which is then read as a pipe is.
std::FILE* OpenForReading(const std::string& path, DocumentKind kind) {
  const int waitless = kind == DocumentKind::kRegularFile ? O_NONBLOCK : 0;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | waitless);
  if (fd < 0) return nullptr;
  if (waitless != 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}
#endif

bool IsDirectory(std::FILE* file) {
#ifdef _WIN32
  (void)file;
  return false;  // a directory does not open as a file on Windows
#else
  struct stat info;
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

// What a file that is not regular is, for the refusal's words.
const char* KindOf(std::FILE* file) {
#ifdef _WIN32
  (void)file;
  return "a device or a pipe";
#else
  struct stat info;
  if (fstat(fileno(file), &info) != 0) return "not a regular file";
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISCHR(info.st_mode)) return "a character device";
  if (S_ISBLK(info.st_mode)) return "a block device";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  return "not a regular file";
#endif
}

}  // namespace

FileWindows::FileWindows(std::FILE* file) {
#ifdef _WIN32
  (void)file;
#else
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
      static_cast<uint64_t>(info.st_size) > kMaxDocumentBytes)
    return;
  size_ = static_cast<uint64_t>(info.st_size);
  descriptor_ = fileno(file);
  capacity_ = static_cast<uint32_t>(std::min<uint64_t>(size_, kBytes));  // a small file takes no more than itself
  bytes_ = static_cast<uint8_t*>(::operator new (2 * size_t{capacity_}, kWindowAlignment));
#endif
}

FileWindows::~FileWindows() {
  if (bytes_ != nullptr) ::operator delete(bytes_, kWindowAlignment);
}

bool FileWindows::CopyOut(void* to, uint64_t offset, size_t count) {
  auto* into = static_cast<uint8_t*>(to);
  while (count != 0) {
    if (!Covers(windows_[latest_], offset)) {
      // The reading going on fills the window it is in; a step back before it fills the other, so
      // that what the reading keeps coming back to (a row's format line) stays as the reading moves on.
      const size_t other = 1 - latest_;
      if (Covers(windows_[other], offset)) {
        latest_ = other;
      } else {
        if (offset < windows_[latest_].start) latest_ = other;
        if (!Fill(latest_, offset)) return false;
      }
    }
    const Window& window = windows_[latest_];
    const uint64_t from = offset - window.start;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, window.held - from));
    std::memcpy(into, bytes_ + size_t{capacity_} * latest_ + from, n);
    into += n;
    offset += n;
    count -= n;
  }
  return true;
}

bool FileWindows::Fill(size_t which, uint64_t offset) {
  Window& window = windows_[which];
  window.held = 0;
#ifdef _WIN32
  (void)offset;
  errno = EIO;
  return false;
#else
  uint8_t* into = bytes_ + size_t{capacity_} * which;
  const uint64_t want = std::min<uint64_t>(size_ - offset, capacity_);
  uint64_t got = 0;
  while (got < want) {
    const ssize_t n = pread(descriptor_, into + got, want - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;  // errno says why
    if (n == 0) break;        // the file ends sooner than it did: shrunk by someone else
    got += static_cast<uint64_t>(n);
  }
  window.start = offset;
  window.held = static_cast<uint32_t>(got);
  if (got == 0) errno = EIO;
  return got != 0;
#endif
}

FileStream::FileStream(std::FILE* openFile) : ops{Unused, Read, Unused, Seek, Tell}, file(openFile), windows(openFile) {
  if (!windows.held()) return;
  const int64_t at = SPRINT_FTELL(file);
  position = at > 0 ? static_cast<uint64_t>(at) : 0;
  ops.Read = HeldRead;
  ops.Seek = HeldSeek;
  ops.Tell = HeldTell;
}

DocumentFile::DocumentFile(const std::string& path, DocumentKind kind) {
  if (path == "-") {
    name_ = "standard input";
    identity_ = IdentityOf(stdin);
    Spool(stdin);
    return;
  }
  name_ = QuotedName(path);
  Open(path, kind);
}

void DocumentFile::Open(const std::string& path, DocumentKind kind) {
  if (path.find('\0') != std::string::npos)
    throw sprintlayout::FileFailure("cannot open " + name_ + ": a file name cannot hold a NUL byte", EINVAL);
  errno = 0;
  std::FILE* opened = OpenForReading(path, kind);
  if (opened == nullptr) {
    int error = errno;
    throw sprintlayout::FileFailure("cannot open " + name_ + ": " + Reason(error), error != 0 ? error : -1);
  }
  identity_ = IdentityOf(opened);
  if (kind == DocumentKind::kRegularFile && identity_.known && !identity_.regular) {
    const bool directory = IsDirectory(opened);
    const std::string kindName = KindOf(opened);
    std::fclose(opened);
    if (directory) throw sprintlayout::FileFailure("cannot read " + name_ + ": " + Reason(EISDIR), EISDIR);
    throw sprintlayout::FileFailure(
        "cannot convert " + name_ + ": it is " + kindName + ", and a batch converts regular files only", -1);
  }
  // A pipe or a terminal given by name (`sprintcat <(...)`) cannot seek: copy it, as stdin.
  if (SPRINT_FSEEK(opened, 0, SEEK_END) != 0 || SPRINT_FSEEK(opened, 0, SEEK_SET) != 0) {
    std::clearerr(opened);
    try {
      Spool(opened);
    } catch (...) {
      std::fclose(opened);
      throw;
    }
    std::fclose(opened);
    return;
  }
  file_ = opened;
  // The size is known now: a document that offsets cannot reach is refused before any work.
  if (identity_.regular && SPRINT_FSEEK(file_, 0, SEEK_END) == 0) {
    const int64_t size = SPRINT_FTELL(file_);
    if (size > static_cast<int64_t>(kMaxDocumentBytes)) {
      std::fclose(file_);
      file_ = nullptr;
      throw sprintlayout::FileFailure(TooLarge(name_, std::to_string(size)), EFBIG);
    }
  }
  std::rewind(file_);
  // A directory opens on some systems but does not read: find out now, not part-way.
  char probe;
  errno = 0;
  if (std::fread(&probe, 1, 1, file_) == 0 && std::ferror(file_)) {
    int error = errno;
    std::fclose(file_);
    file_ = nullptr;
    throw sprintlayout::FileFailure("cannot read " + name_ + ": " + Reason(error), error != 0 ? error : -1);
  }
  std::rewind(file_);
}

void DocumentFile::Spool(std::FILE* from) {
  auto fail = [&](const std::string& what, int error) {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    throw sprintlayout::FileFailure(what, error != 0 ? error : -1);
  };
  auto failWithErrno = [&](const std::string& what) {
    int error = errno;
    fail(what + ": " + Reason(error), error);
  };
  errno = 0;
  file_ = std::tmpfile();
  if (file_ == nullptr) failWithErrno("cannot make a temporary file for " + name_);
  char piece[64 * 1024];
  uint64_t copied = 0;
  for (;;) {
    errno = 0;
    size_t n = std::fread(piece, 1, sizeof piece, from);
    copied += n;
    if (copied > kMaxDocumentBytes) fail(TooLarge(name_, "more than " + std::to_string(kMaxDocumentBytes)), EFBIG);
    if (n > 0 && std::fwrite(piece, 1, n, file_) != n) failWithErrno("cannot copy " + name_ + " to a temporary file");
    if (n < sizeof piece) {
      if (std::ferror(from)) failWithErrno("cannot read " + name_);
      break;
    }
  }
  errno = 0;
  if (std::fflush(file_) != 0) failWithErrno("cannot copy " + name_ + " to a temporary file");
  std::rewind(file_);
}

DocumentFile::~DocumentFile() {
  if (file_ != nullptr) std::fclose(file_);
}

}  // namespace sprinthosting
