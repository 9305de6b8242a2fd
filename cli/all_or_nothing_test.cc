// SPDX-License-Identifier: MIT
// All or nothing: frostle-draw on a disk that fills up, and on one whose
// calls fail where a real disk will not fail on demand.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cli/draw_cli.h"
#include "slips/slips.h"
#include "testing/cli_test_util.h"
#include "testing/fault_env.h"
#include "testing/small_disk.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;

using Op = FaultEnv::Op;

// The cases below fill these fields by position, so moving one or inserting one in the middle
// shifts the values after it.
struct FaultCase {
  // Becomes the test's name through the lambda that ends the suite, so it must be unique and hold
  // nothing but letters, digits and underscores.
  const char* what;
  // Injected in this order before the run. An empty list is a run without faults, as in
  // into_an_empty_folder.
  std::vector<FaultEnv::Fault> faults;
  // Before the run, beside dir/party.txt: an earlier results file, and an
  // empty slips folder.
  bool earlier_results;
  bool empty_slips_folder;
  // Options of this case alone, put ahead of those that the test gives to each run; --no-clobber
  // is one.
  Args args;
  // With 0 the test expects new results and slips; with another value, the tree as it was. In the
  // cases below, 1 comes from a fault while the files are still being written, 6 from one while
  // they are put in place.
  int status;
  // After "frostle-draw: "; DIR stands for dir. "" for none. A run of
  // status 0 writes everything.
  std::string message;
};

// GoogleTest prints a failing case's parameter with this operator; without it, it would dump the
// struct's bytes.
std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
  return out << c.what;
}

// Needs no set-up of its own: the test makes its folder and its faults afresh for each case.
class PublishFaultTest : public ::testing::TestWithParam<FaultCase> {};

