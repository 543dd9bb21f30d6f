// batch.cpp -- the batch: output names decided up front by the shared plan (hosting/batch_plan), then
// worker threads that look at every output's name and FILE and then convert, taking the FILEs largest
// first from a shared counter, and one reporter for standard error.
#include "host/batch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "host/convert_document.h"
#include "host/failure.h"
#include "hosting/batch_plan.h"
#include "hosting/convert.h"
#include "hosting/file_name.h"
#include "hosting/identify.h"
#include "hosting/output_file.h"
#include "render/shared/code_page.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace sprintcat {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) { return sprinthosting::QuotedName(text); }

// How a FILE ended, for the summary.
enum class Outcome { kConverted, kRefused, kFailed };

// Standard error, shared by the workers: failure lines whole, and the progress line, which is
// rubbed out before any other line and drawn again after it.
class Reporter {
 public:
  Reporter(size_t total, bool progress) : total_(total), progress_(progress) {}

  // message: why the FILE was refused or failed (empty when it converted).
  void Done(Outcome outcome, const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    if (outcome != Outcome::kConverted) {
      ++(outcome == Outcome::kRefused ? refused_ : failed_);
      Erase();
      std::fprintf(stderr, "sprintcat: %s\n", message.c_str());
    }
    if (!progress_) return;
    auto now = std::chrono::steady_clock::now();
    if (outcome == Outcome::kConverted && done_ < total_ && now - drawnAt_ < std::chrono::milliseconds(100)) return;
    drawnAt_ = now;
    std::string line = "sprintcat: " + std::to_string(done_) + " of " + std::to_string(total_) + " done, " +
                       std::to_string(refused_) + " refused, " + std::to_string(failed_) + " failed";
    Draw(line);
  }

  // Rubs out the progress line and writes the summary.
  void Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    Erase();
    std::fprintf(stderr, "%zu converted, %zu refused, %zu failed\n", done_ - refused_ - failed_, refused_, failed_);
    std::fflush(stderr);
  }

  bool allConverted() const { return refused_ == 0 && failed_ == 0; }

 private:
  // Spaces, not an erase-line escape: the Windows console of old knows none.
  void Erase() {
    if (shown_ == 0) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(shown_), "");
    shown_ = 0;
  }
  void Draw(const std::string& line) {
    Erase();
    std::fprintf(stderr, "%s", line.c_str());
    std::fflush(stderr);
    shown_ = line.size();
  }

  std::mutex mutex_;
  const size_t total_;
  const bool progress_;
  size_t done_ = 0;
  size_t refused_ = 0;
  size_t failed_ = 0;
  size_t shown_ = 0;  // characters of the progress line on the screen
  std::chrono::steady_clock::time_point drawnAt_{};
};

// A regular file's bytes; 0 for anything else, or what cannot be looked at (it fails in its turn).
uintmax_t SizeOf(const std::string& path) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

// The order the threads take the jobs in: the largest FILEs first where there are threads to
// share them, so that no large one is left to finish alone after the others; else as given
// (one thread then reports every FILE in its place). sizes: each job's FILE's bytes.
std::vector<size_t> TakingOrder(const std::vector<uintmax_t>& sizes, size_t threads) {
  std::vector<size_t> order(sizes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (threads > 1)
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a] > sizes[b]; });
  return order;
}

// Holds each thread until every thread has come, the last one doing what must be done before
// any goes on: a barrier that also holds where std::barrier is missing.
class Meeting {
 public:
  explicit Meeting(size_t expected) : expected_(expected) {}
  // The expected threads that will never come (they could not be started).
  void Excuse(size_t absent) { Arrive(absent, nullptr); }
  void ArriveAndWait(const std::function<void()>& last) { Arrive(1, &last); }

 private:
  // last: null for threads excused, which never wait.
  void Arrive(size_t count, const std::function<void()>* last) {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_ += count;
    if (arrived_ >= expected_) {
      if (last != nullptr) (*last)();  // the last to come is always a thread, after every Excuse
      all_.notify_all();
      return;
    }
    if (last != nullptr) all_.wait(lock, [&] { return arrived_ >= expected_; });
  }

  std::mutex mutex_;
  std::condition_variable all_;
  const size_t expected_;
  size_t arrived_ = 0;
};

