// SPDX-License-Identifier: MIT
#include "testing/fault_env.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_util.h"

namespace frostle {
namespace {

using Op = FaultEnv::Op;

// A folder with a file "a.txt" of ten bytes and a folder "d", open as
// dir_fd through env.
struct Scene {
  // Members are destroyed in reverse order after the body of ~Scene() has run, so env and its
  // record are still there when the destructor reads them.
  TempDir dir;
  FaultEnv env;
  int dir_fd;
  Scene() {
    WriteFileBytes(dir / "a.txt", "0123456789");
    // The Mkdirat case makes "d/a.txt" in this folder, so that its path still ends in "a.txt"
    // without clashing with the file.
    EXPECT_EQ(::mkdir((dir / "d").c_str(), 0700), 0);
    // Opened through env rather than with ::open, so that env knows the path of dir_fd and can
    // join it to the names given to the *at calls. This also leaves one kOpen record before a test
    // makes its own call.
    dir_fd = env.Open(dir.path().c_str(), O_RDONLY | O_DIRECTORY, 0);
  }
  // Closes what the calls opened and left open.
  ~Scene() {
    // Replays the record in order to find what is open now. The kernel reuses numbers: if an open
    // gives 5, a close frees it and the next open gives 5 again, the set ends as {5} and it is
    // closed once.
    std::set<int> open;
    for (const FaultEnv::Record& call : env.calls()) {
      if ((call.op == Op::kOpen || call.op == Op::kOpenat) && call.result >= 0)
        open.insert(static_cast<int>(call.result));
      // Erased whatever the result was, because a close failed by a fault releases the descriptor
      // too; closing it again could hit a number since given to something else.
      if (call.op == Op::kClose) open.erase(call.fd);
    }
    for (int fd : open) ::close(fd);
  }

