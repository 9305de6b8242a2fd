// SPDX-License-Identifier: MIT
// The printed slips as one more output of a run: private, all or nothing
// with the results and the slips, and never in the place of another file.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "testing/cli_test_util.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;
using Op = FaultEnv::Op;

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

bool IsPdf(const std::string& bytes) {
  return bytes.starts_with("%PDF-") && bytes.find("%%EOF") != std::string::npos;
}

TEST(PrintOutputTest, MakesANewPdfPrivateAndKeepsTheModeOfAnEarlierOne) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCarla\n");
  const mode_t old_mask = ::umask(0);
  const CliRun fresh = RunCli({"--print", dir / "new.pdf", dir / "party.txt"});
  WriteFileBytes(dir / "old.pdf", "last year's");
  ASSERT_EQ(::chmod((dir / "old.pdf").c_str(), 0640), 0);
  const CliRun again = RunCli({"--print", dir / "old.pdf", dir / "party.txt"});
  ::umask(old_mask);
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_EQ(fresh.out,
            WithPaths("Wrote the pairs to \"RESULTS\"\nWrote 3 printed slips "
                      "to \"PDF\"\n",
                      {{"RESULTS", dir / "frostled-party.txt"},
                       {"PDF", dir / "new.pdf"}}));
  EXPECT_EQ(ModeOf(dir / "new.pdf"), 0600u);
  EXPECT_TRUE(IsPdf(ReadFileBytes(dir / "new.pdf")));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ModeOf(dir / "old.pdf"), 0640u);
  EXPECT_TRUE(IsPdf(ReadFileBytes(dir / "old.pdf")));
}

struct ClashCase {
  const char* what;
  // Sets the scene in dir, beside dir/party.txt.
  void (*scene)(const TempDir& dir);
  Args args;  // DIR stands for dir
  // After "frostle-draw: "; DIR stands for dir.
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const ClashCase& c) {
  return out << c.what;
}

class PrintClashTest : public ::testing::TestWithParam<ClashCase> {};

// A PDF that would take the place of another file, or that may not
// replace what is at its path, is refused before anything is written.
TEST_P(PrintClashTest, RefusesBeforeWritingAnything) {
  const ClashCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCarla\n");
  WriteFileBytes(dir / "last.txt", "Sender\tReceiver\nAnna\tBert\n");
  c.scene(dir);
  const std::map<std::string, std::string> before = Tree(dir.path());
  Args args = {"-s1"};
  for (const std::string& arg : c.args) args.push_back(InDir(arg, dir));
  args.push_back(dir / "party.txt");
  FaultEnv env;
  CliRun run;
  {
    ScopedEnv scoped(env);
    run = RunCli(args);
  }
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.err, "frostle-draw: " + InDir(c.message, dir) + "\n");
  EXPECT_EQ(Changes(env), 0u) << "something was written first";
  EXPECT_EQ(Tree(dir.path()), before);
}

void Nothing(const TempDir&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintClashTest,
    ::testing::Values(
        ClashCase{"the_names_file",
                  Nothing,
                  {"--print", "DIR/party.txt"},
                  "\"DIR/party.txt\": It is the names file"},
        ClashCase{"the_new_results_file",
                  Nothing,
                  {"--print", "DIR/frostled-party.txt"},
                  "\"DIR/frostled-party.txt\": It is the results file"},
        ClashCase{"the_results_file_by_another_name",
                  [](const TempDir& d) {
                    WriteFileBytes(d / "results.txt", "");
                    ASSERT_EQ(::link((d / "results.txt").c_str(),
                                     (d / "same.txt").c_str()),
                              0);
                  },
                  {"-o", "DIR/results.txt", "--print", "DIR/same.txt"},
                  "\"DIR/same.txt\": It is the results file"},
        ClashCase{"an_avoid_file",
                  Nothing,
                  {"--avoid", "DIR/last.txt", "--print", "DIR/last.txt"},
                  "\"DIR/last.txt\": It is an --avoid file"},
        ClashCase{"in_the_slips_folder",
                  [](const TempDir& d) {
                    ASSERT_EQ(::mkdir((d / "slips").c_str(), 0700), 0);
                  },
                  {"--slips", "DIR/slips", "--print", "DIR/slips/all.pdf"},
                  "\"DIR/slips/all.pdf\": In the slips folder; write the "
                  "PDF elsewhere"},
        ClashCase{"a_folder",
                  [](const TempDir& d) {
                    ASSERT_EQ(::mkdir((d / "slips.pdf").c_str(), 0700), 0);
                  },
                  {"--print", "DIR/slips.pdf"},
                  "\"DIR/slips.pdf\": Is a directory"},
        ClashCase{"a_link",
                  [](const TempDir& d) {
                    ASSERT_EQ(::symlink("last.txt", (d / "slips.pdf").c_str()),
                              0);
                  },
                  {"--print", "DIR/slips.pdf"},
                  "\"DIR/slips.pdf\": A symbolic link, which is not "
                  "followed"},
        ClashCase{"an_earlier_pdf_under_no_clobber",
                  [](const TempDir& d) {
                    WriteFileBytes(d / "slips.pdf", "last year's");
                  },
                  {"--no-clobber", "--print", "DIR/slips.pdf"},
                  "\"DIR/slips.pdf\": Exists already; not replaced "
                  "(--no-clobber)"}),
    [](const auto& info) { return std::string(info.param.what); });

