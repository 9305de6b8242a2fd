// SPDX-License-Identifier: MIT
#include "app/run_draw.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "draw/io_error.h"
#include "draw/random_source.h"
#include "testing/fault_env.h"
#include "testing/small_disk.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Events = std::vector<std::string>;

// Notes every status and box, in order, as one readable line each.
class RecordingReporter : public DrawReporter {
 public:
  void SetStatus(std::string_view text) override {
    events.push_back("status: " + std::string(text));
  }
  void ShowMessageBox(std::string_view text, std::string_view caption,
                      MessageKind kind) override {
    // A warning becomes, for example, "warn [Unknown File] Unable to locate...", so one string
    // comparison covers the icon, caption and text together.
    events.push_back(
        std::string(kind == MessageKind::Plain ? "plain" : "warn") + " [" +
        std::string(caption) + "] " + std::string(text));
  }
  Events events;
};

constexpr const char* kWorking = "status: Frostling the selected file...";

struct CommandCase {
  const char* what;
  const char* content;  // nullptr: no names file at all
  DrawOutcome outcome;
  // The complete list in order: an extra, absent or swapped event fails the comparison.
  Events events;
};

// GoogleTest prints a parameter through this operator when a test fails, so the report shows the
// label instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const CommandCase& c) {
  return out << c.what;
}

class RunDrawTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(RunDrawTest, ReportsEachEndInOrder) {
  const CommandCase& c = GetParam();
  TempDir dir;
  // With null content the path stays unused, which leads to FileNotFound.
  if (c.content) WriteFileBytes(dir / "party.txt", c.content);
  SeedRandomSource(1);
  RecordingReporter reporter;
  EXPECT_EQ(RunDraw(dir / "party.txt", reporter), c.outcome);
  EXPECT_EQ(reporter.events, c.events);
  // Checked in both directions: a completed draw must leave a results file, and each other end
  // must leave none.
  EXPECT_EQ(PathExists(dir / "frostled-party.txt"),
            c.outcome == DrawOutcome::Completed);
}

// The one_name and same_name_twice cases lie on either side of the check for two names: one line
// stops at the count, while "Anna" twice passes it and fails in the pairing. The two_names case
// also shows that lines ending in "\r\n" are accepted. The labels become part of the test names,
// so GoogleTest allows just letters, digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunDrawTest,
    ::testing::Values(
        CommandCase{"missing_file",
                    nullptr,
                    DrawOutcome::FileNotFound,
                    {"warn [Unknown File] Unable to locate selected file!\n\n"
                     "Please choose a new file.",
                     "status: Select a file to Frostle"}},
        CommandCase{"blank_lines_only",
                    " \n\t\n\n",
                    DrawOutcome::TooFewNames,
                    {kWorking,
                     "warn [Frostle It 2 Warning] There are no names in the "
                     "file to Frostle!\n\nPlease choose a new file."}},
        CommandCase{"one_name",
                    "Anna\n",
                    DrawOutcome::TooFewNames,
                    {kWorking,
                     "warn [Frostle It 2 Warning] There are no names in the "
                     "file to Frostle!\n\nPlease choose a new file."}},
        CommandCase{"same_name_twice",
                    "Anna\nAnna\n",
                    DrawOutcome::DrawFailed,
                    {kWorking,
                     "warn [Unable To Frostle] Unable to frostle the selected "
                     "file!"}},
        CommandCase{"two_names",
                    "Anna\r\nBert\r\n",
                    DrawOutcome::Completed,
                    {kWorking, "status: Frostle complete!",
                     "plain [Frostle Complete!] The selected file has been "
                     "successfully frostled."}}),
    [](const auto& info) { return std::string(info.param.what); });

// DrawFromFile is never entered for an empty path, so not even the working status may show up in
// the events.
TEST(RunDrawTest, AnEmptyPathShowsOneBoxAndTouchesNothing) {
  RecordingReporter reporter;
  EXPECT_EQ(RunDraw("", reporter), DrawOutcome::NoFileChosen);
  EXPECT_EQ(reporter.events,
            Events{"warn [Frostle It 2 Warning] Please choose a file first."});
}

// Spaces are not trimmed: the path is not empty, so it goes on to OpenNamesFile like any other and
// fails there.
TEST(RunDrawTest, ABlankPathIsAPathThatDoesNotExist) {
  RecordingReporter reporter;
  EXPECT_EQ(RunDraw("   ", reporter), DrawOutcome::FileNotFound);
}

