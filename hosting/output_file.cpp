// output_file.cpp -- what stands at an output's name, the temporary beside it, the rename, and the
// list of live temporaries that an interrupting signal clears; on POSIX and on Windows.
#include "hosting/output_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "layout/failure.h"
#include "hosting/file_name.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sprinthosting {


namespace {

std::string Reason(int error) { return sprintlayout::ErrorText(error, "write error"); }

// The temporaries that exist now. Made and registered, renamed and unregistered, under one lock,
// so that the signal's cleanup, which takes the lock and never gives it back, sees every one.
struct LiveTemporaries {
  std::mutex lock;
  std::vector<std::string> names;

  void Add(const std::string& name) { names.push_back(name); }
  void Drop(const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) {
        names[i] = std::move(names.back());
        names.pop_back();
        return;
      }
  }
  void RemoveAll() {
    for (const std::string& name : names) std::remove(name.c_str());
    names.clear();
  }
};

LiveTemporaries& Live() {
  static LiveTemporaries* live = new LiveTemporaries();  // never destroyed: a signal may come at exit
  return *live;
}

// The directory part of path, with its separator ("" for a bare name), and the name after it.
void SplitPath(const std::string& path, std::string* dir, std::string* base) {
#ifdef _WIN32
  size_t cut = path.find_last_of("/\\:");
#else
  size_t cut = path.find_last_of('/');
#endif
  *dir = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  *base = cut == std::string::npos ? path : path.substr(cut + 1);
}

#if defined(O_TMPFILE) && !defined(_WIN32)
// Gives the unnamed file open as fd the name to, as linkat does (errno set when it cannot): by the
// descriptor itself where the system allows it (Linux 6.10 on, for a file its caller made), else
// by the file's name under /proc/self/fd, a walk through /proc for every output.
int LinkDescriptor(int fd, const char* to) {
  static std::atomic<bool> byDescriptor{true};  // until the system refuses it
  if (byDescriptor.load(std::memory_order_relaxed)) {
    if (linkat(fd, "", AT_FDCWD, to, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM && errno != EINVAL) return -1;  // the link's own failure
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to, AT_SYMLINK_FOLLOW);
  if (linked == 0) byDescriptor.store(false, std::memory_order_relaxed);  // refused by descriptor, not by name
  return linked;
}
#endif

// Hidden, beside the output, with our name in it: ".report.txt.sprintcat-".
std::string TemporaryPrefix(const std::string& target) {
  std::string dir, base;
  SplitPath(target, &dir, &base);
  return dir + "." + base + ".sprintcat-";
}

#ifndef _WIN32
// Read once, before any thread runs: umask can only be read by setting it.
const mode_t kUmask = [] {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}();

const char* KindOfMode(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a directory";
  return "not a regular file";
}
#endif

}  // namespace

OutputFile::OutputFile(const std::string& path, OutputName how, const OutputSource& source,
                       const std::string& temporary)
    : path_(path), target_(path) {
  const std::string name = QuotedName(path);
  const auto refuse = [&](const std::string& why) { throw sprintlayout::Failure("cannot write " + name + ": " + why); };
  if (path.find('\0') != std::string::npos) refuse("a file name cannot hold a NUL byte");

#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (how == OutputName::kDerived && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    refuse("a symbolic link stands there, and only a regular file is written in its place");
  struct _stat64 info;
  const bool exists = _stat64(path.c_str(), &info) == 0;
  if (exists && (info.st_mode & _S_IFMT) != _S_IFREG) {
    if ((info.st_mode & _S_IFMT) == _S_IFDIR) refuse("it is a directory");
    if (how == OutputName::kDerived) refuse("a device stands there, and only a regular file is written in its place");
    RefuseSource(source);
    // Written straight to, as the shell would: such an output cannot be whole or nothing.
    errno = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) refuse(Reason(errno));
    return;
  }
  if (exists) RefuseSource(source);
