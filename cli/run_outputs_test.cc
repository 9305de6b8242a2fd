// SPDX-License-Identifier: MIT
// The outputs of a run as one: where its messages go beside results on
// standard output, and an earlier results file replaced keeping its owner
// where the process may.
#include "cli/run_outputs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/cli_test_util.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;
using Op = FaultEnv::Op;

// Runs the real frostle-draw with args, its standard output going to the
// file at out; gives the status and what it wrote to standard error.
CliRun RunInto(const Args& args, const std::string& out) {
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(fd, 0) << out;
  const CliRun run = RunProgram(args, fd);
  ::close(fd);
  return run;
}

// An update whose newcomers give to each other, with its warning: to
// standard output (-o -) it writes the results and nothing else; all it
// says goes to standard error, as a run to a file says it on either.
TEST(RunOutputsTest, AnUpdateToStandardOutputSaysAllOnStandardError) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCora\n");
  ASSERT_EQ(RunCli({"-s1", dir / "party.txt"}).status, 0);
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCora\nFinn\nGus\n");
  WriteFileBytes(dir / "avoid.txt", "Anna\tFinn\nBert\tFinn\nCora\tFinn\n");
  const Args update = {"-s3", "--update", dir / "frostled-party.txt", "--avoid",
                       dir / "avoid.txt"};
  Args to_file = update;
  to_file.insert(to_file.end(), {"-o", dir / "new.txt", "--slips",
                                 dir / "slips", dir / "party.txt"});
  const CliRun filed = RunInto(to_file, dir / "filed-out");
  ASSERT_EQ(filed.status, 0) << filed.err;
  Args to_standard_output = update;
  to_standard_output.insert(
      to_standard_output.end(),
      {"-o", "-", "--slips", dir / "more-slips", dir / "party.txt"});
  const CliRun run = RunInto(to_standard_output, dir / "out");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir / "out"), ReadFileBytes(dir / "new.txt"));
  EXPECT_EQ(Tree(dir / "more-slips"), Tree(dir / "slips"));
  const std::string said = ReadFileBytes(dir / "filed-out");
  const std::string told = said.substr(said.rfind('\n', said.size() - 2) + 1);
  EXPECT_EQ(told,
            "2 givers have a new receiver, 2 of them newcomers: \"Finn\", "
            "\"Gus\".\n");
  EXPECT_NE(filed.err.find("frostle-draw: warning: "), std::string::npos);
  EXPECT_EQ(run.err, filed.err + "frostle-draw: " + told);
}

struct OwnerCase {
  const char* what;
  Args args;  // DIR stands for the folder of the party
  int error;  // of every fchown
  int status;
  std::string err;  // DIR stands for the folder of the party
};

std::ostream& operator<<(std::ostream& out, const OwnerCase& c) {
  return out << c.what;
}

class KeepOwnerTest : public ::testing::TestWithParam<OwnerCase> {};

// Giving the new results file the earlier one's owner fails with EPERM for
// anyone but root: the file is replaced all the same, keeping its mode.
// Any other failure leaves the earlier file as it was.
TEST_P(KeepOwnerTest, ReplacesAnEarlierResultsFileUnlessFchownFailsOtherwise) {
  const OwnerCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  ASSERT_EQ(RunCli({"-s1", dir / "party.txt"}).status, 0);
  const std::string results = dir / "frostled-party.txt";
  ASSERT_EQ(::chmod(results.c_str(), 0640), 0);
  WriteFileBytes(dir / "party.txt", "A\nB\nC\nD\n");
  const std::string earlier = ReadFileBytes(results);
  Args args;
  for (const std::string& arg : c.args) args.push_back(InDir(arg, dir));
  args.insert(args.end(), {"-s2", dir / "party.txt"});
  FaultEnv env;
  env.Inject(FaultEnv::Fail(Op::kFchown, "", c.error, 1, FaultEnv::kAlways));
  CliRun run;
  {
    ScopedEnv scoped(env);
    run = RunCli(args);
  }
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, InDir(c.err, dir));
  EXPECT_FALSE(env.CallsOf(Op::kFchown).empty()) << "no fchown was made";
  struct stat info {};
  ASSERT_EQ(::stat(results.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFileBytes(results) == earlier, c.status != 0);
  EXPECT_EQ(Tree(dir.path()).size(), 2u) << "a temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepOwnerTest,
    ::testing::Values(
        OwnerCase{"a_draw_not_allowed_to_give_it_away", {}, EPERM, 0, ""},
        OwnerCase{"an_update_not_allowed_to_give_it_away",
                  {"--update", "DIR/frostled-party.txt"},
                  EPERM,
                  0,
                  ""},
        OwnerCase{"a_failing_disk",
                  {},
                  EIO,
                  6,
                  "frostle-draw: \"DIR/frostled-party.txt\": Input/output "
                  "error\n"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace frostle