TEST(RunDrawTest, WritesTheSeededPairsBesideTheNamesFile) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "A\nB\nC\nD\nE\n");
  SeedRandomSource(1);
  RecordingReporter reporter;
  ASSERT_EQ(RunDraw(dir / "party.txt", reporter), DrawOutcome::Completed);
  // Senders keep the order of the names file, and each of A to E receives once, never from
  // themselves. The exact pairs hang on the seed and on how the draw uses the random numbers, so a
  // change to either can alter this text.
  EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"),
            "Sender\tReceiver\nA\tE\nB\tC\nC\tB\nD\tA\nE\tD\n");
  // The generator runs on: the second draw replaces the first file.
  ASSERT_EQ(RunDraw(dir / "party.txt", reporter), DrawOutcome::Completed);
  EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"),
            "Sender\tReceiver\nA\tE\nB\tC\nC\tD\nD\tA\nE\tB\n");
}

// Something that another user, or a slip, left at the results path, or
// what cannot hold the results.
struct PlantedCase {
  const char* what;
  // Plants it in dir, where party.txt is the names file.
  void (*plant)(const TempDir& dir);
  // What must stay as it was: a file's path and its content.
  const char* kept_file;
  // The text "<missing>" here means that no file may exist at kept_file.
  const char* kept_content;
};

std::ostream& operator<<(std::ostream& out, const PlantedCase& c) {
  return out << c.what;
}

// The target is stored as given and need not exist; a relative one is resolved from the folder
// that holds the link.
void Link(const std::string& target, const std::string& path) {
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

class PlantedResultsTest : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedResultsTest, IsRefusedAsASaveFailureWithNothingChanged) {
  const PlantedCase& c = GetParam();
  TempDir dir;
  const std::string names = "Anna\nBert\n";
  WriteFileBytes(dir / "party.txt", names);
  // Present in each case, so that a write through a planted link would show up as changed content.
  WriteFileBytes(dir / "victim", "mine");
  c.plant(dir);
  RecordingReporter reporter;
  EXPECT_EQ(RunDraw(dir / "party.txt", reporter), DrawOutcome::SaveFailed);
  // The names are read and paired before the results path is looked at, so the working status
  // comes ahead of the refusal.
  EXPECT_EQ(reporter.events,
            (Events{kWorking,
                    "warn [Frostle It 2 Warning] Unable to save the frostle "
                    "results to file."}));
  // Guards the cases whose results path leads back to the names file, where writing in place would
  // destroy the input.
  EXPECT_EQ(ReadFileBytes(dir / "party.txt"), names);
  EXPECT_EQ(ReadFileBytes(dir / "victim"), "mine");
  if (c.kept_file) {
    EXPECT_EQ(ReadFileBytes(dir / c.kept_file), c.kept_content);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedResultsTest,
    ::testing::Values(
        PlantedCase{"folder",
                    [](const TempDir& d) {
                      ASSERT_EQ(
                          ::mkdir((d / "frostled-party.txt").c_str(), 0755), 0);
                    },
                    nullptr, nullptr},
        PlantedCase{"link_to_another_file",
                    [](const TempDir& d) {
                      Link(d / "victim", d / "frostled-party.txt");
                    },
                    nullptr, nullptr},
        PlantedCase{"link_to_where_a_file_would_be_made",
                    [](const TempDir& d) {
                      // The target does not exist, so an open that follows links and creates files
                      // would make "made" outside the results path.
                      Link(d / "made", d / "frostled-party.txt");
                    },
                    "made", "<missing>"},
        PlantedCase{"link_to_the_names_file",
                    [](const TempDir& d) {
                      Link("party.txt", d / "frostled-party.txt");
                    },
                    nullptr, nullptr},
        PlantedCase{"hard_link_to_the_names_file",
                    [](const TempDir& d) {
                      // A hard link looks like an ordinary file, so a check of the file type
                      // cannot tell it apart. DrawFromFile compares the file ids for this.
                      ASSERT_EQ(::link((d / "party.txt").c_str(),
                                       (d / "frostled-party.txt").c_str()),
                                0);
                    },
                    nullptr, nullptr},
        PlantedCase{
            "pipe_nobody_reads",
            [](const TempDir& d) {
              // Opening such a pipe for writing would block until a reader came, so a draw that
              // tried it would hang the test.
              ASSERT_EQ(::mkfifo((d / "frostled-party.txt").c_str(), 0666), 0);
            },
            nullptr, nullptr},
        PlantedCase{
            "pipe_someone_reads",
            [](const TempDir& d) {
              // With a reader present, an open for writing succeeds at once, so the refusal cannot
              // depend on that open failing.
              ASSERT_EQ(::mkfifo((d / "frostled-party.txt").c_str(), 0666), 0);
              // Left open by the reader until the test ends; it
              // gets nothing.
              static int reader = -1;
              // The variable is static because the lambda must convert to a plain function pointer
              // and so cannot capture anything. A repeated run in the same process closes the
              // descriptor of the run before.
              if (reader >= 0) ::close(reader);
              // O_NONBLOCK lets a read-only open return although no writer exists; without it the
              // test would wait here forever.
              reader = ::open((d / "frostled-party.txt").c_str(),
                              O_RDONLY | O_NONBLOCK);
              ASSERT_GE(reader, 0);
            },
            nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.what); });

// The draw must neither wait for a writer to open the pipe nor for data: the first read meets the
// end of the file, which leaves zero names.
TEST(RunDrawTest, APipeWithoutAWriterHoldsNoNames) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "party.txt").c_str(), 0666), 0);
  RecordingReporter reporter;
  EXPECT_EQ(RunDraw(dir / "party.txt", reporter), DrawOutcome::TooFewNames);
}

