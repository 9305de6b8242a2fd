// SPDX-License-Identifier: MIT
// frostle-draw stopped by a signal at each write, sync, link and rename of
// a run: the files are as they were before the run or as it made them, and
// no pairs stay behind under temporary names; after SIGKILL, what does
// stay behind the next run removes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "draw/temporaries.h"
#include "testing/cli_test_util.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Op = FaultEnv::Op;
using Files = std::map<std::string, std::string>;

struct Scene {
  bool empty_slips_folder;
  int signal;
};

std::ostream& operator<<(std::ostream& out, const Scene& scene) {
  return out << (scene.empty_slips_folder ? "into an empty folder, " : "")
             << strsignal(scene.signal);
}

// Names, last year's results and perhaps an empty slips folder in dir.
void SetTheScene(const TempDir& dir, const Scene& scene) {
  WriteFileBytes(dir / "party.txt", kFiveNames);
  WriteFileBytes(dir / "frostled-party.txt", "Sender\tReceiver\nA\tB\n");
  ASSERT_EQ(::chmod((dir / "frostled-party.txt").c_str(), 0644), 0);
  if (scene.empty_slips_folder) {
    ASSERT_EQ(::mkdir((dir / "slips").c_str(), 0755), 0);
  }
}

std::vector<std::string> Args(const TempDir& dir) {
  return {"-s1", "--slips", dir / "slips", dir / "party.txt"};
}

// A stop of a run: before the nth call of op, made after `renamed` of the
// run's renames.
struct Stop {
  Op op;
  int nth;
  int renamed;
};

// Every write, sync, link and rename of a run in scene, in the order made.
std::vector<Stop> StopsOf(const Scene& scene) {
  TempDir dir;
  SetTheScene(dir, scene);
  FaultEnv env;
  {
    ScopedEnv scoped(env);
    EXPECT_EQ(RunCli(Args(dir)).status, 0);
  }
  const std::set<Op> stopped = {Op::kWrite, Op::kFsync, Op::kLinkat,
                                Op::kRenameat2};
  std::map<Op, int> seen;
  int renamed = 0;
  std::vector<Stop> stops;
  for (const FaultEnv::Record& call : env.calls()) {
    if (stopped.contains(call.op)) {
      stops.push_back({call.op, ++seen[call.op], renamed});
    }
    renamed += call.op == Op::kRenameat2;
  }
  return stops;
}

// Runs the draw in dir in a child process, as frostle-draw's main runs it,
// with signal raised before the stop; gives its wait status.
int RunStopped(const TempDir& dir, Stop stop, int signal) {
  const pid_t child = ::fork();
  if (child == 0) {
    RemoveTemporariesOnSignals();
    FaultEnv env;
    env.Inject(FaultEnv::Raise(stop.op, "", signal, stop.nth));
    ScopedEnv scoped(env);
    ::_exit(RunCli(Args(dir)).status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// The files of folder that are not under a temporary name, and the number
// of those that are.
std::pair<Files, int> Visible(const std::string& folder) {
  std::pair<Files, int> split;
  for (const auto& [path, bytes] : Tree(folder)) {
    if (path.starts_with(".frostle-")) {
      split.second += path.find('/') == std::string::npos;
    } else {
      split.first[path] = bytes;
    }
  }
  return split;
}

class CrashTest : public ::testing::TestWithParam<Scene> {};

TEST_P(CrashTest, LeavesTheFilesAsTheyWereOrAsTheRunMadeThem) {
  const Scene& scene = GetParam();
  TempDir clean;
  SetTheScene(clean, scene);
  const Files before = Tree(clean.path());
  ASSERT_EQ(RunCli(Args(clean)).status, 0);
  const Files after = Tree(clean.path());
  // Between the two renames that put the slips and then the results in
  // place (the results' folder synced, or their mode), a SIGKILL leaves
  // the new slips beside last year's results.
  Files slips_only = after;
  slips_only["frostled-party.txt"] = before.at("frostled-party.txt");
  const std::vector<Stop> stops = StopsOf(scene);
  ASSERT_GE(stops.size(), 18u);
  for (const Stop stop : stops) {
    SCOPED_TRACE(::testing::PrintToString(stop.op) + " " +
                 std::to_string(stop.nth));
    TempDir dir;
    SetTheScene(dir, scene);
    const int status = RunStopped(dir, stop, scene.signal);
    const auto [files, temporaries] = Visible(dir.path());
    const bool between_renames = stop.renamed == 1;
    if (scene.signal == SIGKILL) {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      EXPECT_TRUE(files == before || files == after ||
                  (between_renames && files == slips_only))
          << ::testing::PrintToString(files);
      // The next run that writes there removes what is left.
      ASSERT_EQ(RunCli({"-o", dir / "next.txt", dir / "party.txt"}).status, 0);
      EXPECT_EQ(Visible(dir.path()).second, 0) << "left behind";
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 128 + scene.signal);
      EXPECT_TRUE(files == before || files == after)
          << ::testing::PrintToString(files);
      EXPECT_EQ(temporaries, 0) << "left behind";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, CrashTest,
                         ::testing::Values(Scene{false, SIGINT},
                                           Scene{true, SIGINT},
                                           Scene{false, SIGKILL},
                                           Scene{true, SIGKILL}));

// The real frostle-draw, waiting for names from a pipe, ends at a signal
// with 128 + its number; a signal ignored from the start, as under nohup,
// stays ignored.
TEST(SignalTest, EndsWithTheStatusOfTheSignalUnlessItIsIgnored) {
  const struct {
    int signal;
    bool ignored;
    int status;
  } cases[] = {{SIGINT, false, 130},
               {SIGTERM, false, 143},
               {SIGHUP, false, 129},
               {SIGHUP, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) +
                 (c.ignored ? " ignored" : ""));
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "party.txt").c_str(), 0600), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      if (c.ignored) ::signal(c.signal, SIG_IGN);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::execl(FROSTLE_DRAW_PATH, FROSTLE_DRAW_PATH, "-s1", "--slips",
              (dir / "slips").c_str(), (dir / "party.txt").c_str(), nullptr);
      ::_exit(127);
    }
    // Open once the program opens it to read: by then it handles signals.
    const int names = ::open((dir / "party.txt").c_str(), O_WRONLY);
    ASSERT_GE(names, 0);
    ASSERT_EQ(::kill(child, c.signal), 0);
    // Only a program that goes on reads the names; one that does not would
    // find no names, and end with another status.
    if (c.ignored) {
      // A program that ends all the same fails the write, not this test.
      const sighandler_t before = ::signal(SIGPIPE, SIG_IGN);
      EXPECT_EQ(::write(names, kFiveNames.data(), kFiveNames.size()),
                static_cast<ssize_t>(kFiveNames.size()));
      ::signal(SIGPIPE, before);
    }
    ::close(names);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(PathExists(dir / "slips"), c.status == 0);
  }
}

}  // namespace
}  // namespace frostle