#else
  struct stat info;
  bool exists = lstat(path.c_str(), &info) == 0;
  if (exists && S_ISLNK(info.st_mode)) {
    if (how == OutputName::kDerived)
      refuse("a symbolic link stands there; it is neither followed nor replaced, since only a regular file is "
             "written in its place");
    // The user named the link: the file it leads to is the output, and the link stays.
    char resolved[PATH_MAX];
    if (stat(path.c_str(), &info) != 0 || realpath(path.c_str(), resolved) == nullptr)
      refuse("it is a symbolic link to nothing (" + Reason(errno) + ")");
    target_ = resolved;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) refuse(Reason(EISDIR));
    if (how == OutputName::kDerived)
      refuse(std::string(KindOfMode(info.st_mode)) + " stands there, and only a regular file is written in its place");
    RefuseSource(source);
    // Written straight to, as the shell would: such an output cannot be whole or nothing.
    errno = 0;
    file_ = std::fopen(target_.c_str(), "wb");
    if (file_ == nullptr) refuse(Reason(errno));
    return;
  }
  if (exists) {
    RefuseSource(source);
    replaces_ = true;
    mode_ = info.st_mode & 07777;
    owner_ = static_cast<long>(info.st_uid);
    group_ = static_cast<long>(info.st_gid);
  }
#endif
  if (temporary.empty() && !replaces_ && MakeUnnamed()) return;
  MakeTemporary(temporary);
}

// An unnamed temporary in the output's directory, with a new file's mode (the umask applies, as
// to any file made); false where the system or the file system makes none, or cannot link one in.
bool OutputFile::MakeUnnamed() {
#if defined(O_TMPFILE) && !defined(_WIN32)
  static const bool canLink = access("/proc/self/fd", X_OK) == 0;  // linkat finds the file there
  if (!canLink) return false;
  std::string dir, base;
  SplitPath(target_, &dir, &base);
  const int fd = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    close(fd);
    return false;
  }
  unnamed_ = true;
  return true;
#else
  return false;
#endif
}

// Gives the written unnamed temporary the output's name: linked in where nothing stands; where a
// file has come to stand there since the check, linked in as a named temporary and renamed over
// it, as the named way does.
void OutputFile::LinkUnnamed() {
#if defined(O_TMPFILE) && !defined(_WIN32)
  const std::string name = QuotedName(path_);
  const int fd = fileno(file_);
  errno = 0;
  if (LinkDescriptor(fd, target_.c_str()) == 0) return;
  if (errno != EEXIST) throw sprintlayout::Failure("cannot write " + name + ": " + Reason(errno));
  std::lock_guard<std::mutex> hold(Live().lock);
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(getpid())};  // under the lock
  constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (unsigned attempt = 0;; ++attempt) {
    temporary_ = TemporaryPrefix(target_);  // six letters after it, as mkstemp's
    for (int i = 0; i < 6; ++i) temporary_ += kLetters[random() % (sizeof kLetters - 1)];
    errno = 0;
    if (LinkDescriptor(fd, temporary_.c_str()) == 0) break;
    const int error = errno;
    if (error != EEXIST || attempt == 100) {
      temporary_.clear();
      throw sprintlayout::Failure("cannot write " + name + ": " + Reason(error));
    }
  }
  Live().Add(temporary_);
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    std::remove(temporary_.c_str());
    Live().Drop(temporary_);
    temporary_.clear();
    throw sprintlayout::Failure("cannot write " + name + ": " + Reason(error));
  }
  Live().Drop(temporary_);
  temporary_.clear();
#endif
}

void OutputFile::RefuseSource(const OutputSource& source) const {
  if (!SameFile(IdentityOfName(target_), source.identity)) return;
  throw sprintlayout::Failure("cannot write " + QuotedName(path_) + ": it is " +
                (source.name.empty() ? std::string("the document") : source.name) + " itself, which would be lost");
}

