// output_file.cpp -- what stands at an output's name, the folders it is made in, the temporary, the
// rename, and the list of live named temporaries that an interrupting signal clears; on POSIX and
// on Windows.
#include "hosting/output_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "hosting/file_name.h"
#include "layout/failure.h"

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

// A named temporary: its name in its folder (POSIX), or its whole path (Windows, folder -1).
struct NamedTemporary {
  int folder;
  std::string name;
};

// The named temporaries that exist now. Made and registered, renamed and unregistered, under one
// lock, so that the signal's cleanup, which takes the lock and never gives it back, sees every one.
struct LiveTemporaries {
  std::mutex lock;
  std::vector<NamedTemporary> names;

  void Add(int folder, const std::string& name) { names.push_back({folder, name}); }
  void Drop(int folder, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i].folder == folder && names[i].name == name) {
        names[i] = std::move(names.back());
        names.pop_back();
        return;
      }
  }
  void RemoveAll() {
    for (const NamedTemporary& temporary : names) {
#ifdef _WIN32
      std::remove(temporary.name.c_str());
#else
      unlinkat(temporary.folder, temporary.name.c_str(), 0);
#endif
    }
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

// A temporary's name: hidden, with our name in it, and of one length whatever the output's, so
// that a name that can be made new can be replaced too.
constexpr char kTemporaryPrefix[] = ".sprintcat-";
constexpr int kTemporaryLetters = 6;  // after the prefix, as mkstemp's

// A fresh temporary name; called under Live().lock, which guards the generator.
std::string TemporaryName() {
#ifdef _WIN32
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(_getpid())};
#else
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(getpid())};
#endif
  constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = kTemporaryPrefix;
  for (int i = 0; i < kTemporaryLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

constexpr unsigned kTemporaryAttempts = 100;  // names taken already before one is given up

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

bool AllDigits(const std::string& text, size_t from = 0) {
  if (from >= text.size()) return false;
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Whether real, a folder's real path, lists this process's descriptors by number: /dev/fd where
// it is a folder of its own, else /proc/PID/fd or /proc/PID/task/TID/fd for this PID (where
// /proc/self, /proc/thread-self and /dev/fd lead).
bool IsOwnDescriptorFolder(const std::string& real) {
  if (real == "/dev/fd") return true;
  const std::string own = "/proc/" + std::to_string(getpid());
  if (real.compare(0, own.size(), own) != 0) return false;
  const std::string rest = real.substr(own.size());
  if (rest == "/fd") return true;
  constexpr char kTask[] = "/task/";
  if (rest.compare(0, sizeof kTask - 1, kTask) != 0 || rest.size() < 4 || rest.compare(rest.size() - 3, 3, "/fd") != 0)
    return false;
  return AllDigits(rest.substr(sizeof kTask - 1, rest.size() - 3 - (sizeof kTask - 1)));
}

constexpr int kLinkHops = 40;            // as the system's own limit on links followed in one name
constexpr size_t kDescriptorDigits = 9;  // more than any descriptor number has

// The descriptor path names, when it or a link it leads to names one of the process's own
// descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N); -1 else. Each link is read in turn, since
// the descriptor's own entry leads on to the file behind it, which is not the output.
int DescriptorNamed(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop < kLinkHops; ++hop) {
    std::string dir, base;
    SplitPath(at, &dir, &base);
    char real[PATH_MAX];
    if (base.size() <= kDescriptorDigits && AllDigits(base) &&
        realpath(dir.empty() ? "." : dir.c_str(), real) != nullptr && IsOwnDescriptorFolder(real))
      return std::stoi(base);
    struct stat info;
    if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return -1;
    char link[PATH_MAX];
    const ssize_t length = readlink(at.c_str(), link, sizeof link - 1);
    if (length <= 0) return -1;
    const std::string to(link, static_cast<size_t>(length));
    at = to[0] == '/' ? to : dir + to;
  }
  return -1;
}
#endif

#if defined(O_TMPFILE) && !defined(_WIN32)
// Gives the unnamed file open as fd the name to in folder, as linkat does (errno set when it
// cannot): by the descriptor itself where the system allows it (Linux 6.10 on, for a file its
// caller made), else by the file's name under /proc/self/fd, a walk through /proc for every output.
int LinkDescriptor(int fd, int folder, const char* to) {
  static std::atomic<bool> byDescriptor{true};  // until the system refuses it
  if (byDescriptor.load(std::memory_order_relaxed)) {
    if (linkat(fd, "", folder, to, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM && errno != EINVAL) return -1;  // the link's own failure
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int linked = linkat(AT_FDCWD, self.c_str(), folder, to, AT_SYMLINK_FOLLOW);
  if (linked == 0) byDescriptor.store(false, std::memory_order_relaxed);  // refused by descriptor, not by name
  return linked;
}
#endif

}  // namespace

// ---- OutputFolder ----

#ifdef _WIN32

OutputFolder::OutputFolder(const std::string& dir) : path_(dir), root_(dir) {}

OutputFolder::~OutputFolder() = default;

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : path_(std::move(other.path_)), root_(std::move(other.root_)), descriptor_(other.descriptor_) {}

OutputFolder OutputFolder::Under(const std::string& relative) const {
  std::filesystem::path folder(path_);
  for (const std::filesystem::path& part : std::filesystem::path(relative)) {
    folder /= part;
    std::error_code ec;
    if (std::filesystem::is_symlink(folder, ec))
      throw sprintlayout::FileFailure("cannot write into " + QuotedName(folder.string()) +
                                          ": it is a link, and its outputs would not be under " + QuotedName(root_),
                                      -1);
    std::filesystem::create_directory(folder, ec);
    if (ec)
      throw sprintlayout::FileFailure("cannot make the folder " + QuotedName(folder.string()) + ": " + ec.message(),
                                      ec.default_error_condition().category() == std::generic_category()
                                          ? ec.default_error_condition().value()
                                          : -1);
  }
  return OutputFolder(folder.string(), root_, -1);
}

#else

OutputFolder::OutputFolder(const std::string& dir) : path_(dir), root_(dir) {
  descriptor_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0) {
    const int error = errno;
    throw sprintlayout::FileFailure(
        "cannot open the output directory " + QuotedName(dir) + ": " + std::system_category().message(error), error);
  }
}

OutputFolder::~OutputFolder() {
  if (descriptor_ >= 0) close(descriptor_);
}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : path_(std::move(other.path_)), root_(std::move(other.root_)), descriptor_(other.descriptor_) {
  other.descriptor_ = -1;
}

OutputFolder OutputFolder::Under(const std::string& relative) const {
  std::filesystem::path folder(path_);
  int at = descriptor_;
  OutputFolder deeper(path_, root_, -1);  // holds each folder opened, so that a throw closes it
  for (const std::filesystem::path& part : std::filesystem::path(relative)) {
    folder /= part;
    const std::string name = part.string();
    const auto fail = [&](int error) {
      throw sprintlayout::FileFailure(
          "cannot make the folder " + QuotedName(folder.string()) + ": " + std::system_category().message(error),
          error);
    };
    if (name.empty() || name == "." || name == "..") fail(EINVAL);  // a plan's folders hold none
    if (mkdirat(at, name.c_str(), 0777) != 0 && errno != EEXIST) fail(errno);
    const int next = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      const int error = errno;
      struct stat info;
      if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        throw sprintlayout::FileFailure("cannot write into " + QuotedName(folder.string()) +
                                            ": it is a link, and its outputs would not be under " + QuotedName(root_),
                                        -1);
      fail(error == ENOTDIR ? EEXIST : error);  // a file in the way, as the folder's making would say
    }
    if (deeper.descriptor_ >= 0) close(deeper.descriptor_);
    deeper.descriptor_ = at = next;
  }
  if (deeper.descriptor_ < 0) deeper.descriptor_ = fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);  // "": this one
  if (deeper.descriptor_ < 0) {
    const int error = errno;
    throw sprintlayout::FileFailure(
        "cannot open the output directory " + QuotedName(path_) + ": " + std::system_category().message(error), error);
  }
  deeper.path_ = folder.string();
  return deeper;
}

