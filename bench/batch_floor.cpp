// batch_floor.cpp -- the floor of sprintcat -O DIR -j N: every FILE copied into DIR as NAME.txt
// with the file operations sprintcat makes for an output and nothing else: first every output's
// name looked at, the threads sharing the looks; then, FILE by FILE from a shared counter, the
// name looked at again, the FILE read whole into an unnamed temporary in DIR, linked in under the
// name (a named temporary renamed there where the system makes no unnamed one). Its -j 1 over
// -j N is what the machine and its file system allow a batch of those files.
//
//   batch_floor DIR JOBS FILE...      (DIR made when missing; a name already in it is a failure)
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kReadSize = 64 * 1024;

// NAME.txt in dir, NAME being the file's name without its directory and its last extension.
std::string OutputName(const std::string& dir, const std::string& input) {
  size_t slash = input.find_last_of('/');
  std::string base = slash == std::string::npos ? input : input.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot != 0) base.resize(dot);
  return dir + "/" + base + ".txt";
}

bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t put = write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put, size -= static_cast<size_t>(put);
  }
  return true;
}

// As sprintcat links an unnamed output: by its descriptor, else by its name under /proc/self/fd.
bool Link(int fd, const std::string& to) {
#ifdef O_TMPFILE
  if (linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
#else
  (void)fd, (void)to;
  return false;
#endif
}

bool CopyOne(const std::string& input, const std::string& output, const std::string& dir, std::vector<char>& buffer) {
  struct stat info;
  if (lstat(output.c_str(), &info) == 0) return false;  // the DIR was not empty
  int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = -1;
#ifdef O_TMPFILE
  out = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
  const bool unnamed = out >= 0;
  std::string temporary;
  if (!unnamed) {
    temporary = dir + "/." + output.substr(dir.size() + 1) + ".floor-XXXXXX";
    out = mkstemp(temporary.data());
  }
  bool ok = out >= 0;
  for (ssize_t got; ok && (got = read(in, buffer.data(), buffer.size())) != 0;)
    ok = got > 0 && WriteAll(out, buffer.data(), static_cast<size_t>(got));
  close(in);
  if (ok) ok = unnamed ? Link(out, output) : rename(temporary.c_str(), output.c_str()) == 0;
  if (out >= 0) close(out);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: batch_floor DIR JOBS FILE...\n");
    return 2;
  }
  const std::string dir = argv[1];
  mkdir(dir.c_str(), 0777);
  const unsigned jobs = static_cast<unsigned>(std::max(1, atoi(argv[2])));
  const std::vector<std::string> inputs(argv + 3, argv + argc);
  std::vector<std::string> outputs;
  for (const std::string& input : inputs) outputs.push_back(OutputName(dir, input));

  std::atomic<size_t> nextLook{0}, next{0}, failed{0};
  std::mutex meeting;
  std::condition_variable allLooked;
  unsigned looked = 0;
  auto work = [&] {
    for (size_t i; (i = nextLook.fetch_add(1, std::memory_order_relaxed)) < outputs.size();) {
      struct stat info;
      (void)lstat(outputs[i].c_str(), &info);
    }
    {
      std::unique_lock<std::mutex> lock(meeting);
      if (++looked == jobs) allLooked.notify_all();
      allLooked.wait(lock, [&] { return looked == jobs; });
    }
    std::vector<char> buffer(kReadSize);
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < inputs.size();)
      if (!CopyOne(inputs[i], outputs[i], dir, buffer)) failed.fetch_add(1);
  };
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < jobs; ++t) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  if (failed != 0) {
    fprintf(stderr, "batch_floor: %zu files not copied\n", failed.load());
    return 1;
  }
  return 0;
}
