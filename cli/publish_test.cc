// SPDX-License-Identifier: MIT
#include "draw/publish.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "slips/slips.h"
#include "testing/cli_test_util.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;
using Op = FaultEnv::Op;

// Uses lstat(), so a symbolic link is described itself and not its target. When the call fails,
// the test is marked failed but goes on with an info of all zeros.
struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(PublishTest, ANewResultsFileIsPrivateWhateverTheUmask) {
  // A mask of 0 takes no bits away, while 0277 takes the owner's write bit too: a file created
  // with 0600 would come out as 0400. The 0600 expected below thus cannot come from the mode given
  // at creation alone.
  for (mode_t mask : {0, 022, 0277}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    WriteFileBytes(dir / "party.txt", kFiveNames);
    // The mask belongs to the whole process, and RunCli() runs within it. It is put back before
    // the ASSERT, which would leave the test at once and pass the mask on to later tests.
    const mode_t old_mask = ::umask(mask);
    const CliRun run = RunCli({"-s1", dir / "party.txt"});
    ::umask(old_mask);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(StatOf(dir / "frostled-party.txt").st_mode & 07777, 0600u);
    // The two are the names file and the results.
    EXPECT_EQ(Tree(dir.path()).size(), 2u) << "a temporary file is left";
  }
}

TEST(PublishTest, AnEarlierResultsFileKeepsItsModeAndOwner) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  const std::string results = dir / "frostled-party.txt";
  // The old text is longer than the new, so results written over it without cutting it off would
  // leave a tail, and the comparison of the bytes below would fail.
  WriteFileBytes(results, "last year's results, much longer than this year's");
  ASSERT_EQ(::chmod(results.c_str(), 0644), 0);
  // Only root may give a file away; anyone else keeps their own.
  const bool root = ::geteuid() == 0;
  // For root the owner set here differs from the one that a newly created file would get, so the
  // check shows that the owner was carried over. For other users the ids are their own, and only
  // the mode is really put to the test.
  const uid_t owner = root ? 65534 : ::geteuid();
  const gid_t group = root ? 65534 : ::getegid();
  ASSERT_EQ(::chown(results.c_str(), owner, group), 0);
  const CliRun run = RunCli({"-s1", dir / "party.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(results), kSeedOneResults);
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
    WriteFileBytes(dir / "party.txt", kFiveNames);
    ASSERT_EQ(::mkdir((dir / "2026").c_str(), 0755), 0);
    const CliRun run =
        RunCli({option, dir / "2026/pairs.tsv", "-s1", dir / "party.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Wrote the pairs to \"" + (dir / "2026/pairs.tsv") + "\"\n");
    // Comparing the whole tree also shows that no frostled-party.txt was written beside the names
    // file, where the results go without the option.
    EXPECT_EQ(Tree(dir.path()),
              (std::map<std::string, std::string>{
                  {"party.txt", std::string(kFiveNames)},
                  {"2026", "<folder>"},
                  {"2026/pairs.tsv", std::string(kSeedOneResults)}}));
  }
}

// One thing that may stand in the way of the results. The scene is a plain function pointer, so
// its lambda can capture nothing and gets the folder as an argument; paths in args and message
// write DIR for it, since the folder is not known until the test runs.
struct RefusalCase {
  const char* what;
  // Sets the scene in dir, beside dir/names.txt.
  void (*scene)(const TempDir& dir);
  // Before the names file's path; DIR stands for dir.
  Args args;
  // After "frostle-draw: "; DIR stands for dir.
  std::string message;
};

// GoogleTest prints a parameter with this operator when a case fails; without it, the message
// would show the raw bytes of the struct.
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
  // GTEST_SKIP in a scene returns from the scene's lambda only, so the test has to ask for itself
  // whether to go on.
  if (IsSkipped()) return;
  // Taken after the scene is set, so that what the scene made counts as unchanged.
  const std::map<std::string, std::string> before = Tree(dir.path());
  // Slips are asked for in each case, so that a run which put them in place before it looked at
  // the results path would be caught.
  Args args{"--slips", dir / "slips"};
  for (const std::string& arg : c.args) args.push_back(InDir(arg, dir));
  args.push_back(dir / "names.txt");
  FaultEnv env;
  CliRun run;
  {
    ScopedEnv scoped(env);
    run = RunCli(args);
  }
  // A file that was made and removed again would not show in the comparison of the trees below, so
  // the calls that change something are counted as well.
  EXPECT_EQ(Changes(env), 0u) << "something was written first";
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "frostle-draw: " + InDir(c.message, dir) + "\n");
  EXPECT_EQ(Tree(dir.path()), before);
}