#endif

// ---- OutputFile ----

void OutputFile::Refuse(const std::string& why) const {
  throw sprintlayout::Failure("cannot write " + QuotedName(path_) + ": " + why);
}

OutputFile::OutputFile(const std::string& path, OutputName how, const OutputSource& source)
    : path_(path), target_(path) {
  if (path.find('\0') != std::string::npos) Refuse("a file name cannot hold a NUL byte");

#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (how == OutputName::kDerived && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    Refuse("a symbolic link stands there, and only a regular file is written in its place");
  struct _stat64 info;
  const bool exists = _stat64(path.c_str(), &info) == 0;
  if (exists && (info.st_mode & _S_IFMT) != _S_IFREG) {
    if ((info.st_mode & _S_IFMT) == _S_IFDIR) Refuse("it is a directory");
    if (how == OutputName::kDerived) Refuse("a device stands there, and only a regular file is written in its place");
    RefuseSource(source);
    // Written straight to, as the shell would: such an output cannot be whole or nothing.
    errno = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) Refuse(Reason(errno));
    straight_ = true;
    return;
  }
  if (exists) {
    RefuseSource(source);
    replaces_ = true;
  }
  MakeTemporary();
#else
  if (how == OutputName::kGiven) {
    const int descriptor = DescriptorNamed(path);
    if (descriptor >= 0) {
      OpenDescriptor(descriptor, source);
      return;
    }
  }
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (how == OutputName::kDerived)
      Refuse("a symbolic link stands there; it is neither followed nor replaced, since only a regular file is "
             "written in its place");
    // The user named the link: the file it leads to is the output, and the link stays.
    char resolved[PATH_MAX];
    if (stat(path.c_str(), &info) != 0 || realpath(path.c_str(), resolved) == nullptr)
      Refuse("it is a symbolic link to nothing (" + Reason(errno) + ")");
    target_ = resolved;
  }
  std::string dir;
  SplitPath(target_, &dir, &name_);
  if (name_.empty()) Refuse(Reason(EISDIR));  // "dir/"
  folder_ = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) Refuse(Reason(errno));
  ownsFolder_ = true;
  Open(how, source);
