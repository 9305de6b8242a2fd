// SPDX-License-Identifier: MIT
#include "draw/publish.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "draw/io_error.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Op = FaultEnv::Op;
using Files = std::map<std::string, std::string>;

// Writes text as the file to go to path, and stages it.
void StageFile(PendingFile& file, const std::string& path,
               std::string_view text) {
  ASSERT_EQ(file.Check(path, false), "");
  ASSERT_EQ(file.Create(), "");
  file.file().Put(text);
  file.file().Close();
  file.Stage({});
}

// Writes a slip for each name in the folder to go to path, and stages it.
void StageFolder(PendingFolder& folder, const std::string& path,
                 const std::vector<std::string>& names) {
  ASSERT_EQ(folder.Check(path), "");
  ASSERT_EQ(folder.Create(), "");
  for (const std::string& name : names) folder.Add(name, "a slip");
  folder.Stage({});
}

// The calls of env from the from-th on that ops name and that succeeded,
// as "op path", with "DIR" for dir and "TEMP" for a temporary name; fsync
// only of folders.
std::vector<std::string> Shown(const FaultEnv& env, size_t from,
                               const TempDir& dir, const std::set<Op>& ops) {
  const auto shown = [&](std::string path) {
    path.replace(0, dir.path().size(), "DIR");
    const size_t at = path.find("/.frostle-");
    return at == std::string::npos ? path : path.substr(0, at) + "/TEMP";
  };
  std::vector<std::string> calls;
  for (size_t k = from; k < env.calls().size(); ++k) {
    const FaultEnv::Record& call = env.calls()[k];
    struct stat info;
    if (!ops.contains(call.op) || call.result != 0 ||
        (call.op == Op::kFsync &&
         (::stat(call.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))) {
      continue;
    }
    calls.push_back(::testing::PrintToString(call.op) + " " + shown(call.path) +
                    (call.new_path.empty() ? "" : " " + shown(call.new_path)));
  }
  return calls;
}

// Slips and a PDF in one folder, the results in another.
class TwoFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir((dir_ / "a").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir_ / "b").c_str(), 0700), 0);
    StageFolder(slips_, dir_ / "a/slips", {"Anna.txt", "Bert.txt"});
    StageFile(pdf_, dir_ / "a/print.pdf", "%PDF");
    StageFile(results_, dir_ / "b/pairs.txt", "pairs");
  }

  TempDir dir_;
  FaultEnv env_;
  ScopedEnv scoped_{env_};
  PendingFolder slips_;
  PendingFile pdf_, results_;
  PendingOutput* const outputs_[3] = {&slips_, &pdf_, &results_};
};

// A crash never leaves an output on the disk and one put in place before
// it not: a folder is synced before an output goes into another one.
TEST_F(TwoFoldersTest, SyncsEachFolderBeforeAnOutputGoesIntoAnother) {
  const size_t from = env_.calls().size();
  const Publishing published = PublishTogether(outputs_);
  ASSERT_EQ(published.refused, nullptr) << published.reason;
  EXPECT_TRUE(published.unsynced.empty());
  EXPECT_EQ(Shown(env_, from, dir_, {Op::kRenameat2, Op::kFsync}),
            (std::vector<std::string>{
                "renameat2 DIR/a/TEMP DIR/a/slips",
                "renameat2 DIR/a/TEMP DIR/a/print.pdf",
                "fsync DIR/a",  // both, before the results go into b
                "renameat2 DIR/b/TEMP DIR/b/pairs.txt",
                "fsync DIR/a",  // once all are in place
                "fsync DIR/a",
                "fsync DIR/b",
            }));
  EXPECT_EQ(ReadFileBytes(dir_ / "b/pairs.txt"), "pairs");
}

TEST_F(TwoFoldersTest, TakesEverythingBackWhenAFolderCannotBeSynced) {
  env_.Inject(FaultEnv::Fail(Op::kFsync, "a", EIO));
  const Publishing published = PublishTogether(outputs_);
  EXPECT_EQ(published.refused, &pdf_);
  EXPECT_EQ(published.reason,
            std::string(kFolderNotSynced) + ": " + std::strerror(EIO));
  EXPECT_TRUE(published.stuck.empty());
  EXPECT_EQ(env_.CallsOf(Op::kRenameat2, "pairs.txt").size(), 0u)
      << "the results went in place";
  EXPECT_FALSE(PathExists(dir_ / "a/slips"));
  EXPECT_FALSE(PathExists(dir_ / "a/print.pdf"));
}