// The target is stored as given and is resolved from the folder of the link, so "names.txt" means
// the names file in dir, and "nowhere" means nothing at all.
void Link(const TempDir& dir, const char* target) {
  ASSERT_EQ(::symlink(target, (dir / "frostled-names.txt").c_str()), 0);
}

// The last argument makes what the end of each test's name, so it must be unique in the list and
// hold only letters, digits and underscores.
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
                      // A hard link is a regular file with a different path, so neither the check
                      // for symbolic links nor a comparison of paths would notice it. Only the
                      // identity of the file itself tells that it is the names file.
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
                      // Here the --avoid path is the link, and a regular file stands at the
                      // results path. The two paths differ, so the clash shows only once the link
                      // is followed.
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
                      // The slips folder stands ready and empty, and the refusal expected is that
                      // of the results path inside it, not of the folder.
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
  // Check() returns the reason for a refusal as text, or an empty string when the path may be
  // used.
  EXPECT_EQ(results.Check(path, false), std::strerror(EACCES));
  // A single attempt to open the file has to settle it: the refusal is not followed by another try
  // in some other way.
  EXPECT_EQ(env.CallsOf(Op::kOpenat, "frostled-party.txt").size(), 1u);
  EXPECT_EQ(Changes(env), 0u);
  EXPECT_EQ(ReadFileBytes(path), "last year's");
}

TEST(PendingFileTest, NeverReplacesAFileThatAppearsUnderNoClobber) {
  // Both ways of giving the file its name have to refuse an existing one. With the injected
  // EINVAL, renameat2() is of no use and the name has to be given by a link, which fails by itself
  // when the name is taken.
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
      // The inner scope ends the PendingFile before the tree is looked at, so a temporary file
      // that outlives it would be found there.
      PendingFile results;
      // The path is still free at this point, so Check() has nothing to refuse even under
      // no-clobber, which the true asks for.
      ASSERT_EQ(results.Check(path, true), "");
      ASSERT_EQ(results.Create(), "");
      results.file().Put("this year's");
      results.file().Close();
      results.Stage({});
      // The file appears after Check(), Create() and Stage() have all passed, so only Publish()
      // itself can still notice it. A look at the path beforehand would leave just such a gap.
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
  WriteFileBytes(dir / "party.txt", kFiveNames);
  FaultEnv env;
  // As for anyone but root in a folder of mode -wx: the results' and the
  // slips' folder cannot be opened for reading.
  // Each is opened to read first, and then only to work in.
  env.Inject(FaultEnv::Fail(Op::kOpenat, dir.path(), EACCES, 1));
  // The results and the slips folder both go into dir, so it is opened four times: calls 1 and 2
  // for one output, 3 and 4 for the other. Failing calls 1 and 3 sends each output to its second
  // way of opening.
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
    // A descriptor opened only to work in a folder cannot be synced, and fsync() answers EBADF.
    // The run has to take this as no failure, as its status of 0 shows.
    not_synced += call.error == EBADF;
  }
  EXPECT_EQ(not_synced, 2u) << "the folders were synced after all";
  const std::map<std::string, std::string> tree = Tree(dir.path());
  // The names file, the results, the slips folder and its five slips make eight, so no temporary
  // is left.
  EXPECT_EQ(tree.size(), 8u) << ::testing::PrintToString(tree);
  EXPECT_EQ(tree.at("slips/A.txt"),
            "Hello A, you are the Secret Santa of E!\n");
}