#endif
}

OutputFile::OutputFile(const OutputFolder& folder, const std::string& name, const std::string& path,
                       const OutputSource& source)
    : path_(path), target_(path) {
  if (path.find('\0') != std::string::npos || name.find('\0') != std::string::npos)
    Refuse("a file name cannot hold a NUL byte");
#ifdef _WIN32
  (void)folder;
  (void)name;
  OutputFile made(path, OutputName::kDerived, source);  // by its path, checked as ever
  std::swap(file_, made.file_);
  std::swap(temporary_, made.temporary_);
  straight_ = made.straight_;
  replaces_ = made.replaces_;
  made.committed_ = true;  // its temporary is now this one's
#else
  folder_ = folder.descriptor();
  name_ = name;
  Open(OutputName::kDerived, source);
#endif
}

#ifndef _WIN32
// What stands at name_ in folder_, refused or opened: a derived name only as a regular file, a
// given one straight as a device or a pipe; then the temporary, for a file to replace only where the
// user could open that file for writing.
void OutputFile::Open(OutputName how, const OutputSource& source) {
  struct stat info;
  const bool exists = fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISLNK(info.st_mode))  // a given link was resolved: this one came since
    Refuse("a symbolic link stands there; it is neither followed nor replaced, since only a regular file is "
           "written in its place");
  if (exists && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) Refuse(Reason(EISDIR));
    if (how == OutputName::kDerived)
      Refuse(std::string(KindOfMode(info.st_mode)) + " stands there, and only a regular file is written in its place");
    RefuseSource(source);
    // Written straight to, as the shell would: such an output cannot be whole or nothing.
    const int fd = openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) Refuse(Reason(errno));
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
      const int error = errno;
      close(fd);
      Refuse(Reason(error));
    }
    straight_ = true;
    return;
  }
  if (exists) {
    RefuseSource(source);
    // By the real user, as cp would open the file: root may write anything, a user not a file of mode 0444.
    if (faccessat(folder_, name_.c_str(), W_OK, 0) != 0) Refuse(Reason(errno));
    replaces_ = true;
    mode_ = info.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID);
    owner_ = static_cast<long>(info.st_uid);
    group_ = static_cast<long>(info.st_gid);
  }
  if (!MakeUnnamed()) MakeTemporary();
}