// Waits until thread tid of this process sleeps in read(2) on a descriptor
// of path, or in poll(2): the reader then waits for its writer.
void WaitUntilWaitingToRead(pid_t tid, const std::string& path) {
  const std::string task = "/proc/self/task/" + std::to_string(tid);
  for (;; std::this_thread::yield()) {
    // "running", or the number of the call it sleeps in and its arguments.
    std::ifstream in(task + "/syscall");
    long number;
    std::string first;
    // The word "running" does not parse as a number, so a thread that is not asleep in a call is
    // simply looked at again.
    if (!(in >> number >> first)) continue;
    // The first argument of poll is the address of an array, not a descriptor, so the path cannot
    // be checked in this case.
    if (number == SYS_poll || number == SYS_ppoll) return;
    if (number != SYS_read) continue;
    // The arguments are printed in hexadecimal with a prefix, which base 16 accepts: "0x1f"
    // becomes 31, the name to look for under /proc/self/fd.
    const std::string fd = std::to_string(std::stol(first, nullptr, 16));
    char target[PATH_MAX];
    const ssize_t length =
        ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target);
    // readlink adds no terminating zero, so the length it returns must bound the text.
    if (length > 0 && std::string_view(target, length) == path) return;
  }
}

TEST(RunDrawTest, ReadsAPipeToTheEndOfWhatItsWriterWrites) {
  TempDir dir;
  const std::string pipe = dir / "party.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  // The writer holds the pipe open from before the draw opens it, and
  // writes its names in two parts, the second once the draw waits for it.
  const int writer = ::open(pipe.c_str(), O_RDWR);
  // On Linux, opening a pipe for both reading and writing does not wait for another side, so this
  // thread can go on to start the draw itself.
  ASSERT_GE(writer, 0);
  // The cut falls inside "Bert", so a reader that took the first part as the whole input would see
  // the name "Be".
  ASSERT_EQ(::write(writer, "Anna\nBe", 7), 7);
  // gettid runs here, as the capture is initialised, and so names the thread that will call
  // RunDraw. Called inside the body, it would name the new thread.
  std::thread later([writer, pipe, reader = ::gettid()] {
    WaitUntilWaitingToRead(reader, pipe);
    // Closing the descriptor after this write is what ends the input: while a write end is open,
    // the draw's read keeps waiting.
    EXPECT_EQ(::write(writer, "rt\nCarl\n", 8), 8);
    ::close(writer);
  });
  // No fault is injected; the environment serves to record the calls that the draw makes.
  FaultEnv env;
  ScopedEnv scoped(env);
  RecordingReporter reporter;
  SeedRandomSource(1);
  const DrawOutcome outcome = RunDraw(pipe, reporter);
  later.join();
  EXPECT_EQ(outcome, DrawOutcome::Completed);
  const std::string results = ReadFileBytes(dir / "frostled-party.txt");
  // Four line ends are the header and one line for each of the three senders.
  EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 4) << results;
  // The tab after the name shows that the two parts were joined into one sender.
  EXPECT_NE(results.find("Bert\t"), std::string::npos) << results;
  // The reads waited for the writer rather than failing and retrying.
  for (const auto& read : env.CallsOf(FaultEnv::Op::kRead)) {
    EXPECT_GE(read.result, 0);
  }
  // Together with the reads above, this shows that the draw waited inside read itself, although
  // the helper would also accept a wait in poll.
  EXPECT_EQ(env.CallsOf(FaultEnv::Op::kPoll).size(), 0u);
}

// A folder can be opened for reading, but reading from it fails. The error therefore arises after
// the working status, and the exception skips the box.
TEST(RunDrawTest, LetsAReadErrorPassAfterAnnouncingTheDraw) {
  TempDir dir;
  RecordingReporter reporter;
  EXPECT_THROW(RunDraw(dir.path(), reporter), IoError);
  EXPECT_EQ(reporter.events, Events{kWorking});
}

