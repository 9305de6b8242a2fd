// SPDX-License-Identifier: MIT
// The draw under system-call faults that a real disk does not make on
// demand, injected through the Env seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_draw.h"
#include "draw/io_error.h"
#include "draw/random_source.h"
#include "testing/fault_env.h"
#include "testing/silent_reporter.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Op = FaultEnv::Op;
using Fault = FaultEnv::Fault;

constexpr const char* kNames = "party.txt";
// The results are written to an unnamed file, "." in their folder, which
// takes their name only when whole.
constexpr const char* kResults = ".";

// Sixty names give a results file of 1216 bytes: four full blocks of 256
// bytes and 192 bytes written at the close.
std::string SixtyNames() {
  std::string names;
  for (int i = 10; i < 70; ++i) names += "Person " + std::to_string(i) + "\n";
  return names;
}
constexpr size_t kResultsSize = 1216;
constexpr int kFirst = 1, kMiddle = 3, kLast = 5;

struct Draw {
  TempDir dir;
  std::string names = dir / "party.txt";
  std::string results = dir / "frostled-party.txt";
  Draw() { WriteFileBytes(names, SixtyNames()); }

  // Draws with seed 1 under env; the I/O error's text, or "" when none.
  std::string Run(Env& env) {
    ScopedEnv scoped(env);
    SeedRandomSource(1);
    SilentReporter reporter;
    try {
      EXPECT_EQ(RunDraw(names, reporter), DrawOutcome::Completed);
      return "";
    } catch (const IoError& error) {
      return error.what();
    }
  }
};

// The results file of a draw with seed 1 and no faults.
std::string CleanResults() {
  Draw draw;
  Env real;
  EXPECT_EQ(draw.Run(real), "");
  return ReadFileBytes(draw.results);
}

struct FaultCase {
  const char* what;
  std::vector<Fault> faults;
  // The I/O error, with NAMES and RESULTS for the two paths; "" when the
  // draw completes, and there are results, all of them or none.
  std::string error;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
  return out << c.what;
}

class FileFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FileFaultTest, RepeatsWhatMaySucceedAndReportsWhatCannot) {
  const FaultCase& c = GetParam();
  const std::string clean = CleanResults();
  ASSERT_EQ(clean.size(), kResultsSize);
  Draw draw;
  FaultEnv env;
  for (const Fault& fault : c.faults) env.Inject(fault);
  EXPECT_EQ(draw.Run(env), WithPaths(c.error, {{"NAMES", draw.names},
                                               {"RESULTS", draw.results}}));
  if (c.error.empty()) {
    EXPECT_EQ(ReadFileBytes(draw.results), clean);
  } else {
    EXPECT_FALSE(PathExists(draw.results));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(draw.dir.path()),
                          std::filesystem::directory_iterator()),
            c.error.empty() ? 2 : 1)
      << "a temporary file is left";
  // Each file that opened is closed once, whatever happened.
  size_t opened = 0;
  for (const Op op : {Op::kOpen, Op::kOpenat}) {
    for (const auto& open : env.CallsOf(op)) opened += open.result >= 0;
  }
  EXPECT_EQ(env.CallsOf(Op::kClose).size(), opened);
}

constexpr size_t kBlock = 256;