// The process's own descriptor, named by the user: written through a copy of it, where it stands
// and as it was opened, so that an output appended to stays appended to and nothing is truncated.
void OutputFile::OpenDescriptor(int descriptor, const OutputSource& source) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) Refuse(Reason(errno));
  if (S_ISDIR(info.st_mode)) Refuse(Reason(EISDIR));
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) Refuse("it is open for reading only");
  if (SameFile(IdentityOfDescriptor(descriptor), source.identity)) RefuseSource(source);
  const int fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) Refuse(Reason(errno));
  file_ = fdopen(fd, "w");  // "w" on a descriptor neither truncates nor changes how it writes
  if (file_ == nullptr) {
    const int error = errno;
    close(fd);
    Refuse(Reason(error));
  }
  straight_ = true;
}

// The temporary gets the mode of the file it replaces (setuid and setgid cleared), or a new file's.
void OutputFile::KeepMode(int fd) const {
  if (replaces_) {
    if (fchown(fd, static_cast<uid_t>(owner_), static_cast<gid_t>(group_)) != 0)
      (void)!fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(group_));  // the group alone, else ours
    fchmod(fd, static_cast<mode_t>(mode_));
  } else {
    fchmod(fd, 0666 & ~kUmask);
  }
}
#endif

// An unnamed temporary in the output's directory; false where the system or the file system makes
// none, or cannot link one in.
bool OutputFile::MakeUnnamed() {
#if defined(O_TMPFILE) && !defined(_WIN32)
  static const bool canLink = access("/proc/self/fd", X_OK) == 0;  // linkat finds the file there
  if (!canLink) return false;
  const int fd = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  KeepMode(fd);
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
// file stands there (the one replaced, or one come since the check), linked in under a temporary
// name and renamed over it, as the named way does.
void OutputFile::LinkUnnamed() {
#if defined(O_TMPFILE) && !defined(_WIN32)
  const int fd = fileno(file_);
  errno = 0;
  if (!replaces_) {
    if (LinkDescriptor(fd, folder_, name_.c_str()) == 0) return;
    if (errno != EEXIST) Refuse(Reason(errno));
  }
  std::lock_guard<std::mutex> hold(Live().lock);
  for (unsigned attempt = 0;; ++attempt) {
    temporary_ = TemporaryName();
    errno = 0;
    if (LinkDescriptor(fd, folder_, temporary_.c_str()) == 0) break;
    const int error = errno;
    if (error != EEXIST || attempt == kTemporaryAttempts) {
      temporary_.clear();
      Refuse(Reason(error));
    }
  }
  Live().Add(folder_, temporary_);
  const int renamed = renameat(folder_, temporary_.c_str(), folder_, name_.c_str());
  const int error = errno;
  if (renamed != 0) unlinkat(folder_, temporary_.c_str(), 0);
  Live().Drop(folder_, temporary_);
  temporary_.clear();
  if (renamed != 0) Refuse(Reason(error));
#endif
}

void OutputFile::RefuseSource(const OutputSource& source) const {
#ifdef _WIN32
  const FileIdentity output = straight_ && file_ != nullptr ? IdentityOf(file_) : IdentityOfName(target_);
#else
  const FileIdentity output = straight_ && file_ != nullptr ? IdentityOf(file_) : IdentityIn(folder_, name_);
#endif
  if (!SameFile(output, source.identity)) return;
  Refuse("it is " + (source.name.empty() ? std::string("the document") : source.name) + " itself, which would be lost");
}

// A named temporary beside the output, private until it has the mode it is to have.
void OutputFile::MakeTemporary() {
  int fd = -1;
  int error = 0;
  {
    std::lock_guard<std::mutex> hold(Live().lock);
#ifdef _WIN32
    std::string dir, base;
    SplitPath(target_, &dir, &base);
    const int flags = _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY;
    for (unsigned attempt = 0; fd < 0 && attempt < kTemporaryAttempts; ++attempt) {
      temporary_ = dir + TemporaryName();
      fd = _open(temporary_.c_str(), flags, _S_IREAD | _S_IWRITE);
      if (fd < 0 && errno != EEXIST) break;
    }
    error = errno;
    if (fd >= 0) Live().Add(-1, temporary_);
#else
    const int flags = O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC;
    for (unsigned attempt = 0; fd < 0 && attempt < kTemporaryAttempts; ++attempt) {
      temporary_ = TemporaryName();
      fd = openat(folder_, temporary_.c_str(), flags, 0600);
      if (fd < 0 && errno != EEXIST) break;
    }
    error = errno;
    if (fd >= 0) Live().Add(folder_, temporary_);
#endif
  }
  if (fd < 0) {
    temporary_.clear();
    Refuse(Reason(error));
  }
#ifdef _WIN32
  file_ = _fdopen(fd, "wb");
#else
  KeepMode(fd);
  file_ = fdopen(fd, "wb");
#endif
  if (file_ == nullptr) {
    error = errno;
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
    RemoveTemporary();
    Refuse(Reason(error));
  }
}

OutputFile::~OutputFile() {
  if (!committed_) {
    if (file_ != nullptr) std::fclose(file_);
    if (!temporary_.empty()) RemoveTemporary();
  }
#ifndef _WIN32
  if (ownsFolder_) close(folder_);
#endif
}

void OutputFile::RemoveTemporary() {
  std::lock_guard<std::mutex> hold(Live().lock);
#ifdef _WIN32
  std::remove(temporary_.c_str());
  Live().Drop(-1, temporary_);
#else
  unlinkat(folder_, temporary_.c_str(), 0);
  Live().Drop(folder_, temporary_);
#endif
  temporary_.clear();
}

void OutputFile::Commit() {
  if (unnamed_) {
    // Everything written out before the name is given; the file goes with its descriptor if not.
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) Refuse(Reason(errno));
    LinkUnnamed();
    errno = 0;
    const int closed = std::fclose(file_);
    file_ = nullptr;
    committed_ = true;
    if (closed != 0) {
      const int error = errno;
#ifndef _WIN32
      if (!replaces_) unlinkat(folder_, name_.c_str(), 0);  // ours: nothing stood there before the link
#endif
      Refuse(Reason(error));
    }
    return;
  }
  errno = 0;
  int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) Refuse(Reason(errno));
  if (temporary_.empty()) {
    committed_ = true;  // written straight to a device, a pipe or a descriptor
    return;
  }
  std::lock_guard<std::mutex> hold(Live().lock);
#ifdef _WIN32
  if (!MoveFileExA(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING))
    Refuse("cannot rename the temporary file over it");
  Live().Drop(-1, temporary_);
#else
  if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) Refuse(Reason(errno));
  Live().Drop(folder_, temporary_);
#endif
  temporary_.clear();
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
