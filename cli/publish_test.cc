// SPDX-License-Identifier: MIT
#include "draw/publish.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_test_util.h"
#include "party/slips.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;
using Op = FaultEnv::Op;

const std::string kFive = "A\nB\nC\nD\nE\n";

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(PublishTest, ANewResultsFileIsPrivateWhateverTheUmask) {
  for (mode_t mask : {0, 022, 0277}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    WriteFileBytes(dir / "party.txt", kFive);
    const mode_t old_mask = ::umask(mask);
    const CliRun run = RunCli({"-s1", dir / "party.txt"});
    ::umask(old_mask);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(StatOf(dir / "frostled-party.txt").st_mode & 07777, 0600u);
    EXPECT_EQ(Tree(dir.path()).size(), 2u) << "a temporary file is left";
  }
}

TEST(PublishTest, AnEarlierResultsFileKeepsItsModeAndOwner) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFive);
  const std::string results = dir / "frostled-party.txt";
  WriteFileBytes(results, "last year's results, much longer than this year's");
  ASSERT_EQ(::chmod(results.c_str(), 0644), 0);
  // Only root may give a file away; anyone else keeps their own.
  const bool root = ::geteuid() == 0;
  const uid_t owner = root ? 65534 : ::geteuid();
  const gid_t group = root ? 65534 : ::getegid();
  ASSERT_EQ(::chown(results.c_str(), owner, group), 0);
  const CliRun run = RunCli({"-s1", dir / "party.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(results),
            "Sender\tReceiver\nA\tE\nB\tC\nC\tB\nD\tA\nE\tD\n");
  const struct stat info = StatOf(results);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(info.st_uid, owner);
  EXPECT_EQ(info.st_gid, group);
  EXPECT_EQ(Tree(dir.path()).size(), 2u) << "a temporary file is left";
}

TEST(PublishTest, WritesToTheFileThatOutputNames) {
  for (const char* option : {"-o", "--output"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    WriteFileBytes(dir / "party.txt", kFive);
    ASSERT_EQ(::mkdir((dir / "2026").c_str(), 0755), 0);
    const CliRun run =
        RunCli({option, dir / "2026/pairs.tsv", "-s1", dir / "party.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Wrote the pairs to \"" + (dir / "2026/pairs.tsv") + "\"\n");
    EXPECT_EQ(Tree(dir.path()),
              (std::map<std::string, std::string>{
                  {"party.txt", kFive},
                  {"2026", "<folder>"},
                  {"2026/pairs.tsv",
                   "Sender\tReceiver\nA\tE\nB\tC\nC\tB\nD\tA\nE\tD\n"}}));
  }
}

struct RefusalCase {
  const char* what;
  // Sets the scene in dir, beside dir/names.txt.
  void (*scene)(const TempDir& dir);
  // Before the names file's path; DIR stands for dir.
  Args args;
  // After "frostle-draw: "; DIR stands for dir.
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
  return out << c.what;
}

class ResultsPathTest : public ::testing::TestWithParam<RefusalCase> {};

// Whatever stands at the results path is refused before anything is
// written: no results, no slips, nothing changed.
TEST_P(ResultsPathTest, IsRefusedBeforeAnythingIsWritten) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / "names.txt", "Anna\nBert\nCarl\n");
  c.scene(dir);
  if (IsSkipped()) return;
  const std::map<std::string, std::string> before = Tree(dir.path());
  Args args{"--slips", dir / "slips"};
  for (const std::string& arg : c.args) args.push_back(InDir(arg, dir));
  args.push_back(dir / "names.txt");
  FaultEnv env;
  CliRun run;
  {
    ScopedEnv scoped(env);
    run = RunCli(args);
  }
  EXPECT_EQ(Changes(env), 0u) << "something was written first";
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "frostle-draw: " + InDir(c.message, dir) + "\n");
  EXPECT_EQ(Tree(dir.path()), before);
}

