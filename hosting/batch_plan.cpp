// batch_plan.cpp -- a batch's outputs named up front from the FILEs' names (and folders), lexically,
// and the few looks at the file system that refuse what must not be written.
#include "hosting/batch_plan.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "hosting/file_name.h"
#include "layout/failure.h"

namespace sprinthosting {

namespace fs = std::filesystem;

namespace {

// The system's error number for a file system error, or -1 when it has none.
int ErrorNumber(const std::error_code& ec) {
  const std::error_condition condition = ec.default_error_condition();
  return condition.category() == std::generic_category() ? condition.value() : -1;
}

// path made absolute against current, lexically, with no separator at its end ("\a" on Windows
// lies on the current drive).
fs::path AbsoluteAgainst(const fs::path& path, const fs::path& current) {
  fs::path absolute = !path.has_root_path() ? current / path : path.has_root_name() ? path : current.root_name() / path;
  absolute = absolute.lexically_normal();
  return absolute.has_filename() ? absolute : absolute.parent_path();
}

// With keepFolders, the FILE's folder as it stands under foldersFrom ("a" for a/report.spr and for
// /home/me/a/report.spr from /home/me), lexically; none when the FILE is not under it, for then it
// has no place under DIR.
std::optional<fs::path> FolderUnder(const std::string& input, const std::string& foldersFrom) {
  fs::path folder = fs::path(input).parent_path();
  if (foldersFrom.empty() && !folder.has_root_path()) {
    folder = folder.lexically_normal();  // already as it stands under the current directory
  } else {
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    if (ec) return std::nullopt;
    const fs::path from = foldersFrom.empty() ? current : fs::path(foldersFrom);
    folder = AbsoluteAgainst(folder, current).lexically_relative(AbsoluteAgainst(from, current));
    if (folder.empty()) return std::nullopt;  // another drive
  }
  if (folder.empty() || folder == ".") return fs::path();
  if (*folder.begin() == "..") return std::nullopt;
  return folder;
}

}  // namespace

std::vector<BatchJob> PlanBatch(const std::vector<std::string>& inputs, const BatchLayout& layout) {
  std::vector<BatchJob> jobs;
  jobs.reserve(inputs.size());
  std::map<std::string, size_t> taken;  // output -> the job that gives it
  for (const std::string& input : inputs) {
    fs::path place(layout.outputDir);
    std::optional<fs::path> folder = layout.keepFolders ? FolderUnder(input, layout.foldersFrom) : fs::path();
    if (!folder) {
      const std::string from = layout.foldersFrom.empty() ? "the current directory" : QuotedName(layout.foldersFrom);
      jobs.push_back({input,
                      {},
                      {},
                      {},
                      "cannot convert " + QuotedName(input) + ": it is not under " + from + ", so " +
                          layout.foldersOption + " has no folder for it in " + QuotedName(layout.outputDir)});
      continue;
    }
    if (!folder->empty()) place /= *folder;
    const std::string name = fs::path(input).stem().string() + layout.extension;
    BatchJob job{input, (place / name).string(), folder->string(), name, {}};
    auto [at, fresh] = taken.emplace(job.output, jobs.size());
    if (!fresh)
      job.refusal = "cannot convert " + QuotedName(input) + ": its output " + QuotedName(job.output) + " is that of " +
                    QuotedName(jobs[at->second].input);
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::string RefusalOfItself(const BatchJob& job) {
  std::error_code ec;
  if (!fs::exists(fs::status(job.output, ec)) || !fs::equivalent(job.input, job.output, ec)) return "";
  return "cannot convert " + QuotedName(job.input) + ": its output " + QuotedName(job.output) + " is the file itself";
}

void MakeOutputDirectory(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir))
    throw sprintlayout::FileFailure("cannot make the output directory " + QuotedName(dir) + ": " +
                                        (ec ? ec.message() : "a file of that name is in the way"),
                                    ec ? ErrorNumber(ec) : EEXIST);
}

}  // namespace sprinthosting