// The calls of env that op names, as "op path [new path]", with "DIR" for
// dir and "TEMP1", "TEMP2"... for the temporary names, by first use.
std::vector<std::string> Shown(const FaultEnv& env, const TempDir& dir,
                               const std::set<Op>& ops) {
  // Temporary names hold a process id and so differ from run to run; the labels make the calls
  // comparable with a fixed list.
  std::map<std::string, std::string> temporaries;
  auto shown = [&](std::string path) {
    if (path.starts_with(dir.path())) {
      path = "DIR" + path.substr(dir.path().size());
    }
    const size_t at = path.find("/.frostle-");
    if (at == std::string::npos) return path;
    // With no further slash, find() gives npos and the name runs to the end of the path. In
    // "DIR/.frostle-12-1/Anna.txt", at is 3 and end is 17, so name is ".frostle-12-1" and the path
    // becomes "DIR/TEMP1/Anna.txt".
    const size_t end = std::min(path.find('/', at + 1), path.size());
    const std::string name = path.substr(at + 1, end - at - 1);
    if (!temporaries.contains(name)) {
      // The right side of an assignment is evaluated first, so size() does not yet count the new
      // entry: the first name gets TEMP1, the next TEMP2.
      temporaries[name] = "TEMP" + std::to_string(temporaries.size() + 1);
    }
    return path.replace(at + 1, name.size(), temporaries[name]);
  };
  std::vector<std::string> calls;
  for (const FaultEnv::Record& call : env.calls()) {
    // Calls left out here are not passed to shown() either, so the numbers of the labels depend on
    // which operations are asked for.
    if (ops.contains(call.op)) {
      calls.push_back(
          ::testing::PrintToString(call.op) + " " + shown(call.path) +
          (call.new_path.empty() ? "" : " " + shown(call.new_path)));
    }
  }
  return calls;
}

TEST(PublishTest, NamesNothingUntilAllIsWrittenAndSynced) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  WriteFileBytes(dir / "frostled-party.txt", "last year's");
  FaultEnv env;
  {
    ScopedEnv scoped(env);
    ASSERT_EQ(RunCli({"--slips", dir / "slips", dir / "party.txt"}).status, 0);
  }
  // The contents are synced before the renames that put them at their final paths, so a crash in
  // between cannot leave a final name on data that never reached the disk. The slips go in place
  // before the results. After the swap, TEMP2 names last year's file, and that is what unlinkat
  // removes.
  EXPECT_EQ(Shown(env, dir,
                  {Op::kWrite, Op::kFsync, Op::kRenameat2, Op::kLinkat,
                   Op::kUnlinkat}),
            (std::vector<std::string>{
                "write DIR/.",  // the unnamed results file
                "fsync DIR/.",
                "write DIR/TEMP1/.",  // the unnamed slips
                "write DIR/TEMP1/.",
                "linkat DIR/./ DIR/TEMP2",  // and so the writing is done
                "linkat DIR/TEMP1/./ DIR/TEMP1/Anna.txt",
                "linkat DIR/TEMP1/./ DIR/TEMP1/Bert.txt",
                "fsync DIR/TEMP1/.",  // each slip
                "fsync DIR/TEMP1/.",
                "fsync DIR/TEMP1",  // their names
                "renameat2 DIR/TEMP1 DIR/slips",
                "fsync DIR/.",  // the results, with last year's mode
                "renameat2 DIR/TEMP2 DIR/frostled-party.txt",  // swapped,
                "unlinkat DIR/TEMP2",                          // and gone
                "fsync DIR",
                "fsync DIR",
            }));
}