void Link(const TempDir& dir, const char* target) {
  ASSERT_EQ(::symlink(target, (dir / "frostled-names.txt").c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultsPathTest,
    ::testing::Values(
        RefusalCase{"link_to_the_names",
                    [](const TempDir& d) { Link(d, "names.txt"); },
                    {},
                    "\"DIR/frostled-names.txt\": A symbolic link, which is not "
                    "followed"},
        RefusalCase{"dangling_link",
                    [](const TempDir& d) { Link(d, "nowhere"); },
                    {},
                    "\"DIR/frostled-names.txt\": A symbolic link, which is not "
                    "followed"},
        RefusalCase{"dangling_link_no_clobber",
                    [](const TempDir& d) { Link(d, "nowhere"); },
                    {"--no-clobber"},
                    "\"DIR/frostled-names.txt\": Exists already; not replaced "
                    "(--no-clobber)"},
        RefusalCase{"file_no_clobber",
                    [](const TempDir& d) {
                      WriteFileBytes(d / "frostled-names.txt", "sent");
                    },
                    {"--no-clobber"},
                    "\"DIR/frostled-names.txt\": Exists already; not replaced "
                    "(--no-clobber)"},
        RefusalCase{
            "fifo",
            [](const TempDir& d) {
              ASSERT_EQ(::mkfifo((d / "frostled-names.txt").c_str(), 0600), 0);
            },
            {},
            "\"DIR/frostled-names.txt\": Not a regular file"},
        RefusalCase{"device",
                    [](const TempDir& d) {
                      if (::geteuid() != 0) {
                        GTEST_SKIP() << "only root may make a device file";
                      }
                      ASSERT_EQ(::mknod((d / "frostled-names.txt").c_str(),
                                        S_IFCHR | 0600, makedev(1, 3)),
                                0);
                    },
                    {},
                    "\"DIR/frostled-names.txt\": Not a regular file"},
        RefusalCase{"folder",
                    [](const TempDir& d) {
                      ASSERT_EQ(
                          ::mkdir((d / "frostled-names.txt").c_str(), 0755), 0);
                    },
                    {},
                    "\"DIR/frostled-names.txt\": Is a directory"},
        RefusalCase{"the_names_file",
                    [](const TempDir& d) {
                      ASSERT_EQ(::link((d / "names.txt").c_str(),
                                       (d / "frostled-names.txt").c_str()),
                                0);
                    },
                    {},
                    "\"DIR/frostled-names.txt\": It is the names file"},
        RefusalCase{"the_names_file_as_output",
                    [](const TempDir&) {},
                    {"--output", "DIR/names.txt"},
                    "\"DIR/names.txt\": It is the names file"},
        RefusalCase{"an_avoid_file",
                    [](const TempDir& d) {
                      WriteFileBytes(d / "frostled-names.txt",
                                     "Sender\tReceiver\nAnna\tBert\n");
                    },
                    {"--avoid", "DIR/frostled-names.txt"},
                    "\"DIR/frostled-names.txt\" is also an --avoid file; write "
                    "this year's results "
                    "elsewhere with --output"},
        RefusalCase{"an_avoid_file_by_another_name",
                    [](const TempDir& d) {
                      WriteFileBytes(d / "frostled-names.txt",
                                     "Sender\tReceiver\nAnna\tBert\n");
                      ASSERT_EQ(::symlink("frostled-names.txt",
                                          (d / "last-year.txt").c_str()),
                                0);
                    },
                    {"--avoid", "DIR/last-year.txt"},
                    "\"DIR/frostled-names.txt\" is also an --avoid file; write "
                    "this year's results "
                    "elsewhere with --output"},
        RefusalCase{"output_in_the_slips_folder",
                    [](const TempDir& d) {
                      ASSERT_EQ(::mkdir((d / "slips").c_str(), 0700), 0);
                    },
                    {"--output", "DIR/slips/pairs.txt"},
                    "\"DIR/slips/pairs.txt\": In the slips folder; write "
                    "the results elsewhere"},
        RefusalCase{"output_in_a_missing_folder",
                    [](const TempDir&) {},
                    {"--output", "DIR/no/pairs.txt"},
                    "\"DIR/no/pairs.txt\": No such file or directory"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(PendingFileTest, RefusesAnEarlierFileThatMayNotBeWritten) {
  TempDir dir;
  const std::string path = dir / "frostled-party.txt";
  WriteFileBytes(path, "last year's");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  FaultEnv env;
  // As for anyone but root, who may write any file.
  env.Inject(FaultEnv::Fail(Op::kOpenat, "frostled-party.txt", EACCES));
  ScopedEnv scoped(env);
  PendingFile results;
  EXPECT_EQ(results.Check(path, false), std::strerror(EACCES));
  EXPECT_EQ(env.CallsOf(Op::kOpenat, "frostled-party.txt").size(), 1u);
  EXPECT_EQ(Changes(env), 0u);
  EXPECT_EQ(ReadFileBytes(path), "last year's");
}

TEST(PendingFileTest, NeverReplacesAFileThatAppearsUnderNoClobber) {
  for (bool link_only : {false, true}) {
    SCOPED_TRACE(link_only ? "by link" : "by rename");
    TempDir dir;
    const std::string path = dir / "frostled-party.txt";
    FaultEnv env;
    // A file system without RENAME_NOREPLACE.
    if (link_only) {
      env.Inject(FaultEnv::Fail(FaultEnv::Op::kRenameat2, "frostled-party.txt",
                                EINVAL));
    }
    ScopedEnv scoped(env);
    {
      PendingFile results;
      ASSERT_EQ(results.Check(path, true), "");
      ASSERT_EQ(results.Create(), "");
      results.file().Put("this year's");
      results.file().Close();
      WriteFileBytes(path, "written meanwhile");
      EXPECT_EQ(results.Publish(), kExistsAlready);
    }
    EXPECT_EQ(Tree(dir.path()),
              (std::map<std::string, std::string>{
                  {"frostled-party.txt", "written meanwhile"}}));
  }
}

TEST(PublishTest, WritesIntoAFolderThatMayNotBeRead) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFive);
  FaultEnv env;
  // As for anyone but root in a folder of mode -wx: the results' and the
  // slips' folder cannot be opened for reading.
  // Each is opened to read first, and then only to work in.
  env.Inject(FaultEnv::Fail(Op::kOpenat, dir.path(), EACCES, 1));
  env.Inject(FaultEnv::Fail(Op::kOpenat, dir.path(), EACCES, 3));
  CliRun run;
  {
    ScopedEnv scoped(env);
    run = RunCli({"-s1", "--slips", dir / "slips", dir / "party.txt"});
  }
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(env.CallsOf(Op::kOpenat, dir.path()).size(), 4u);
  size_t not_synced = 0;
  for (const FaultEnv::Record& call : env.CallsOf(Op::kFsync, dir.path())) {
    not_synced += call.error == EBADF;
  }
  EXPECT_EQ(not_synced, 2u) << "the folders were synced after all";
  const std::map<std::string, std::string> tree = Tree(dir.path());
  EXPECT_EQ(tree.size(), 8u) << ::testing::PrintToString(tree);
  EXPECT_EQ(tree.at("slips/A"), "Hello A, you are the Secret Santa of E!\n");
}

TEST(PublishTest, SyncsEachFileBeforeItIsNamedAndEachFolderAfter) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  FaultEnv env;
  {
    ScopedEnv scoped(env);
    ASSERT_EQ(RunCli({"--slips", dir / "slips", dir / "party.txt"}).status, 0);
  }
  // The calls that make the output last, with "DIR" for the folder and "P"
  // for the process id in temporary names.
  const std::string pid = std::to_string(::getpid());
  auto shown = [&](std::string path) {
    path = path.starts_with(dir.path()) ? "DIR" + path.substr(dir.path().size())
                                        : path;
    const size_t at = path.find(".frostle-" + pid);
    if (at != std::string::npos) path.replace(at + 9, pid.size(), "P");
    return path;
  };
  std::vector<std::string> calls;
  for (const FaultEnv::Record& call : env.calls()) {
    if (call.op == Op::kFsync || call.op == Op::kRenameat2 ||
        call.op == Op::kLinkat) {
      calls.push_back(
          ::testing::PrintToString(call.op) + " " + shown(call.path) +
          (call.new_path.empty() ? "" : " " + shown(call.new_path)));
    }
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "fsync DIR/.",  // the unnamed results file
                       "linkat DIR/./ DIR/.frostle-P-1",
                       "fsync DIR/.frostle-P-2/Anna",
                       "fsync DIR/.frostle-P-2/Bert",
                       "fsync DIR/.frostle-P-2",
                       "renameat2 DIR/.frostle-P-2 DIR/slips",
                       "fsync DIR",
                       "renameat2 DIR/.frostle-P-1 DIR/frostled-party.txt",
                       "fsync DIR",
                   }));
}

TEST(PublishTest, WritesTheSlipsInTheGiversOrder) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Carl\nAnna\nBert\n");
  FaultEnv env;
  {
    ScopedEnv scoped(env);
    ASSERT_EQ(RunCli({"--slips", dir / "slips", dir / "party.txt"}).status, 0);
  }
  std::vector<std::string> made;
  for (const FaultEnv::Record& call : env.CallsOf(Op::kOpenat)) {
    const size_t slash = call.path.rfind('/');
    if (call.path.find("/.frostle-") < slash) {
      made.push_back(call.path.substr(slash + 1));
    }
  }
  EXPECT_EQ(made, (std::vector<std::string>{"Carl", "Anna", "Bert"}));
}

}  // namespace
}  // namespace frostle