// Faults that a real disk does not make on demand: a run that meets one
// leaves every file as it was; one that can go round it writes everything.
TEST_P(PublishFaultTest, LeavesEveryFileAsItWasOrWritesEverything) {
  const FaultCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  if (c.earlier_results) {
    WriteFileBytes(dir / "frostled-party.txt", "Sender\tReceiver\nA\tB\n");
  }
  if (c.empty_slips_folder) {
    // The mode is deliberately not a usual default, so that the check at the end can tell this
    // folder from one made anew. The umask must leave these bits alone, as 022 does.
    ASSERT_EQ(::mkdir((dir / "slips").c_str(), 0750), 0);
  }
  // Taken after the set-up and before the run: for a failing case this snapshot is the whole
  // expectation, and a successful one changes just the entries it writes.
  std::map<std::string, std::string> expected = Tree(dir.path());
  // A warning does not change this: a run that warns but exits with 0 must still have written the
  // lot.
  if (c.status == 0) {
    expected["frostled-party.txt"] = kSeedOneResults;
    expected["slips"] = "<folder>";
    // Giver, then receiver, as seed 1 draws them. "AE" gives slips/A.txt, with the text that tells
    // A to give to E; the two one-character views are cut from the same literal.
    for (const char* pair : {"AE", "BC", "CB", "DA", "ED"}) {
      expected["slips/" + std::string(1, pair[0]) + ".txt"] =
          SlipText({pair, 1}, {pair + 1, 1});
    }
  }
  FaultEnv env;
  for (const FaultEnv::Fault& fault : c.faults) env.Inject(fault);
  Args args = c.args;
  // The fixed seed makes the draw repeatable, which the comparison with kSeedOneResults and the
  // pairs above relies on.
  args.insert(args.end(), {"-s1", "--slips", dir / "slips", dir / "party.txt"});
  CliRun run;
  {
    // The block ends before the checks, so env stands in for the run alone and not for the test's
    // own look at the files.
    ScopedEnv scoped(env);
    run = RunCli(args);
  }
  EXPECT_EQ(run.status, c.status);
  // Compared whole: with an empty message the run must print nothing at all to its error output,
  // not even a warning.
  EXPECT_EQ(run.err, c.message.empty()
                         ? ""
                         : "frostle-draw: " + InDir(c.message, dir) + "\n");
  // Comparing the whole tree also catches temporary files and folders left behind, not just
  // changes to the files named above.
  EXPECT_EQ(Tree(dir.path()), expected);
  // Guards against a case that passes because its fault was never reached, for example after the
  // program changes the order or number of its calls. Such a change means that the call numbers in
  // the cases need to be counted again.
  for (const FaultEnv::Fault& fault : c.faults) {
    int met = 0;
    for (const FaultEnv::Record& call : env.CallsOf(fault.op, fault.file)) {
      // Adds 1 for a recorded call that ended with the fault's error and 0 for the others, so
      // calls that went through do not count.
      met += call.error == fault.error;
    }
    EXPECT_EQ(met, fault.times) << "the fault on " << fault.op << " of \""
                                << fault.file << "\" was not met";
  }
  // Tree gives a folder as "<folder>" without its mode, so a run that removed the earlier folder
  // and made a new one would pass the comparison above. The mask drops the file type and keeps the
  // permission bits.
  if (c.empty_slips_folder && c.status != 0) {
    struct stat info;
    ASSERT_EQ(::stat((dir / "slips").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u) << "the earlier folder is gone";
  }
}

// Where two faults are listed, both must be met. With EINVAL on slips and EIO on the results, the
// run goes round the first and stops at the second, so the slips go in first and must come out
// again when the results fail. Sync 8 failing still undoes the run with status 6; sync 9 comes
// once everything is in place, so it gives a warning and status 0. EOPNOTSUPP or EISDIR from
// openat, and EINVAL from renameat2, are what systems without these features answer, and the run
// must find another way.
INSTANTIATE_TEST_SUITE_P(
    Cases, PublishFaultTest,
    ::testing::Values(
        FaultCase{"slips_not_renamed",
                  {FaultEnv::Fail(Op::kRenameat2, "slips", EIO)},
                  true,
                  false,
                  {},
                  6,
                  "\"DIR/slips\": Input/output error"},
        FaultCase{"results_not_renamed_after_the_slips",
                  {FaultEnv::Fail(Op::kRenameat2, "frostled-party.txt", EIO)},
                  true,
                  false,
                  {},
                  6,
                  "\"DIR/frostled-party.txt\": Input/output error"},
        FaultCase{"results_not_renamed_after_the_slips_took_a_folder",
                  {FaultEnv::Fail(Op::kRenameat2, "frostled-party.txt", EIO)},
                  true,
                  true,
                  {},
                  6,
                  "\"DIR/frostled-party.txt\": Input/output error"},
        FaultCase{"results_not_renamed_and_folders_not_swapped",
                  {FaultEnv::Fail(Op::kRenameat2, "slips", EINVAL),
                   FaultEnv::Fail(Op::kRenameat2, "frostled-party.txt", EIO)},
                  true,
                  true,
                  {},
                  6,
                  "\"DIR/frostled-party.txt\": Input/output error"},
        FaultCase{"results_not_synced",
                  {FaultEnv::Fail(Op::kFsync, ".", EIO)},
                  true,
                  false,
                  {},
                  1,
                  "Cannot write \"DIR/frostled-party.txt\": Input/output "
                  "error"},
        // Synced: the results (1), the slips A to E (2 to 6), the folder
        // that holds them (7), the results with last year's mode (8).
        FaultCase{"slips_folder_not_synced",
                  {FaultEnv::Fail(Op::kFsync, "", EIO, 7)},
                  true,
                  true,
                  {},
                  1,
                  "Cannot write \"DIR/slips\": Input/output error"},
        FaultCase{"a_slip_not_synced",
                  {FaultEnv::Fail(Op::kFsync, "", EIO, 4)},
                  true,
                  true,
                  {},
                  1,
                  "Cannot write \"DIR/slips/C.txt\": Input/output error"},
        FaultCase{"a_named_slip_not_synced",
                  {FaultEnv::Fail(Op::kOpenat, ".", EOPNOTSUPP, 2),
                   FaultEnv::Fail(Op::kFsync, "D.txt", EIO)},
                  true,
                  false,
                  {},
                  1,
                  "Cannot write \"DIR/slips/D.txt\": Input/output error"},
        FaultCase{"results_not_synced_with_last_years_mode",
                  {FaultEnv::Fail(Op::kFsync, "", EIO, 8)},
                  true,
                  true,
                  {},
                  6,
                  "\"DIR/frostled-party.txt\": Input/output error"},
        FaultCase{"a_slip_not_named",
                  {FaultEnv::Fail(Op::kLinkat, "C.txt", EIO, 1, 2)},
                  true,
                  true,
                  {},
                  1,
                  "Cannot write \"DIR/slips/C.txt\": Input/output error"},
        FaultCase{"folder_not_synced_once_all_are_in_place",
                  {FaultEnv::Fail(Op::kFsync, "", EIO, 9)},
                  true,
                  true,
                  {},
                  0,
                  "warning: \"DIR/slips\" is in place, but its folder could "
                  "not be synced to the disk: Input/output error"},
        FaultCase{"into_an_empty_folder", {}, true, true, {}, 0, ""},
        FaultCase{"no_more_open_files_after_the_first_slip",
                  {FaultEnv::Fail(Op::kOpenat, ".", EMFILE, 3)},
                  true,
                  false,
                  {},
                  0,
                  ""},
        FaultCase{"results_not_named",
                  {FaultEnv::Fail(Op::kLinkat, "", EIO, 1, 2)},
                  true,
                  false,
                  {},
                  1,
                  "Cannot write \"DIR/frostled-party.txt\": Input/output "
                  "error"},
        FaultCase{"no_unnamed_files_and_a_full_disk",
                  {FaultEnv::Fail(Op::kOpenat, ".", EOPNOTSUPP),
                   FaultEnv::Fail(Op::kWrite, "", ENOSPC)},
                  true,
                  false,
                  {},
                  1,
                  "Cannot write \"DIR/frostled-party.txt\": No space left "
                  "on device"},
        FaultCase{"no_unnamed_files",
                  {FaultEnv::Fail(Op::kOpenat, ".", EOPNOTSUPP, 1, 2)},
                  true,
                  false,
                  {},
                  0,
                  ""},
        FaultCase{"no_unnamed_files_on_an_old_kernel",
                  {FaultEnv::Fail(Op::kOpenat, ".", EISDIR, 1, 2)},
                  true,
                  true,
                  {},
                  0,
                  ""},
        FaultCase{"no_unnamed_slips_and_a_full_disk",
                  {FaultEnv::Fail(Op::kOpenat, ".", EOPNOTSUPP, 2),
                   FaultEnv::Fail(Op::kWrite, "B.txt", ENOSPC)},
                  true,
                  true,
                  {},
                  1,
                  "Cannot write \"DIR/slips/B.txt\": No space left on "
                  "device"},
        FaultCase{"no_link_by_descriptor",
                  {FaultEnv::Fail(Op::kLinkat, "", ENOENT)},
                  true,
                  false,
                  {},
                  0,
                  ""},
        FaultCase{
            "no_rename_noreplace_for_the_results",
            {FaultEnv::Fail(Op::kRenameat2, "frostled-party.txt", EINVAL)},
            false,
            false,
            {"--no-clobber"},
            0,
            ""},
        FaultCase{"no_rename_noreplace_for_the_slips",
                  {FaultEnv::Fail(Op::kRenameat2, "slips", EINVAL)},
                  false,
                  false,
                  {},
                  0,
                  ""},
        FaultCase{"no_rename_exchange_for_the_slips",
                  {FaultEnv::Fail(Op::kRenameat2, "slips", EINVAL)},
                  false,
                  true,
                  {},
                  0,
                  ""}),
    [](const auto& info) { return std::string(info.param.what); });

// Files that go into an empty slips folder while the slips are written
// keep it from being taken: it stays, with them, and nothing changes.
TEST(PublishFaultTest, LeavesASlipsFolderThatFilesWentIntoMeanwhile) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  WriteFileBytes(dir / "frostled-party.txt", "last year's");
  ASSERT_EQ(::mkdir((dir / "slips").c_str(), 0750), 0);
  struct stat before;
  // Kept to show afterwards that the folder is the same one, not a copy with equal contents.
  ASSERT_EQ(::stat((dir / "slips").c_str(), &before), 0);
  FaultEnv env;
  // Just before the slips go in.
  env.Inject(FaultEnv::Do(Op::kRenameat2, "slips", [&] {
    // The folder was empty when the run began, so a check made at the start alone would miss this
    // file; it appears at the moment the slips are to take the folder's place.
    WriteFileBytes(dir / "slips/mine.txt", "mine");
  }));
  CliRun run;
  {
    ScopedEnv scoped(env);
    run = RunCli({"-s1", "--slips", dir / "slips", dir / "party.txt"});
  }
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.err, "frostle-draw: \"" + (dir / "slips") +
                         "\": Holds files already; the slips need a new or "
                         "empty folder\n");
  // The new file stays, last year's results are not replaced although the slips failed late, and
  // no slip or temporary folder is left.
  EXPECT_EQ(Tree(dir.path()), (std::map<std::string, std::string>{
                                  {"party.txt", std::string(kFiveNames)},
                                  {"frostled-party.txt", "last year's"},
                                  {"slips", "<folder>"},
                                  {"slips/mine.txt", "mine"}}));
  struct stat after;
  ASSERT_EQ(::stat((dir / "slips").c_str(), &after), 0);
  // The inode number tells the original folder from one rebuilt under the same name, which the
  // tree cannot show.
  EXPECT_EQ(after.st_ino, before.st_ino) << "not the same folder";
  EXPECT_EQ(after.st_mode, before.st_mode);
}

