// file_map.cpp -- mapping a document file, and the copy out of the map that survives the file shrinking.
#include "hosting/file_map.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#ifndef _WIN32
#include <csetjmp>
#include <csignal>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sprinthosting {

namespace {

#ifndef _WIN32
constexpr uint64_t kLargestStream = UINT32_MAX;  // stream offsets are 32-bit
// The map's pages are let go in steps of kReleaseStep, all but the kKeptBehind before the latest
// copy, where a chunk start reading its format line again most often goes back to.
constexpr uint64_t kReleaseStep = 1u << 20;
constexpr uint64_t kKeptBehind = 256u << 10;

// A copy out of a map that faults (the file shrank under it) leaves through this thread's jump
// back into CopyOut; a fault anywhere else goes to whoever had the signal before us.
thread_local sigjmp_buf* copyFault = nullptr;
struct sigaction previousBusAction;
std::once_flag busHandlerInstalled;

void OnBusError(int signal, siginfo_t* info, void* context) {
  if (sigjmp_buf* back = copyFault) {
    copyFault = nullptr;
    siglongjmp(*back, 1);
  }
  if ((previousBusAction.sa_flags & SA_SIGINFO) != 0 && previousBusAction.sa_sigaction != nullptr) {
    previousBusAction.sa_sigaction(signal, info, context);
    return;
  }
  if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN &&
      previousBusAction.sa_handler != nullptr) {
    previousBusAction.sa_handler(signal);
    return;
  }
  // The default: put it back, and the faulting access, run again, ends the process as it would have.
  sigaction(SIGBUS, &previousBusAction, nullptr);
}

void InstallBusHandler() {
  std::call_once(busHandlerInstalled, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;  // not blocked while handled: the jump leaves it unblocked
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousBusAction);
  });
}
#endif

}  // namespace

FileMap::FileMap(std::FILE* file) {
#ifdef _WIN32
  (void)file;
#else
  struct stat st;
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<uint64_t>(st.st_size) > kLargestStream)
    return;
  const auto size = static_cast<uint64_t>(st.st_size);
  if (size <= kReadWholeLimit) {
    // pread: the file's own position, and what stdio holds of it, stay as they are.
    whole_ = new uint8_t[size];
    uint64_t got = 0;
    while (got < size) {
      const ssize_t n = pread(fileno(file), whole_ + got, size - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<uint64_t>(n);
    }
    if (got != size) {
      delete[] whole_;  // shrunk or unreadable: the stream reads the file itself, and meets it there
      whole_ = nullptr;
      return;
    }
    bytes_ = whole_;
    size_ = size;
    return;
  }
  void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fileno(file), 0);
  if (map == MAP_FAILED) return;
  madvise(map, size, MADV_SEQUENTIAL);
  InstallBusHandler();
  bytes_ = static_cast<const uint8_t*>(map);
  size_ = size;
#endif
}

FileMap::~FileMap() {
#ifndef _WIN32
  if (bytes_ != nullptr && whole_ == nullptr) munmap(const_cast<uint8_t*>(bytes_), size_);
  delete[] whole_;
#endif
}

bool FileMap::CopyOut(void* to, uint64_t offset, size_t count) {
#ifdef _WIN32
  (void)to, (void)offset, (void)count;
  return false;
#else
  if (whole_ != nullptr) {
    std::memcpy(to, bytes_ + offset, count);
    return true;
  }
  sigjmp_buf back;
  if (sigsetjmp(back, 0) != 0) return false;
  copyFault = &back;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the way back is set before the first touch
  std::memcpy(to, bytes_ + offset, count);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copyFault = nullptr;
  if (offset < released_) {
    backFrom_ = std::min(backFrom_, offset);  // a page let go has come back (a format line read again)
  } else if (offset > released_ + kReleaseStep + kKeptBehind) {
    static const auto page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t from = std::min(backFrom_, released_) / page * page;
    const uint64_t upTo = (offset - kKeptBehind) / page * page;
    madvise(const_cast<uint8_t*>(bytes_) + from, upTo - from, MADV_DONTNEED);
    released_ = upTo;
    backFrom_ = UINT64_MAX;
  }
  return true;
#endif
}

}  // namespace sprinthosting