  // a.txt opened through env with flags.
  int OpenA(int flags = O_RDWR) {
    return env.Openat(dir_fd, "a.txt", flags, 0);
  }
};

// One call of an operation on a.txt (or on dir_fd for folder calls).
struct OpCase {
  Op op;
  // Gives the result of the call as ssize_t, which holds the int results as well; -1 means
  // failure. A case that needs a descriptor opens it inside the call, which records a kOpenat but
  // adds just one record of op itself.
  std::function<ssize_t(Scene&)> call;
};

std::ostream& operator<<(std::ostream& out, const OpCase& c) {
  // GoogleTest prints the parameter of a failing test with this, so that it shows the operation
  // rather than raw bytes.
  return out << c.op;
}

// Places for the calls to write their output. They are globals so that the lambdas below need no
// captures; the tests look at results and records, not at what lands here.
char buffer[64];
struct stat status;
struct rlimit limit;
sigset_t signals;
struct timespec now;

// The calls to make on a.txt through its descriptor or its path.
const OpCase kOpCases[] = {
    {Op::kOpen,
     [](Scene& s) { return s.env.Open((s.dir / "a.txt").c_str(), 0, 0); }},
    {Op::kOpenat, [](Scene& s) { return s.OpenA(); }},
    {Op::kRead, [](Scene& s) { return s.env.Read(s.OpenA(), buffer, 4); }},
    {Op::kWrite, [](Scene& s) { return s.env.Write(s.OpenA(), "ab", 2); }},
    {Op::kClose, [](Scene& s) { return s.env.Close(s.OpenA()); }},
    {Op::kFstat, [](Scene& s) { return s.env.Fstat(s.OpenA(), &status); }},
    {Op::kFtruncate, [](Scene& s) { return s.env.Ftruncate(s.OpenA(), 0); }},
    {Op::kFcntl, [](Scene& s) { return s.env.Fcntl(s.OpenA(), F_GETFL, 0); }},
    {Op::kFsync, [](Scene& s) { return s.env.Fsync(s.OpenA()); }},
    {Op::kFchmod, [](Scene& s) { return s.env.Fchmod(s.OpenA(), 0644); }},
    {Op::kFchown,
     [](Scene& s) { return s.env.Fchown(s.OpenA(), ::getuid(), -1); }},
    {Op::kFstatat,
     [](Scene& s) { return s.env.Fstatat(s.dir_fd, "a.txt", &status, 0); }},
    {Op::kMkdirat,
     [](Scene& s) { return s.env.Mkdirat(s.dir_fd, "d/a.txt", 0700); }},
    {Op::kUnlinkat,
     [](Scene& s) { return s.env.Unlinkat(s.dir_fd, "a.txt", 0); }},
    {Op::kRenameat2,
     [](Scene& s) {
       // The record keeps a.txt as path and b.txt as new_path. The failing test relies on b.txt as
       // the target, since it checks that no such file appears.
       return s.env.Renameat2(s.dir_fd, "a.txt", s.dir_fd, "b.txt", 0);
     }},
    {Op::kLinkat,
     [](Scene& s) {
       return s.env.Linkat(s.dir_fd, "a.txt", s.dir_fd, "b.txt", 0);
     }},
    {Op::kReadDirectory,
     [](Scene& s) {
       // Opens the folder anew, so reading starts at its first entry. The path recorded ends in
       // "." and not in "a.txt", which is why kReadDirectory is among the operations whose path is
       // not checked.
       const int fd = s.env.Openat(s.dir_fd, ".", O_RDONLY, 0);
       return s.env.ReadDirectory(fd, buffer, sizeof buffer);
     }},
    {Op::kPoll,
     [](Scene& s) {
       // A regular file always polls as readable, so the call gives 1 at once even with a timeout
       // of 0.
       struct pollfd ready = {s.OpenA(), POLLIN, 0};
       return s.env.Poll(&ready, 1, 0);
     }},
    {Op::kGetRandom, [](Scene& s) { return s.env.GetRandom(buffer, 4, 0); }},
    {Op::kFlock, [](Scene& s) { return s.env.Flock(s.OpenA(), LOCK_SH); }},
    {Op::kKill, [](Scene& s) { return s.env.Kill(::getpid(), 0); }},
    {Op::kGetrlimit,
     [](Scene& s) { return s.env.Getrlimit(RLIMIT_NOFILE, &limit); }},
    {Op::kSetrlimit,
     [](Scene& s) {
       ::getrlimit(RLIMIT_NOFILE, &limit);
       // Sets the limit just read, so the call succeeds without changing the process for the tests
       // that follow.
       return s.env.Setrlimit(RLIMIT_NOFILE, &limit);
     }},
    {Op::kSigProcMask,
     [](Scene& s) { return s.env.SigProcMask(SIG_BLOCK, nullptr, &signals); }},
    {Op::kClockGettime,
     [](Scene& s) { return s.env.ClockGettime(CLOCK_MONOTONIC, &now); }},
};

// The calls that name no file.
const std::set<Op> kWithoutAFile = {
    Op::kGetRandom, Op::kReadDirectory, Op::kKill,        Op::kGetrlimit,
    Op::kSetrlimit, Op::kSigProcMask,   Op::kClockGettime};

class FaultEnvOpTest : public ::testing::TestWithParam<OpCase> {};

TEST_P(FaultEnvOpTest, MakesTheRealCallAndRecordsIt) {
  Scene scene;
  const OpCase& c = GetParam();
  // The constructor of Scene may have made calls of the same operation: for kOpen this is 1 and
  // the test expects 2 afterwards, while for kWrite it is 0 and the test expects 1.
  const size_t before = scene.env.CallsOf(c.op).size();
  const ssize_t result = c.call(scene);
  // Checked straight after the call, while errno still belongs to it.
  EXPECT_GE(result, 0) << std::strerror(errno);
  const std::vector<FaultEnv::Record> calls = scene.env.CallsOf(c.op);
  // An ASSERT, since back() below must not be called on an empty vector.
  ASSERT_EQ(calls.size(), before + 1);
  EXPECT_EQ(calls.back().result, result);
  EXPECT_EQ(calls.back().error, 0);
  if (!kWithoutAFile.contains(c.op)) {
    // Named by the folder's path and the name within it.
    EXPECT_EQ(calls.back().path,
              scene.dir / (c.op == Op::kMkdirat ? "d/a.txt" : "a.txt"));
  }
}

TEST_P(FaultEnvOpTest, FailsTheCallANamedFaultNames) {
  Scene scene;
  const OpCase& c = GetParam();
  const size_t before = scene.env.CallsOf(c.op).size();
  // The file "" matches every call, including those with no path, such as GetRandom. Injected
  // after Scene is built, so the fault does not count the Open of the folder: in the kOpen case
  // too, the first call it sees is the one under test.
  scene.env.Inject(FaultEnv::Fail(c.op, "", EDQUOT));
  // Cleared so that an EDQUOT left from an earlier case cannot pass for the error of this one.
  errno = 0;
  EXPECT_EQ(c.call(scene), -1);
  EXPECT_EQ(errno, EDQUOT);
  const std::vector<FaultEnv::Record> calls = scene.env.CallsOf(c.op);
  ASSERT_EQ(calls.size(), before + 1);
  EXPECT_EQ(calls.back().result, -1);
  EXPECT_EQ(calls.back().error, EDQUOT);
  // The file is untouched, or still there for a failed unlink or rename.
  EXPECT_EQ(ReadFileBytes(scene.dir / "a.txt"), "0123456789");
  // Together with the unchanged bytes above, this shows that the real call was not made: a real
  // rename or link would have created b.txt.
  EXPECT_FALSE(PathExists(scene.dir / "b.txt"));
}

INSTANTIATE_TEST_SUITE_P(EveryCall, FaultEnvOpTest,
                         ::testing::ValuesIn(kOpCases), [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in a test
                           // name, and each name once in the suite, so what operator<< prints for
                           // an Op must keep to both.
                           std::ostringstream name;
                           name << info.param.op;
                           return name.str();
                         });

// Several files synced at once are synced one after another, each as a
// call of its own that a fault may name.
TEST(FaultEnvTest, SyncsEachOfSeveralFilesAsACallOfItsOwn) {
  Scene scene;
  WriteFileBytes(scene.dir / "b.txt", "b");
  const int a = scene.OpenA();
  const int b = scene.env.Openat(scene.dir_fd, "b.txt", O_RDWR, 0);
  scene.env.Inject(FaultEnv::Fail(Op::kFsync, "b.txt", EIO));
  const int fds[] = {b, a, b};
  // Starts at -1, which is neither 0 nor EIO, so an entry that FsyncEach() left unwritten would
  // show in the comparison.
  int errors[] = {-1, -1, -1};
  scene.env.FsyncEach(fds, errors);
  // The fault covers one call, the first sync of b.txt. The sync of a.txt that follows still runs
  // and succeeds, and the last entry is the second sync of b.txt, past the fault.
  EXPECT_EQ(std::vector<int>(errors, errors + 3),
            (std::vector<int>{EIO, 0, 0}));
  std::vector<std::string> synced;
  for (const FaultEnv::Record& call : scene.env.CallsOf(Op::kFsync)) {
    // Keeps the part after the last slash. Without a slash rfind gives npos, and npos + 1 wraps to
    // 0, which keeps the whole path.
    synced.push_back(call.path.substr(call.path.rfind('/') + 1));
  }
  EXPECT_EQ(synced, (std::vector<std::string>{"b.txt", "a.txt", "b.txt"}));
}

TEST(FaultEnvTest, CountsTheCallsOfEachFileApart) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "names");
  WriteFileBytes(dir / "frostled-party.txt", "pairs");
  FaultEnv env;
  // The second write to the results file, not the second write of all.
  env.Inject(FaultEnv::Fail(Op::kWrite, "frostled-party.txt", ENOSPC, 2));
  const int names = env.Open((dir / "party.txt").c_str(), O_WRONLY, 0);
  const int results =
      env.Open((dir / "frostled-party.txt").c_str(), O_WRONLY, 0);
  EXPECT_EQ(env.Write(names, "a", 1), 1);
  EXPECT_EQ(env.Write(names, "b", 1), 1);
  EXPECT_EQ(env.Write(results, "c", 1), 1);
  EXPECT_EQ(env.Write(names, "d", 1), 1);
  // This is the fifth write of all but the second to the results file, so the fault with nth 2
  // answers it. The three writes to party.txt did not move its count.
  EXPECT_EQ(env.Write(results, "e", 1), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(env.Write(results, "f", 1), 1);
  EXPECT_EQ(env.Close(names), 0);
  EXPECT_EQ(env.Close(results), 0);
  // Neither file was opened with O_TRUNC or O_APPEND, so the writes overlay the start: "a", "b"
  // and "d" turn "names" into "abdes". In the other file the failed "e" leaves the offset alone,
  // so "c" and "f" land side by side and "pairs" becomes "cfirs".
  EXPECT_EQ(ReadFileBytes(dir / "party.txt"), "abdes");
  EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"), "cfirs");
  EXPECT_EQ(env.CallsOf(Op::kWrite, "party.txt").size(), 3u);
  EXPECT_EQ(env.CallsOf(Op::kWrite, "frostled-party.txt").size(), 3u);
  EXPECT_EQ(env.CallsOf(Op::kWrite).size(), 6u);
}

TEST(FaultEnvTest, NamesAFileByItsLastPathComponents) {
  const struct {
    const char* file;
    const char* path;
    bool names;
  } cases[] = {
      {"", "/any/path", true},
      {"party.txt", "party.txt", true},
      {"party.txt", "/tmp/x/party.txt", true},
      {"x/party.txt", "/tmp/x/party.txt", true},
      {"party.txt", "/tmp/x/frostled-party.txt", false},
      {"party", "/tmp/x/party.txt", false},
      {"/tmp/x/party.txt", "/tmp/x/party.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " in " + c.path);
    // A new env for each case, so that no fault or count carries over from the case before.
    FaultEnv env;
    env.Inject(FaultEnv::Fail(Op::kFstatat, c.file, ELOOP));
    struct stat info;
    // The paths need not exist. Where the fault does not match, the real call is made and may fail
    // too, say with ENOENT; comparing with ELOOP tells the two apart.
    EXPECT_EQ(env.Fstatat(AT_FDCWD, c.path, &info, 0) == -1 && errno == ELOOP,
              c.names);
    // CallsOf() has to follow the same matching rule as the faults.
    EXPECT_EQ(env.CallsOf(Op::kFstatat, c.file).size(), c.names ? 1u : 0u);
  }
}

TEST(FaultEnvTest, FaultsTimesCallsInARowFromTheNth) {
  FaultEnv env;
  // From the 2nd call, 3 in a row: calls 2, 3 and 4 fail, and the 5th is real again.
  env.Inject(FaultEnv::Fail(Op::kGetRandom, "", EINTR, 2, 3));
  std::vector<int> errors;
  char byte;
  for (int i = 0; i < 6; ++i) {
    // A successful call need not touch errno, so without this the EINTR of the fourth call would
    // be noted for the fifth as well.
    errno = 0;
    env.GetRandom(&byte, 1, 0);
    errors.push_back(errno);
  }
  EXPECT_EQ(errors, (std::vector<int>{0, EINTR, EINTR, EINTR, 0, 0}));
}

TEST(FaultEnvTest, ShortensTransfersToWhatItAccepts) {
  TempDir dir;
  WriteFileBytes(dir / "in.txt", "0123456789");
  FaultEnv env;
  env.Inject(FaultEnv::Shorten(Op::kRead, "in.txt", 3, 1, FaultEnv::kAlways));
  // Covers just the first write, and the fault after it the second. Each fault keeps its own count
  // of the writes to out.txt, so the second one sees the first write go by before its turn.
  env.Inject(FaultEnv::Shorten(Op::kWrite, "out.txt", 4));
  // More than asked is clamped to what was asked.
  env.Inject(FaultEnv::Shorten(Op::kWrite, "out.txt", 100, 2));
  const int in = env.Open((dir / "in.txt").c_str(), O_RDONLY, 0);
  char text[16];
  std::vector<ssize_t> got;
  // Ten bytes in steps of at most 3 come as 3, 3, 3 and 1. The read after that gives 0 for the end
  // of the file, which ends the loop and is not stored.
  for (ssize_t n; (n = env.Read(in, text, sizeof text)) > 0;) got.push_back(n);
  EXPECT_EQ(got, (std::vector<ssize_t>{3, 3, 3, 1}));
  const int out = env.Open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT, 0600);
  EXPECT_EQ(env.Write(out, "abcdefgh", 8), 4);
  EXPECT_EQ(env.Write(out, "ij", 2), 2);
  env.Close(in);
  env.Close(out);
  EXPECT_EQ(ReadFileBytes(dir / "out.txt"), "abcdij");
  // The record holds the size asked, 8, and not the 4 bytes that were let through.
  EXPECT_EQ(env.CallsOf(Op::kWrite)[0].size, 8u);
}

TEST(FaultEnvTest, NamesAFileOpenedInAFolderByTheFolderAndItsName) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "slips").c_str(), 0700), 0);
  FaultEnv env;
  env.Inject(FaultEnv::Fail(Op::kWrite, "slips/Anna", EIO));
  env.Inject(FaultEnv::Fail(Op::kRenameat2, "slips/Bert", EXDEV));
  const int slips = env.Open((dir / "slips").c_str(), O_RDONLY, 0);
  // env knows the path of slips from the Open above, so this descriptor is known by a path ending
  // in "slips/Anna", which the write fault names.
  const int anna = env.Openat(slips, "Anna", O_WRONLY | O_CREAT, 0600);
  EXPECT_EQ(env.Write(anna, "x", 1), -1);
  EXPECT_EQ(errno, EIO);
  // A rename is named by either of its paths.
  EXPECT_EQ(env.Renameat2(slips, "Anna", slips, "Bert", 0), -1);
  EXPECT_EQ(errno, EXDEV);
  // No fault names Carl, so this rename really happens. The descriptor anna keeps the path it was
  // opened with, which is why the close fault below still has to say "slips/Anna".
  EXPECT_EQ(env.Renameat2(slips, "Anna", slips, "Carl", 0), 0);
  // A failed close still releases the descriptor.
  env.Inject(FaultEnv::Fail(Op::kClose, "slips/Anna", EIO));
  EXPECT_EQ(env.Close(anna), -1);
  // Asks the kernel directly, past env. Nothing was opened since the close, so the number cannot
  // have been given out again.
  EXPECT_EQ(::fcntl(anna, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
  env.Close(slips);
  EXPECT_EQ(env.CallsOf(Op::kWrite)[0].path, dir / "slips/Anna");
  EXPECT_EQ(env.CallsOf(Op::kRenameat2, "slips/Carl").size(), 1u);
}

TEST(FaultEnvTest, DoesWhatItIsToldBeforeTheNthCallAndThenMakesIt) {
  TempDir dir;
  FaultEnv env;
  std::vector<bool> existed;
  // Made just before the second open of it, which then finds it.
  env.Inject(FaultEnv::Do(
      Op::kOpen, "made.txt", [&] { WriteFileBytes(dir / "made.txt", "x"); },
      2));
  // Runs before every open, and after the action above because it was added later. At the second
  // open the file is therefore written first and then found, which gives false, true, true.
  env.Inject(FaultEnv::Do(
      Op::kOpen, "made.txt",
      [&] { existed.push_back(PathExists(dir / "made.txt")); }, 1,
      FaultEnv::kAlways));
  for (int i = 0; i < 3; ++i) {
    // Without O_CREAT the first open fails, since the file is not there yet.
    const int fd = env.Open((dir / "made.txt").c_str(), O_RDONLY, 0);
    if (fd >= 0) env.Close(fd);
  }
  EXPECT_EQ(existed, (std::vector<bool>{false, true, true}));
  std::vector<ssize_t> results;
  for (const FaultEnv::Record& open : env.CallsOf(Op::kOpen)) {
    results.push_back(open.result >= 0);
  }
  EXPECT_EQ(results, (std::vector<ssize_t>{0, 1, 1}));
}

volatile sig_atomic_t raised = 0;

TEST(FaultEnvTest, RaisesASignalBeforeTheNthCall) {
  struct sigaction count {
  }, before;
  // Written out as an assignment because ++ on a volatile is deprecated in C++20.
  count.sa_handler = [](int) { raised = raised + 1; };
  ASSERT_EQ(::sigaction(SIGUSR1, &count, &before), 0);
  raised = 0;
  FaultEnv env;
  env.Inject(FaultEnv::Raise(Op::kKill, "", SIGUSR1, 2));
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    // Signal 0 only checks that the process can be signalled and sends nothing, so the fault is
    // the one source of SIGUSR1 here.
    env.Kill(::getpid(), 0);
    seen.push_back(static_cast<int>(raised));
  }
  ::sigaction(SIGUSR1, &before, nullptr);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 1}));
}

TEST(FaultEnvTest, RunsTheClockAheadAsTold) {
  FaultEnv env;
  env.AdvanceClock(std::chrono::milliseconds(1500));
  env.AdvanceClock(std::chrono::hours(1));
  struct timespec real, ahead;
  // The real clock is read first, so the time between the two readings can only widen the
  // difference. It is at least 1.5 s + 3600 s = 3601500 ms, and the upper bound leaves half a
  // second for a slow run.
  ASSERT_EQ(::clock_gettime(CLOCK_MONOTONIC, &real), 0);
  ASSERT_EQ(env.ClockGettime(CLOCK_MONOTONIC, &ahead), 0);
  const auto since = [](const timespec& time) {
    return std::chrono::seconds(time.tv_sec) +
           std::chrono::nanoseconds(time.tv_nsec);
  };
  EXPECT_GE(since(ahead) - since(real), std::chrono::milliseconds(3601500));
  EXPECT_LT(since(ahead) - since(real), std::chrono::seconds(3602));
  // The extra half second can push the nanoseconds over a full second: 0.7 s + 0.5 s has to become
  // one more second and 0.2 s.
  EXPECT_LT(ahead.tv_nsec, 1'000'000'000);
}

}  // namespace
}  // namespace frostle
