// output_file_test.cpp -- an output is written unnamed and linked in at the end: no name stands in
// its directory while it is written, none is left when it is not committed, a file that stands or
// comes to stand at the name is replaced whole (its setuid and setgid bits cleared); a name of one
// of the process's descriptors is written through it; and a folder under DIR swapped for a link at
// any step is refused or never written through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosting/output_file.h"
#include "layout/failure.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

#if defined(O_TMPFILE) && !defined(_WIN32)

class UnnamedOutput : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("output_file_test_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const int probe = open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system makes no unnamed files (O_TMPFILE)";
    close(probe);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Content(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::string Out() const { return (dir_ / "out.txt").string(); }

  fs::path dir_;
  const sprinthosting::OutputSource source_{{}, "the document"};
};

TEST_F(UnnamedOutput, NoNameStandsUntilTheOutputIsWhole) {
  const mode_t mask = umask(022);
  umask(mask);
  {
    sprinthosting::OutputFile file(Out(), sprinthosting::OutputName::kDerived, source_);
    std::fputs("whole", file.file());
    std::fflush(file.file());
    EXPECT_TRUE(Names().empty());  // written unnamed: nothing in the directory yet
    file.Commit();
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(Content("out.txt"), "whole");
  struct stat info;
  ASSERT_EQ(stat(Out().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);  // a new file's mode, as the umask gives it
}

TEST_F(UnnamedOutput, AnOutputNotCommittedLeavesNothing) {
  {
    sprinthosting::OutputFile file(Out(), sprinthosting::OutputName::kGiven, source_);
    std::fputs("half", file.file());
  }
  EXPECT_TRUE(Names().empty());
}

TEST_F(UnnamedOutput, AFileThatCameMeanwhileIsReplacedWhole) {
  sprinthosting::OutputFile file(Out(), sprinthosting::OutputName::kDerived, source_);
  std::fputs("ours", file.file());
  std::ofstream(Out()) << "someone else's, made while we wrote";
  file.Commit();
  EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});  // and no temporary beside it
  EXPECT_EQ(Content("out.txt"), "ours");
}

TEST_F(UnnamedOutput, AFileReplacedStandsWholeUntilCommitAndLosesSetuidAndSetgid) {
  struct Case {
    mode_t before, after;
  };
  for (const Case& c : {Case{0644, 0644}, Case{04755, 0755}, Case{02750, 0750}, Case{06711, 0711}}) {
    std::ofstream(Out()) << "earlier";
    ASSERT_EQ(chmod(Out().c_str(), c.before), 0);
    {
      sprinthosting::OutputFile file(Out(), sprinthosting::OutputName::kGiven, source_);
      std::fputs("ours", file.file());
      std::fflush(file.file());
      EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});  // unnamed: no temporary beside it
      EXPECT_EQ(Content("out.txt"), "earlier");
      file.Commit();
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(Content("out.txt"), "ours");
    struct stat info;
    ASSERT_EQ(stat(Out().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.after) << std::oct << c.before;
  }
}

// A name of the process's own descriptor, however it is reached, writes through that descriptor:
// appended to where it was opened to append, the file behind it never replaced.
TEST_F(UnnamedOutput, ADescriptorNamedIsWrittenThroughWhereItStands) {
  const std::string log = (dir_ / "log").string();
  std::ofstream(log) << "PREV\n";
  const int appending = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(appending, 0);
  struct stat before;
  ASSERT_EQ(stat(log.c_str(), &before), 0);
  const std::string fd = std::to_string(appending);
  fs::create_symlink("/proc/self/fd/" + fd, dir_ / "to-descriptor");
  fs::create_symlink(dir_ / "to-descriptor", dir_ / "to-link");
  std::string expected = "PREV\n";
  for (const std::string& name :
       {"/proc/self/fd/" + fd, "/dev/fd/" + fd, "/proc/" + std::to_string(getpid()) + "/fd/" + fd,
        (dir_ / "to-descriptor").string(), (dir_ / "to-link").string()}) {
    sprinthosting::OutputFile file(name, sprinthosting::OutputName::kGiven, source_);
    std::fputs(name.c_str(), file.file());
    file.Commit();
    expected += name;
  }
  close(appending);
  EXPECT_EQ(Content("log"), expected);
  struct stat after;
  ASSERT_EQ(stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, written to, never replaced
  // A descriptor open for reading only, or not open, is no output; the file behind it is untouched.
  const int reading = open(log.c_str(), O_RDONLY | O_CLOEXEC);
  for (const std::string& name : {"/proc/self/fd/" + std::to_string(reading), std::string("/dev/fd/987")})
    EXPECT_THROW(sprinthosting::OutputFile(name, sprinthosting::OutputName::kGiven, source_), sprintlayout::Failure)
        << name;
  close(reading);
  EXPECT_EQ(Content("log"), expected);
}

// A folder under DIR swapped for a link to a folder outside it: at each step of making an output,
// the output is refused or made in the folder that was under DIR, never through the link.
TEST_F(UnnamedOutput, AFolderSwappedForALinkIsNeverWrittenThrough) {
  enum class Swap { kBeforeTheFolderIsOpened, kBeforeTheOutputIsMade, kBeforeTheCommit };
  for (Swap swap : {Swap::kBeforeTheFolderIsOpened, Swap::kBeforeTheOutputIsMade, Swap::kBeforeTheCommit}) {
    const fs::path out = dir_ / "out", elsewhere = dir_ / "elsewhere";
    fs::remove_all(out);
    fs::remove_all(elsewhere);
    fs::create_directories(out / "a");
    fs::create_directories(elsewhere);
    const auto swapIn = [&] {
      fs::rename(out / "a", out / "a.real");
      fs::create_directory_symlink(elsewhere, out / "a");
    };
    const sprinthosting::OutputFolder dir(out.string());
    bool refused = false;
    try {
      if (swap == Swap::kBeforeTheFolderIsOpened) swapIn();
      const sprinthosting::OutputFolder folder = dir.Under("a");
      if (swap == Swap::kBeforeTheOutputIsMade) swapIn();
      sprinthosting::OutputFile file(folder, "r.txt", (out / "a" / "r.txt").string(), source_);
      std::fputs("ours", file.file());
      if (swap == Swap::kBeforeTheCommit) swapIn();
      file.Commit();
    } catch (const sprintlayout::Failure& e) {
      refused = true;
      EXPECT_NE(std::string(e.what()).find("it is a link"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(elsewhere)) << static_cast<int>(swap);
    EXPECT_EQ(refused, swap == Swap::kBeforeTheFolderIsOpened);
    EXPECT_EQ(fs::exists(out / "a.real" / "r.txt"), !refused) << static_cast<int>(swap);
  }
}

// The temporary's name is of one length, whatever the output's: a name that can be made new can be
// replaced, up to the longest the system takes.
TEST_F(UnnamedOutput, TheLongestNameWorksNewAndExisting) {
  const std::string longest = (dir_ / std::string(255, 'n')).string();
  for (const char* content : {"new", "existing"}) {
    sprinthosting::OutputFile file(longest, sprinthosting::OutputName::kGiven, source_);
    std::fputs(content, file.file());
    file.Commit();
    EXPECT_EQ(Content(std::string(255, 'n')), content);
  }
  EXPECT_EQ(Names().size(), 1u);
}

#endif

}  // namespace