struct FaultCase {
  const char* what;
  FaultEnv::Fault fault;
  int status;
  std::string message;  // after "frostle-draw: "; DIR stands for dir
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
  return out << c.what;
}

class PrintFaultTest : public ::testing::TestWithParam<FaultCase> {};

// A PDF that cannot be written or put in place leaves every file as it
// was: the earlier results and PDF byte for byte, no slips folder, and no
// temporary file.
TEST_P(PrintFaultTest, LeavesEveryFileAsItWas) {
  const FaultCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCarla\n");
  WriteFileBytes(dir / "frostled-party.txt", "Sender\tReceiver\nA\tB\n");
  WriteFileBytes(dir / "slips.pdf", "last year's");
  const std::map<std::string, std::string> before = Tree(dir.path());
  FaultEnv env;
  env.Inject(c.fault);
  CliRun run;
  {
    ScopedEnv scoped(env);
    run = RunCli({"-s1", "--slips", dir / "slips", "--print", dir / "slips.pdf",
                  dir / "party.txt"});
  }
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, "frostle-draw: " + InDir(c.message, dir) + "\n");
  EXPECT_EQ(Tree(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintFaultTest,
    ::testing::Values(
        // The results and the three slips take a write each; the PDF's
        // second write fails.
        FaultCase{"a_write", FaultEnv::Fail(Op::kWrite, "", EIO, 6), 1,
                  "Cannot write \"DIR/slips.pdf\": Input/output error"},
        FaultCase{"the_rename",
                  FaultEnv::Fail(Op::kRenameat2, "slips.pdf", EIO), 6,
                  "\"DIR/slips.pdf\": Input/output error"},
        // The PDF is in place by then, and is taken back.
        FaultCase{"the_results_rename",
                  FaultEnv::Fail(Op::kRenameat2, "frostled-party.txt", EIO), 6,
                  "\"DIR/frostled-party.txt\": Input/output error"}),
    [](const auto& info) { return std::string(info.param.what); });

// A tmpfs of 128 KiB mounted over a temporary folder while this lives.
struct SmallDisk {
  SmallDisk() {
    mounted =
        ::mount("tmpfs", folder.path().c_str(), "tmpfs", 0, "size=128k") == 0;
  }
  ~SmallDisk() {
    if (mounted) ::umount(folder.path().c_str());
  }
  TempDir folder;
  bool mounted;
};

// A disk that is full before the PDF is whole: every file stays as it was.
TEST(PrintFullDiskTest, LeavesEveryFileAsItWas) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  SmallDisk small;
  ASSERT_TRUE(small.mounted) << std::strerror(errno);
  const TempDir& disk = small.folder;
  WriteFileBytes(disk / "party.txt", "Anna\nBert\n");
  WriteFileBytes(disk / "frostled-party.txt", "Sender\tReceiver\nA\tB\n");
  WriteFileBytes(disk / "slips.pdf", "last year's");
  // Room for the results and a slip of text, not for a PDF of tens of KiB.
  struct statvfs info;
  ASSERT_EQ(::statvfs(disk.path().c_str(), &info), 0);
  ASSERT_GT(info.f_bavail, 4u);
  WriteFileBytes(disk / "filler",
                 std::string((info.f_bavail - 4) * info.f_frsize, 'x'));
  const std::map<std::string, std::string> before = Tree(disk.path());
  const CliRun run = RunCli({"--print", disk / "slips.pdf", "--slips",
                             disk / "slips", disk / "party.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "frostle-draw: Cannot write \"" + (disk / "slips.pdf") +
                         "\": No space left on device\n");
  EXPECT_EQ(Tree(disk.path()), before);
}

}  // namespace
}  // namespace frostle