TEST(PublishTest, WritesTheSlipsInTheGiversOrder) {
  TempDir dir;
  // The names are not in alphabetical order, so slips written in sorted order would be told apart
  // from slips in the order of the file.
  WriteFileBytes(dir / "party.txt", "Carl\nAnna\nBert\n");
  FaultEnv env;
  {
    ScopedEnv scoped(env);
    ASSERT_EQ(RunCli({"--slips", dir / "slips", dir / "party.txt"}).status, 0);
  }
  std::vector<std::string> named;
  for (const FaultEnv::Record& call : env.CallsOf(Op::kLinkat)) {
    named.push_back(call.new_path.substr(call.new_path.rfind('/') + 1));
  }
  // Each output file starts without a name and gets one by linkat(): the results first, then the
  // three slips.
  ASSERT_EQ(named.size(), 4u);
  named.erase(named.begin());  // the results
  EXPECT_EQ(named,
            (std::vector<std::string>{"Carl.txt", "Anna.txt", "Bert.txt"}));
}

// What stands beside the outputs while they are written, and what a
// SIGKILL then leaves, is private, whatever the earlier file's mode.
TEST(PublishTest, KeepsTheTemporariesPrivateUntilTheyArePublished) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  WriteFileBytes(dir / "frostled-party.txt", "last year's");
  ASSERT_EQ(::chmod((dir / "frostled-party.txt").c_str(), 0644), 0);
  // Filled while the run is under way, by the action injected below, since the temporary names are
  // gone once the run ends.
  std::map<std::string, mode_t> modes;
  FaultEnv env;
  // Once all are named, before the first goes in place.
  env.Inject(FaultEnv::Do(Op::kRenameat2, "", [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename();
      // The names file and last year's results, which has mode 0644, stand in the same folder and
      // are not meant here.
      if (!name.starts_with(".frostle-")) continue;
      // The keys tell only the kind, because the temporary names change from run to run.
      modes[entry.is_directory() ? "folder" : "file"] =
          StatOf(entry.path()).st_mode & 07777;
      if (entry.is_directory()) {
        for (const auto& slip : std::filesystem::directory_iterator(entry)) {
          modes["slip " + slip.path().filename().string()] =
              StatOf(slip.path()).st_mode & 07777;
        }
      }
    }
  }));
  {
    ScopedEnv scoped(env);
    ASSERT_EQ(RunCli({"--slips", dir / "slips", dir / "party.txt"}).status, 0);
  }
  EXPECT_EQ(modes, (std::map<std::string, mode_t>{{"file", 0600},
                                                  {"folder", 0700},
                                                  {"slip A.txt", 0600},
                                                  {"slip B.txt", 0600},
                                                  {"slip C.txt", 0600},
                                                  {"slip D.txt", 0600},
                                                  {"slip E.txt", 0600}}));
  // The earlier file's mode is on the results in the end, although their temporary file was still
  // at 0600 when the first rename began.
  EXPECT_EQ(StatOf(dir / "frostled-party.txt").st_mode & 07777, 0644u);
}

TEST(PublishTogetherTest, TakesBackWhatWentInPlaceWhenALaterOutputCannot) {
  TempDir dir;
  PendingFolder slips;
  PendingFile results;
  ASSERT_EQ(slips.Check(dir / "slips"), "");
  // The true asks for no-clobber, which is what makes the file written further down a reason to
  // refuse.
  ASSERT_EQ(results.Check(dir / "pairs.txt", true), "");
  ASSERT_EQ(slips.Create(), "");
  slips.Add("Anna.txt", "a slip");
  slips.Stage({});
  ASSERT_EQ(results.Create(), "");
  results.file().Put("pairs");
  results.file().Close();
  results.Stage({});
  WriteFileBytes(dir / "pairs.txt", "written meanwhile");
  // The order of the array matters: the slips go in place first, and the results are refused after
  // that, so there is something to take back.
  PendingOutput* const outputs[] = {&slips, &results};
  const Publishing published = PublishTogether(outputs);
  EXPECT_EQ(published.refused, &results);
  EXPECT_EQ(published.reason, kExistsAlready);
  EXPECT_TRUE(published.stuck.empty());
  EXPECT_FALSE(PathExists(dir / "slips")) << "the slips stay in place";
}