// A write error passes, and leaves the earlier results as they were, or no
// results at all.
TEST(RunDrawTest, LetsAWriteErrorPassAndLeavesTheEarlierResults) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "earlier results" : "no earlier results");
    TempDir dir;
    WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
    if (earlier) WriteFileBytes(dir / "frostled-party.txt", "last year's");
    FaultEnv full_disk;
    // The results are written unnamed: the file is "." in their folder.
    full_disk.Inject(FaultEnv::Fail(FaultEnv::Op::kWrite, ".", ENOSPC));
    ScopedEnv scoped(full_disk);
    RecordingReporter reporter;
    EXPECT_THROW(RunDraw(dir / "party.txt", reporter), IoError);
    EXPECT_EQ(reporter.events, Events{kWorking});
    EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"),
              earlier ? "last year's" : "<missing>");
    // Counting the folder's entries catches a half-written file left under some other name: the
    // names file alone makes one, with the earlier results two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              earlier ? 2 : 1);
  }
}

// The mask drops the file type and keeps the permission bits, so 0100664 becomes 0664. If stat
// fails, the zeroed struct gives 0 and the expectation has already recorded the failure.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(RunDrawTest, MakesNewResultsPrivateAndKeepsTheModeOfEarlierOnes) {
  // Each mask tells a mode that was set from one the umask trimmed. Under 022 a file created with
  // 0664 would end as 0644, and under 0277 one created with 0600 would end as 0400. Mask 0 trims
  // nothing, so it shows that new results ask for no more than 0600.
  for (const mode_t mask : {0, 022, 0277}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
    WriteFileBytes(dir / "frostled-party.txt", "last year's");
    // chmod ignores the umask, so the starting mode is exact whatever the test was run with.
    ASSERT_EQ(::chmod((dir / "frostled-party.txt").c_str(), 0664), 0);
    WriteFileBytes(dir / "new.txt", "Anna\nBert\n");
    // The umask belongs to the whole process. It is put back before the assertions below, since a
    // failing one returns early and would leave it to later tests.
    const mode_t old_mask = ::umask(mask);
    RecordingReporter reporter;
    const DrawOutcome earlier = RunDraw(dir / "party.txt", reporter);
    const DrawOutcome fresh = RunDraw(dir / "new.txt", reporter);
    ::umask(old_mask);
    ASSERT_EQ(earlier, DrawOutcome::Completed);
    ASSERT_EQ(fresh, DrawOutcome::Completed);
    // Two names allow just one pairing, so no seed is needed here.
    EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"),
              "Sender\tReceiver\nAnna\tBert\nBert\tAnna\n");
    EXPECT_EQ(ModeOf(dir / "frostled-party.txt"), 0664u);
    EXPECT_EQ(ModeOf(dir / "frostled-new.txt"), 0600u);
  }
}

class RunDrawDiskTest : public SmallDiskTest {};

// A disk that fills up leaves last year's results as they were.
TEST_F(RunDrawDiskTest, AFullDiskLeavesTheEarlierResultsUntouched) {
  std::string names;
  // The names take 4,390 bytes without their line ends. The results hold each name twice, 500
  // tabs, 500 line ends and a header of 16 bytes: 9,796 bytes, which is more than two pages of
  // 4,096.
  for (int i = 0; i < 500; ++i) names += "Guest " + std::to_string(i) + "\n";
  WriteFileBytes(disk_ / "party.txt", names);
  const std::string last_year = "Sender\tReceiver\nAnna\tBert\n";
  WriteFileBytes(disk_ / "frostled-party.txt", last_year);
  ASSERT_EQ(::chmod((disk_ / "frostled-party.txt").c_str(), 0644), 0);
  // Room for a page of the new results, which take three.
  LeaveFree(1);
  RecordingReporter reporter;
  // Caught by hand rather than with EXPECT_THROW because the text of the error is checked too.
  try {
    RunDraw(disk_ / "party.txt", reporter);
    ADD_FAILURE() << "no I/O error";
  } catch (const IoError& error) {
    // The message gives the final results path, even though the bytes went to a file that did not
    // have that name yet.
    EXPECT_EQ(error.what(), "Cannot write \"" + (disk_ / "frostled-party.txt") +
                                "\": No space left on device");
  }
  EXPECT_EQ(reporter.events, Events{kWorking});
  EXPECT_EQ(ReadFileBytes(disk_ / "frostled-party.txt"), last_year);
  EXPECT_EQ(ModeOf(disk_ / "frostled-party.txt"), 0644u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk_.path()),
                          std::filesystem::directory_iterator()),
            3);
}

}  // namespace
}  // namespace frostle