void OutputFile::MakeTemporary(const std::string& requested) {
  const std::string name = QuotedName(path_);
  int fd = -1;
  int error = 0;
  {
    std::lock_guard<std::mutex> hold(Live().lock);
#ifdef _WIN32
    const int flags = _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY;
    if (!requested.empty()) {
      temporary_ = requested;
      fd = _open(temporary_.c_str(), flags, _S_IREAD | _S_IWRITE);
      if (fd < 0 && errno == EEXIST && std::remove(temporary_.c_str()) == 0)
        fd = _open(temporary_.c_str(), flags, _S_IREAD | _S_IWRITE);
    } else {
      const std::string prefix = TemporaryPrefix(target_) + std::to_string(_getpid()) + "-";
      for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary_ = prefix + std::to_string(attempt);
        fd = _open(temporary_.c_str(), flags, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
      }
    }
#else
    if (!requested.empty()) {
      // Only a lost run of the same task makes this name: what stands there is its leftover.
      temporary_ = requested;
      const int flags = O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC;
      fd = open(temporary_.c_str(), flags, 0600);
      if (fd < 0 && errno == EEXIST && unlink(temporary_.c_str()) == 0) fd = open(temporary_.c_str(), flags, 0600);
    } else {
      temporary_ = TemporaryPrefix(target_) + "XXXXXX";
      fd = mkstemp(temporary_.data());
    }
#endif
    error = errno;
    if (fd >= 0) Live().Add(temporary_);
  }
  if (fd < 0) {
    temporary_.clear();
    throw sprintlayout::Failure("cannot write " + name + ": " + Reason(error));
  }
#ifdef _WIN32
  file_ = _fdopen(fd, "wb");
#else
  // The temporary is made private; give it the mode of the file it replaces, or a new file's.
  if (replaces_) {
    if (fchown(fd, static_cast<uid_t>(owner_), static_cast<gid_t>(group_)) != 0)
      (void)!fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(group_));  // the group alone, else ours
    fchmod(fd, static_cast<mode_t>(mode_));
  } else {
    fchmod(fd, 0666 & ~kUmask);
  }
  file_ = fdopen(fd, "wb");
#endif
  if (file_ == nullptr) {
    error = errno;
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
    std::lock_guard<std::mutex> hold(Live().lock);
    std::remove(temporary_.c_str());
    Live().Drop(temporary_);
    temporary_.clear();
    throw sprintlayout::Failure("cannot write " + name + ": " + Reason(error));
  }
}

OutputFile::~OutputFile() {
  if (committed_) return;
  if (file_ != nullptr) std::fclose(file_);
  if (temporary_.empty()) return;
  std::lock_guard<std::mutex> hold(Live().lock);
  std::remove(temporary_.c_str());
  Live().Drop(temporary_);
}

void OutputFile::Commit() {
  const std::string name = QuotedName(path_);
  if (unnamed_) {
    // Everything written out before the name is given; the file goes with its descriptor if not.
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) throw sprintlayout::Failure("cannot write " + name + ": " + Reason(errno));
    LinkUnnamed();
    errno = 0;
    const int closed = std::fclose(file_);
    file_ = nullptr;
    committed_ = true;
    if (closed != 0) {
      const int error = errno;
      std::remove(target_.c_str());  // ours: nothing stood there before the link
      throw sprintlayout::Failure("cannot write " + name + ": " + Reason(error));
    }
    return;
  }
  errno = 0;
  int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) throw sprintlayout::Failure("cannot write " + name + ": " + Reason(errno));
  if (temporary_.empty()) {
    committed_ = true;  // written straight to a device or a pipe
    return;
  }
  std::lock_guard<std::mutex> hold(Live().lock);
#ifdef _WIN32
  if (!MoveFileExA(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING))
    throw sprintlayout::Failure("cannot write " + name + ": cannot rename the temporary file over it");
#else
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) throw sprintlayout::Failure("cannot write " + name + ": " + Reason(errno));
#endif
  Live().Drop(temporary_);
  committed_ = true;
}

#ifdef _WIN32

namespace {

BOOL WINAPI OnConsoleEvent(DWORD) {
  Live().lock.lock();  // kept: nothing makes or renames a temporary any more
  Live().RemoveAll();
  return FALSE;  // the default handler ends the process, with the status a console expects
}

}  // namespace

void RemoveTemporariesOnSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

#else

namespace {

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// The one thread that takes the signals: it waits for one, and, as a thread of its own, may take
// the lock and remove files, which a signal handler may not.
void WaitForInterruption(sigset_t set) {
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  Live().lock.lock();  // kept: nothing makes or renames a temporary any more
  Live().RemoveAll();
  // End as the signal ends a process, so that a shell sees the signal in the status.
  std::signal(signal, SIG_DFL);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace

void RemoveTemporariesOnSignals() {
  // A signal ignored when we started (nohup, a background job) stays ignored.
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kInterruptions) {
    struct sigaction old;
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaddset(&set, signal);
  }
  // Blocked in this thread, and so in every thread started after: only the waiting thread takes them.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(WaitForInterruption, set).detach();
}

#endif

}  // namespace sprinthosting