TEST(PublishTest, KeepsAsManySlipsOpenAsTheSystemAllows) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  struct rlimit before;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit lowered = before;
  // With a hard limit of 4096, say, the soft limit drops to 512 and the run has to raise it to
  // 4096. With a hard limit of 512 or less the two are equal, nothing could be raised, and the
  // test is skipped.
  lowered.rlim_cur = std::min<rlim_t>(before.rlim_max, 512);
  if (lowered.rlim_cur == before.rlim_max) GTEST_SKIP() << "no room to raise";
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const CliRun run = RunCli({"--slips", dir / "slips", dir / "party.txt"});
  // The limits belong to this process, in which RunCli() works too. They are read before the old
  // ones are put back, and put back before the checks.
  struct rlimit after;
  ::getrlimit(RLIMIT_NOFILE, &after);
  ::setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(after.rlim_cur, before.rlim_max);
}

TEST(PublishTest, RefusesToWriteWhereAnotherRunWrites) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  ASSERT_EQ(::mkdir((dir / "2026").c_str(), 0700), 0);
  // Another run holds the folder of the slips, or of the results.
  for (const std::string held : {"", "/2026"}) {
    SCOPED_TRACE(held);
    // A lock by flock() belongs to the open file description and not to the process, so this one
    // stands in the way of the run's own open of the folder even though both are in one process.
    const int other = ::open((dir.path() + held).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const std::map<std::string, std::string> before = Tree(dir.path());
    const CliRun run = RunCli({"-o", dir / "2026/pairs.txt", "--slips",
                               dir / "slips", dir / "party.txt"});
    ::close(other);
    EXPECT_EQ(run.status, 6);
    // The message names the output whose folder is held: the slips for dir itself, the results for
    // 2026.
    EXPECT_EQ(run.err,
              "frostle-draw: \"" +
                  (held.empty() ? dir / "slips" : dir / "2026/pairs.txt") +
                  "\": Another draw is being saved in the same folder; try "
                  "again once it is done\n");
    EXPECT_EQ(Tree(dir.path()), before);
  }
}