// The file goes to the disk with the mode and owner it keeps, before it
// goes in place; an owner that only root may give is not given.
TEST(PendingFileTest, SyncsTheEarlierModeAndOwnerBeforeTheRename) {
  for (const int chown_error : {0, EPERM}) {
    SCOPED_TRACE(chown_error);
    TempDir dir;
    const std::string path = dir / "pairs.txt";
    WriteFileBytes(path, "last year's");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    FaultEnv env;
    if (chown_error) env.Inject(FaultEnv::Fail(Op::kFchown, "", chown_error));
    ScopedEnv scoped(env);
    PendingFile results;
    StageFile(results, path, "pairs");
    const size_t from = env.calls().size();
    ASSERT_EQ(results.Publish(), "");
    results.Commit();
    std::vector<Op> ops;
    for (size_t k = from; k < env.calls().size(); ++k) {
      const Op op = env.calls()[k].op;
      if (op == Op::kFchown || op == Op::kFchmod || op == Op::kFsync ||
          op == Op::kRenameat2) {
        ops.push_back(op);
      }
    }
    EXPECT_EQ(ops, (std::vector<Op>{Op::kFchown, Op::kFchmod, Op::kFsync,
                                    Op::kRenameat2}));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFileBytes(path), "pairs");
  }
}

// Each slip is synced on its own: a failure names the slip, and nothing is
// left behind.
TEST(PendingFolderTest, NamesTheSlipThatCannotBeSynced) {
  const std::vector<std::string> names = {"Anna.txt", "Bert.txt", "Carl.txt"};
  for (int nth = 1; nth <= 3; ++nth) {
    SCOPED_TRACE(nth);
    TempDir dir;
    FaultEnv env;
    env.Inject(FaultEnv::Fail(Op::kFsync, ".", EIO, nth));
    ScopedEnv scoped(env);
    {
      PendingFolder slips;
      try {
        StageFolder(slips, dir / "slips", names);
        ADD_FAILURE() << "staged";
      } catch (const IoError& error) {
        EXPECT_EQ(error.path(), dir / "slips/" + names[nth - 1]);
        EXPECT_EQ(error.error_number(), EIO);
      }
    }
    EXPECT_EQ(Tree(dir.path()), Files{});
  }
}

// A temporary name of a process that cannot exist, dead by its number.
constexpr char kLeftover[] = ".frostle-99999999-1";

struct LockCase {
  const char* what;
  int flock_error;       // of our lock; 0 for none
  bool locked_by_other;  // a live run elsewhere holds the folder
  std::string reason;    // of Lock()
  bool removed;
};

std::ostream& operator<<(std::ostream& out, const LockCase& c) {
  return out << c.what;
}

class FolderLocksTest : public ::testing::TestWithParam<LockCase> {};

// What a dead run left is removed only under the folder's lock: without
// it, the process id may name a live run on another machine or in another
// PID namespace.
TEST_P(FolderLocksTest, RemovesLeftoversOnlyUnderTheLock) {
  const LockCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / kLeftover, "pairs");
  const int other = ::open(dir.path().c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  if (c.locked_by_other) {
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
  }
  FaultEnv env;
  if (c.flock_error) env.Inject(FaultEnv::Fail(Op::kFlock, "", c.flock_error));
  {
    ScopedEnv scoped(env);
    const int folder = ::open(dir.path().c_str(), O_RDONLY);
    FolderLocks locks;
    EXPECT_EQ(locks.Lock(folder), c.reason);
    ::close(folder);
  }
  ::close(other);
  EXPECT_EQ(PathExists(dir / kLeftover), !c.removed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderLocksTest,
    ::testing::Values(
        LockCase{"locked", 0, false, "", true},
        LockCase{"locked_elsewhere", 0, true, std::string(FolderLocks::kBusy),
                 false},
        LockCase{"no_locks", ENOLCK, false, "", false},
        LockCase{"locks_unsupported", EOPNOTSUPP, false, "", false},
        LockCase{"lock_refused", EACCES, false, "", false},
        LockCase{"open_only_to_work_in", EBADF, false, "", false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace frostle