struct FullDiskCase {
  const char* what;
  // Pages left free once the set-up is written. The results and each slip take one, in the order
  // results, A, B, C, D, E, so 3 pages hold the results, A and B, and C is the first that does not
  // fit.
  size_t free_pages;
  bool empty_slips_folder;
  // After "frostle-draw: "; DIR stands for the disk.
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const FullDiskCase& c) {
  return out << c.what;
}

// SmallDiskTest is a test fixture already, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class FullDiskTest : public SmallDiskTest,
                     public ::testing::WithParamInterface<FullDiskCase> {};

// A disk that fills up part-way leaves every file as it was: the earlier
// results and slips byte for byte, and no temporary file or folder.
TEST_P(FullDiskTest, LeavesEveryFileAsItWas) {
  const FullDiskCase& c = GetParam();
  WriteFileBytes(disk_ / "party.txt", kFiveNames);
  WriteFileBytes(disk_ / "frostled-party.txt", "Sender\tReceiver\nA\tB\n");
  ASSERT_EQ(::mkdir((disk_ / "slips-2025").c_str(), 0700), 0);
  // A folder that the run is not told about, there to show that a failing run leaves its
  // neighbours alone too.
  WriteFileBytes(disk_ / "slips-2025/A",
                 "Hello A, you are the Secret Santa of B!\n");
  if (c.empty_slips_folder) {
    ASSERT_EQ(::mkdir((disk_ / "slips").c_str(), 0700), 0);
  }
  // Must follow the set-up files, which need room themselves, and come before the snapshot, so
  // that whatever it puts on the disk is in both trees.
  LeaveFree(c.free_pages);
  const std::map<std::string, std::string> before = Tree(disk_.path());
  // No FaultEnv here: the error comes from the disk itself.
  const CliRun run =
      RunCli({"-s1", "--slips", disk_ / "slips", disk_ / "party.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "frostle-draw: " + InDir(c.message, disk_) + "\n");
  EXPECT_EQ(Tree(disk_.path()), before);
}

// The message names the first file that finds no room, so these cases also pin the order of
// writing: results first, then the slips from A to E.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullDiskTest,
    ::testing::Values(
        FullDiskCase{"results", 0, false,
                     "Cannot write \"DIR/frostled-party.txt\": No space left "
                     "on device"},
        FullDiskCase{"first_slip", 1, false,
                     "Cannot write \"DIR/slips/A.txt\": No space left on "
                     "device"},
        FullDiskCase{"third_slip", 3, false,
                     "Cannot write \"DIR/slips/C.txt\": No space left on "
                     "device"},
        FullDiskCase{"last_slip_into_an_empty_folder", 5, true,
                     "Cannot write \"DIR/slips/E.txt\": No space left on "
                     "device"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SmallDiskTest, TakesJustTheRoomOfTheResultsAndTheSlips) {
  WriteFileBytes(disk_ / "party.txt", kFiveNames);
  // One page for the results and five for the slips. With 5 the run fails at E, as the last case
  // above shows; needing more than 6 would mean that it keeps extra copies while it writes.
  LeaveFree(6);
  const CliRun run =
      RunCli({"-s1", "--slips", disk_ / "slips", disk_ / "party.txt"});
  // Ends the test on failure, since at() below would throw if the slip were missing.
  ASSERT_EQ(run.status, 0) << run.err;
  const std::map<std::string, std::string> tree = Tree(disk_.path());
  // The names file, the results, the slips folder and five slips make eight of these; a temporary
  // file left behind would push the count past nine.
  EXPECT_EQ(tree.size(), 9u) << ::testing::PrintToString(tree);
  // The same pair as "CB" in the fault test, since the seed and the names are the same.
  EXPECT_EQ(tree.at("slips/C.txt"),
            "Hello C, you are the Secret Santa of B!\n");
}

}  // namespace
}  // namespace frostle