// A process that has ended, for its id.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  // The child leaves with _exit(), which runs no exit handlers and flushes no buffers copied from
  // the test. The parent then waits for it, as an ended child still holds its process id until it
  // has been waited for.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(PublishTest, RemovesWhatKilledRunsLeftInTheFoldersItWritesTo) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  ASSERT_EQ(::mkdir((dir / "2026").c_str(), 0700), 0);
  const std::string dead = std::to_string(EndedProcess());
  const std::string left = ".frostle-" + dead + "-1";
  // Each of these misses one condition for removal: the process with id 1 is running, and the
  // other three names lack the number at the end, go on after it, or have no leading dot.
  const std::map<std::string, std::string> kept = {
      {".frostle-1-1", "of a process that is alive"},
      {".frostle-" + dead, "not a temporary name"},
      {".frostle-" + dead + "-1.txt", "not a temporary name"},
      {"frostle-" + dead + "-1", "not a temporary name"},
  };
  for (const std::string folder : {"", "/2026"}) {
    for (const auto& [name, text] : kept) {
      WriteFileBytes(dir.path() + folder + "/" + name, text);
    }
    WriteFileBytes(dir.path() + folder + "/" + left, "pairs");
    // A killed run may also leave a folder of slips, which can be removed only after what is in
    // it.
    const std::string left_folder =
        dir.path() + folder + "/.frostle-" + dead + "-2";
    ASSERT_EQ(::mkdir(left_folder.c_str(), 0700), 0);
    WriteFileBytes(left_folder + "/Anna.txt", "a slip");
  }
  // This folder lies inside one that is written to but receives no output itself, so the clearing
  // must not go down into it.
  ASSERT_EQ(::mkdir((dir / "untouched").c_str(), 0700), 0);
  WriteFileBytes(dir / "untouched/" + left, "not written to");
  const CliRun run = RunCli({"-s1", "-o", dir / "2026/pairs.txt", "--slips",
                             dir / "slips", dir / "party.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> leftovers;
  for (const auto& [path, bytes] : Tree(dir.path())) {
    // The search leaves out the dot, so that the kept name without one is found too. For a path
    // without a slash, rfind() gives npos, and adding 1 wraps it to 0, which takes the whole path.
    if (path.substr(path.rfind('/') + 1).find("frostle-") !=
        std::string::npos) {
      leftovers.insert(path);
    }
  }
  // Nine paths are expected: the one in the untouched folder, and four kept names in each of the
  // two folders written to.
  std::set<std::string> expected = {"untouched/" + left};
  for (const std::string folder : {"", "2026/"}) {
    for (const auto& [name, text] : kept) expected.insert(folder + name);
  }
  EXPECT_EQ(leftovers, expected);
}

TEST(PublishTest, WritesTheResultsToStandardOutputForDash) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  // The file lies in dir and so counts in the tree below: with the names file, the slips folder
  // and five slips that makes eight, which leaves no room for a results file under the usual name.
  const int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(out, 0);
  const CliRun run = RunProgram(
      {"-s1", "-o", "-", "--slips", dir / "slips", dir / "party.txt"}, out);
  ::close(out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::map<std::string, std::string> tree = Tree(dir.path());
  EXPECT_EQ(tree.size(), 8u) << ::testing::PrintToString(tree);
  // Only the pairs: what was written goes unsaid.
  EXPECT_EQ(tree.at("out"), kSeedOneResults);
  EXPECT_EQ(tree.at("slips/B.txt"),
            "Hello B, you are the Secret Santa of C!\n");
}

// One kind of standard output that is turned down. The test closes the descriptor that open
// returns, and the status and message differ by the stage at which the run gives up.
struct StandardOutputCase {
  const char* what;
  // Opens what standard output goes to, in dir.
  int (*open)(const TempDir& dir);
  std::vector<std::string> args;
  int status;
  std::string err;
};

std::ostream& operator<<(std::ostream& out, const StandardOutputCase& c) {
  return out << c.what;
}

class StandardOutputTest : public ::testing::TestWithParam<StandardOutputCase> {
};

// Standard output that may not take the results is refused before the
// slips go in place, or else they are taken back: nothing changes.
TEST_P(StandardOutputTest, IsRefusedAndNothingChanges) {
  const StandardOutputCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  WriteFileBytes(dir / "last.txt", "Sender\tReceiver\nA\tB\n");
  // Taken before standard output is opened, so a change made by the opening itself would show as
  // well.
  const std::map<std::string, std::string> before = Tree(dir.path());
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(InDir(arg, dir));
  args.insert(args.end(),
              {"-o", "-", "--slips", dir / "slips", dir / "party.txt"});
  const int out = c.open(dir);
  ASSERT_GE(out, 0);
  const CliRun run = RunProgram(args, out);
  ::close(out);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(Tree(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandardOutputTest,
    ::testing::Values(
        StandardOutputCase{
            "the_names_file",
            [](const TempDir& d) {
              // Opened to append and without O_TRUNC, so the names are still there to be read when
              // the run starts and to be compared after it.
              return ::open((d / "party.txt").c_str(), O_WRONLY | O_APPEND);
            },
            {},
            6,
            "frostle-draw: standard output: It is the names file\n"},
        StandardOutputCase{
            "an_avoid_file",
            [](const TempDir& d) {
              // The file is a valid --avoid file of one pair, and is both read through the option
              // and open as standard output.
              return ::open((d / "last.txt").c_str(), O_WRONLY | O_APPEND);
            },
            {"--avoid", "DIR/last.txt"},
            6,
            "frostle-draw: standard output: It is an --avoid file\n"},
        StandardOutputCase{
            "no_clobber",
            [](const TempDir&) { return ::open("/dev/null", O_WRONLY); },
            {"--no-clobber"},
            2,
            "frostle-draw: --no-clobber cannot keep what standard output goes "
            "to (--output=-); the shell's noclobber (set -C) can\n"},
        StandardOutputCase{
            "a_full_disk",
            [](const TempDir&) { return ::open("/dev/full", O_WRONLY); },
            {},
            1,
            "frostle-draw: write error on standard output: No space left on "
            "device\n"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace frostle
