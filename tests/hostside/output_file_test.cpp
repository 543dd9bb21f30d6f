// output_file_test.cpp -- an output with no file at its name yet is written unnamed and linked in
// at the end: no name stands in its directory while it is written, none is left when it is not
// committed, and a file that comes to stand at the name meanwhile is replaced whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosting/output_file.h"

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

#endif

}  // namespace
