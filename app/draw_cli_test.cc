/*
 * Runs RunDrawCli inside the test process and checks its exit status, both output streams and the
 * results file. RunCli swaps the real streams for string streams and hands back all three results
 * together. Tests that need files make them in a TempDir of their own, and a fixed seed is given
 * where the pairs or the outcome should not depend on the clock. The parameterised suite compares
 * whole error texts, while the plain tests cover the other statuses and the parsing of arguments.
 */
#include "app/draw_cli.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "draw/test_util.h"

namespace frostle {
namespace {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun RunCli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunDrawCli(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(DrawCliTest, WritesTheSeededDrawAndNamesTheResultsFile) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "A\nB\nC\nD\nE\n");
  const CliRun run = RunCli({"--seed", "1", dir / "party.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "The selected file has been successfully frostled.\n" +
                         (dir / "frostled-party.txt") + "\n");
  EXPECT_EQ(run.err, "");
  // Seed 1 gives two rings, A to E to D to A and B to C to B, so each name sends once, receives
  // once and never draws itself.
  EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"),
            "Sender\tReceiver\nA\tE\nB\tC\nC\tB\nD\tA\nE\tD\n");
}

struct StatusCase {
  const char* what;
  const char* content;  // nullptr: the names path is the folder itself
  int status;
  // The word PATH in it stands for the names path, which is known only when the test runs.
  std::string err;
};

// GoogleTest prints a parameter with this operator, so a failing case shows its name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const StatusCase& c) {
  return out << c.what;
}

class DrawCliStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(DrawCliStatusTest, ExitsWithTheStatusOfTheOutcome) {
  TempDir dir;
  std::string path = dir.path();
  if (GetParam().content) {
    path = dir / "names";
    WriteFileBytes(path, GetParam().content);
  }
  const CliRun run = RunCli({"--seed", "1", path});
  EXPECT_EQ(run.status, GetParam().status);
  // None of these cases completes, and out is kept for the completion message.
  EXPECT_EQ(run.out, "");
  std::string err = GetParam().err;
  if (const size_t at = err.find("PATH"); at != std::string::npos) {
    err.replace(at, 4, path);
  }
  EXPECT_EQ(run.err, err);
}

// In draw_failed both lines hold the same name, so neither has a different one to be paired with.
// The what strings double as test names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawCliStatusTest,
    ::testing::Values(
        StatusCase{"io_error", nullptr, 1,
                   "frostle-draw: Cannot read \"PATH\": Is a directory\n"},
        StatusCase{"too_few", "Anna\n", 4,
                   "frostle-draw: Frostle It 2 Warning: There are no names in "
                   "the file to Frostle!\n\nPlease choose a new file.\n"},
        StatusCase{"draw_failed", "Anna\nAnna\n", 5,
                   "frostle-draw: Unable To Frostle: Unable to frostle the "
                   "selected file!\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(DrawCliTest, ExitsWithTheStatusOfEachEarlyEnd) {
  TempDir dir;
  // Parse accepts an empty argument as a path, so this 2 comes from NoFileChosen and not from the
  // usage branch.
  EXPECT_EQ(RunCli({""}).status, 2);
  EXPECT_EQ(RunCli({dir / "missing"}).err,
            "frostle-draw: Unknown File: Unable to locate selected file!\n\n"
            "Please choose a new file.\n");
  EXPECT_EQ(RunCli({dir / "missing"}).status, 3);
  WriteFileBytes(dir / "names", "Anna\nBert\n");
  // A folder already has the results file's name, so the results cannot be saved under it.
  ASSERT_EQ(::mkdir((dir / "frostled-names").c_str(), 0755), 0);
  EXPECT_EQ(RunCli({dir / "names"}).status, 6);
}

TEST(DrawCliTest, RefusesMalformedCallsWithTheUsage) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {"--seed", "1"},
                                             {"--seed", "-1", "names"},
                                             {"--seed", "4294967296", "names"},
                                             {"--seed", "1x", "names"},
                                             {"--seed", "", "names"},
                                             {"--frobnicate", "names"},
                                             {"names", "more"}}) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    // Status 2 also means that no file was chosen; the usage text shows that the call was refused
    // by Parse.
    EXPECT_TRUE(run.err.starts_with("usage: frostle-draw")) << run.err;
  }
}

TEST(DrawCliTest, AnswersHelpAndVersion) {
  EXPECT_TRUE(RunCli({"--help"}).out.starts_with("usage: frostle-draw"));
  EXPECT_EQ(RunCli({"--help"}).status, 0);
  EXPECT_EQ(RunCli({"--version"}).out, "frostle-draw 2.0.1\n");
}

TEST(DrawCliTest, TakesAPathThatLooksLikeAnOptionAfterTheSeparator) {
  TempDir dir;
  WriteFileBytes(dir / "-names", "A\nB\n");
  // Only a bare relative name begins with a dash, so the test moves into the folder instead of
  // passing a full path.
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  // This is the largest seed ParseSeed accepts. With two names the pairs can only be A to B and B
  // to A, whatever the seed.
  EXPECT_EQ(RunCli({"--seed", "4294967295", "--", "-names"}).status, 0);
  EXPECT_EQ(ReadFileBytes(dir / "frostled--names"),
            "Sender\tReceiver\nA\tB\nB\tA\n");
  // The working directory belongs to the whole process, so it is moved away before dir goes out of
  // scope.
  ASSERT_EQ(::chdir("/"), 0);
}

}  // namespace
}  // namespace frostle