INSTANTIATE_TEST_SUITE_P(
    Cases, FileFaultTest,
    ::testing::Values(
        FaultCase{"names_open_interrupted",
                  {FaultEnv::Fail(Op::kOpen, kNames, EINTR)},
                  ""},
        FaultCase{"results_open_interrupted_thrice",
                  {FaultEnv::Fail(Op::kOpenat, kResults, EINTR, 1, 3)},
                  ""},
        FaultCase{"read_interrupted",
                  {FaultEnv::Fail(Op::kRead, kNames, EINTR, 2)},
                  ""},
        FaultCase{"read_not_ready_thrice",
                  {FaultEnv::Fail(Op::kRead, kNames, EAGAIN, 1, 3)},
                  ""},
        FaultCase{"write_interrupted",
                  {FaultEnv::Fail(Op::kWrite, kResults, EINTR, kMiddle)},
                  ""},
        FaultCase{"write_not_ready_thrice",
                  {FaultEnv::Fail(Op::kWrite, kResults, EAGAIN, kLast, 3)},
                  ""},
        FaultCase{"results_close_interrupted",
                  {FaultEnv::Fail(Op::kClose, kResults, EINTR)},
                  ""},
        FaultCase{
            "names_close_fails", {FaultEnv::Fail(Op::kClose, kNames, EIO)}, ""},
        FaultCase{"read_fails",
                  {FaultEnv::Fail(Op::kRead, kNames, EIO, 2)},
                  "Cannot read \"NAMES\": Input/output error"},
        FaultCase{"first_write_in_part",
                  {FaultEnv::Shorten(Op::kWrite, kResults, 100, kFirst)},
                  "Cannot write \"RESULTS\": No space left on device"},
        FaultCase{"middle_write_in_part",
                  {FaultEnv::Shorten(Op::kWrite, kResults, 1, kMiddle)},
                  "Cannot write \"RESULTS\": No space left on device"},
        FaultCase{"last_write_in_part",
                  {FaultEnv::Shorten(Op::kWrite, kResults, 191, kLast)},
                  "Cannot write \"RESULTS\": No space left on device"},
        FaultCase{"first_write_refused",
                  {FaultEnv::Fail(Op::kWrite, kResults, ENOSPC, kFirst)},
                  "Cannot write \"RESULTS\": No space left on device"},
        FaultCase{"middle_write_refused",
                  {FaultEnv::Fail(Op::kWrite, kResults, EIO, kMiddle)},
                  "Cannot write \"RESULTS\": Input/output error"},
        FaultCase{"last_write_refused",
                  {FaultEnv::Fail(Op::kWrite, kResults, ENOSPC, kLast)},
                  "Cannot write \"RESULTS\": No space left on device"},
        // Written and synced already: the close has nothing left to lose.
        FaultCase{"results_close_fails",
                  {FaultEnv::Fail(Op::kClose, kResults, ENOSPC)},
                  ""},
        FaultCase{"results_sync_fails",
                  {FaultEnv::Fail(Op::kFsync, kResults, EIO)},
                  "Cannot write \"RESULTS\": Input/output error"},
        FaultCase{"results_not_named",
                  {FaultEnv::Fail(Op::kLinkat, "", EIO, 1, 2)},
                  "Cannot write \"RESULTS\": Input/output error"},
        FaultCase{"no_unnamed_files",
                  {FaultEnv::Fail(Op::kOpenat, kResults, EOPNOTSUPP)},
                  ""},
        FaultCase{"no_unnamed_files_and_a_write_refused",
                  {FaultEnv::Fail(Op::kOpenat, kResults, EISDIR),
                   FaultEnv::Fail(Op::kWrite, "", EIO, kMiddle)},
                  "Cannot write \"RESULTS\": Input/output error"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(FileFaultTest, WaitsForAFileThatIsNotReadyBeforeTryingAgain) {
  for (const auto& [op, file] :
       {std::pair{Op::kRead, kNames}, std::pair{Op::kWrite, kResults}}) {
    SCOPED_TRACE(file);
    Draw draw;
    FaultEnv env;
    env.Inject(FaultEnv::Fail(op, file, EAGAIN, 2, 3));
    ASSERT_EQ(draw.Run(env), "");
    // Each call that was not ready is followed by one poll of its file,
    // and then by the call again.
    std::vector<Op> around;
    for (const FaultEnv::Record& call : env.calls()) {
      if (call.op == Op::kPoll || call.error == EAGAIN)
        around.push_back(call.op);
    }
    EXPECT_EQ(around,
              (std::vector<Op>{op, Op::kPoll, op, Op::kPoll, op, Op::kPoll}));
    EXPECT_EQ(env.CallsOf(Op::kPoll, file).size(), 3u);
  }
}

// The call that env saw after the last write.
Op NextAfterTheLastWrite(const FaultEnv& env) {
  const std::vector<FaultEnv::Record>& calls = env.calls();
  const auto last = std::find_if(calls.rbegin(), calls.rend(), [](auto& call) {
    return call.op == Op::kWrite;
  });
  EXPECT_TRUE(last != calls.rend() && last != calls.rbegin());
  return last.base()->op;
}

TEST(FileBlocksTest, ReadsAndWritesInBlocksOf256Bytes) {
  Draw draw;
  FaultEnv env;
  ASSERT_EQ(draw.Run(env), "");
  const std::string names = ReadFileBytes(draw.names);
  std::vector<size_t> asked, written;
  for (const auto& read : env.CallsOf(Op::kRead)) asked.push_back(read.size);
  for (const auto& write : env.CallsOf(Op::kWrite)) {
    written.push_back(write.size);
  }
  // Every read asks for one block; the last finds the end.
  EXPECT_EQ(asked, std::vector<size_t>(names.size() / kBlock + 2, kBlock));
  EXPECT_EQ(written, (std::vector<size_t>{kBlock, kBlock, kBlock, kBlock,
                                          kResultsSize - 4 * kBlock}));
  // The last block goes out with the close, which syncs the file.
  EXPECT_EQ(NextAfterTheLastWrite(env), Op::kFsync);
}

TEST(FileBlocksTest, ASmallResultsFileIsWrittenOnlyAtTheClose) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  FaultEnv env;
  {
    ScopedEnv scoped(env);
    SilentReporter reporter;
    ASSERT_EQ(RunDraw(dir / "party.txt", reporter), DrawOutcome::Completed);
  }
  ASSERT_EQ(env.CallsOf(Op::kWrite).size(), 1u);
  EXPECT_EQ(env.CallsOf(Op::kWrite)[0].size, 36u);
  EXPECT_EQ(NextAfterTheLastWrite(env), Op::kFsync);
}

}  // namespace
}  // namespace frostle