// One document into its output, whole or not at all; throws Failure naming what failed. Only a
// regular file is read, and only a regular file is written, in its folder under DIR (reached from
// dir's descriptor, no link followed) and renamed there.
void ConvertOne(const sprinthosting::BatchJob& job, const sprinthosting::OutputFolder& dir, const Options& options,
                const sprinthosting::FilterEntries& vw) {
  // The output side's failures name the output; say which FILE it was for.
  const std::string forInput = " (converting " + Quoted(job.input) + ")";
  std::optional<sprinthosting::OutputFolder> folder;
  if (!job.folder.empty()) {
    try {
      folder.emplace(dir.Under(job.folder));
    } catch (const sprintlayout::Failure& e) {
      throw sprintlayout::Failure(e.what() + forInput);
    }
  }
  std::unique_ptr<sprinthosting::OutputFile> file;
  auto makeTarget = [&](const sprinthosting::OutputSource& source) {
    try {
      file = std::make_unique<sprinthosting::OutputFile>(folder ? *folder : dir, job.name, job.output, source);
    } catch (const sprintlayout::Failure& e) {
      throw sprintlayout::Failure(e.what() + forInput);
    }
    return file->file();
  };
  sprinthosting::ConvertOptions convert = options.convert;
  convert.terminalAttributes = options.color == Color::kAlways;
  ConvertDocument(vw, job.input, sprinthosting::DocumentKind::kRegularFile, options.force, convert, makeTarget,
                  Quoted(job.output), forInput);
  try {
    file->Commit();
  } catch (const sprintlayout::Failure& e) {
    throw sprintlayout::Failure(e.what() + forInput);
  }
}

}  // namespace

bool IsTerminal(std::FILE* file) {
#ifdef _WIN32
  return _isatty(_fileno(file)) != 0;
#else
  return isatty(fileno(file)) != 0;
#endif
}

int RunBatch(const Options& options, const sprinthosting::FilterLibrary& filter) {
  sprinthosting::MakeOutputDirectory(options.outputDir);
  const sprinthosting::OutputFolder dir(options.outputDir);  // opened once: every output is made from it
  sprinthosting::BatchLayout layout;
  layout.outputDir = options.outputDir;
  layout.extension = sprintrender::FormExtension(options.convert.form);
  layout.keepFolders = options.keepFolders;
  std::vector<sprinthosting::BatchJob> jobs = sprinthosting::PlanBatch(options.documentPaths, layout);
  std::vector<uintmax_t> sizes(jobs.size());  // with threads to share them, each FILE's bytes (0: none)
  unsigned threads = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::clamp<size_t>(jobs.size(), 1, threads));

  Reporter reporter(jobs.size(), IsTerminal(stderr));
  // Every output's name is looked at before any output is linked in: into a directory that does
  // not yet hold them, each look is quick and shared with the others, and the system then knows
  // each name is free, so that the link, which holds the directory to itself, need not search it.
  // Looked at while others are being linked in, each name would wait for the directory. With
  // threads to share the jobs, each FILE's size is looked at too, for the order they are taken in.
  std::atomic<size_t> nextLook{0}, nextTaken{0};
  Meeting looked(threads);
  std::vector<std::thread> workers;
  std::vector<size_t> order;
  const std::function<void()> decideOrder = [&] { order = TakingOrder(sizes, 1 + workers.size()); };
  auto work = [&] {
    for (size_t i; (i = nextLook.fetch_add(1, std::memory_order_relaxed)) < jobs.size();) {
      if (!jobs[i].refusal.empty()) continue;
      jobs[i].refusal = sprinthosting::RefusalOfItself(jobs[i]);
      if (threads > 1) sizes[i] = SizeOf(jobs[i].input);
    }
    looked.ArriveAndWait(decideOrder);
    for (size_t taken; (taken = nextTaken.fetch_add(1, std::memory_order_relaxed)) < jobs.size();) {
      const size_t i = order[taken];
      std::string message = jobs[i].refusal;
      Outcome outcome = message.empty() ? Outcome::kConverted : Outcome::kRefused;
      if (message.empty()) {
        try {
          ConvertOne(jobs[i], dir, options, filter.entries());
        } catch (const NotSprintDocument& e) {
          outcome = Outcome::kRefused, message = e.what();
        } catch (const sprintrender::UnknownEncoding& e) {
          outcome = Outcome::kFailed, message = e.what();
        } catch (const std::bad_alloc&) {
          outcome = Outcome::kFailed, message = "out of memory converting " + Quoted(jobs[i].input);
        } catch (const std::exception& e) {
          outcome = Outcome::kFailed, message = e.what();
        }
      }
      reporter.Done(outcome, message);
    }
  };

  try {
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for still convert every FILE.
  }
  looked.Excuse(threads - 1 - workers.size());  // before the last arrival reads workers.size()
  work();
  for (std::thread& worker : workers) worker.join();
  reporter.Finish();
  return reporter.allConverted() ? 0 : kExitFailure;
}

}  // namespace sprintcat
