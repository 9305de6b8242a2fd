/*
 * Runs the whole draw command on small names files in temporary folders and checks what the user
 * would see and what ends up on disk. A recording reporter turns each status and message box into
 * a line of text, so a test can compare the outcome and the exact order of events together. A
 * table covers the ends that depend on the content of the names file. Separate tests cover empty
 * and blank paths, the seeded pairs, a results path that cannot be written, and the read and write
 * errors that leave RunDraw as exceptions.
 */
#include "draw/run_draw.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "draw/fault_env.h"
#include "draw/io_error.h"
#include "draw/random_source.h"
#include "draw/test_util.h"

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
    // Every kind other than Plain is noted as "warn".
    events.push_back(
        std::string(kind == MessageKind::Plain ? "plain" : "warn") + " [" +
        std::string(caption) + "] " + std::string(text));
  }
  Events events;
};

// Announced once the names file is open and before it is read: the missing file's events lack it,
// while those of a directory, which opens but cannot be read, have it.
constexpr const char* kWorking = "status: Frostling the selected file...";

struct CommandCase {
  // Also becomes the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* what;
  const char* content;  // nullptr: no names file at all
  DrawOutcome outcome;
  Events events;
};

std::ostream& operator<<(std::ostream& out, const CommandCase& c) {
  return out << c.what;
}

class RunDrawTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(RunDrawTest, ReportsEachEndInOrder) {
  const CommandCase& c = GetParam();
  TempDir dir;
  if (c.content) WriteFileBytes(dir / "party.txt", c.content);
  SeedRandomSource(1);
  RecordingReporter reporter;
  EXPECT_EQ(RunDraw(dir / "party.txt", reporter), c.outcome);
  EXPECT_EQ(reporter.events, c.events);
  // A results file must exist after a completed draw and after no other end in the table.
  EXPECT_EQ(PathExists(dir / "frostled-party.txt"),
            c.outcome == DrawOutcome::Completed);
}

// Lines of only spaces or tabs are no names, and a single name has nobody to give to. "Anna" twice
// passes the count of names but fails the draw, as each Anna could only get her own name. The last
// case also shows that CRLF line ends are accepted.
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

TEST(RunDrawTest, AnEmptyPathShowsOneBoxAndTouchesNothing) {
  RecordingReporter reporter;
  EXPECT_EQ(RunDraw("", reporter), DrawOutcome::NoFileChosen);
  EXPECT_EQ(reporter.events,
            Events{"warn [Frostle It 2 Warning] Please choose a file first."});
}

// The path is not trimmed to an empty one, which would give NoFileChosen instead.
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
  // These pairs hang on the seed and on how the draw uses the random numbers; a change to how many
  // it takes, or in what order, changes them.
  EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"),
            "Sender\tReceiver\nA\tE\nB\tC\nC\tB\nD\tA\nE\tD\n");
  // The generator runs on: the second draw replaces the first file.
  ASSERT_EQ(RunDraw(dir / "party.txt", reporter), DrawOutcome::Completed);
  // Only C and E differ from the first draw: C now gives to D and E to B. Had RunDraw seeded the
  // source itself, the first pairs would have come again.
  EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"),
            "Sender\tReceiver\nA\tE\nB\tC\nC\tD\nD\tA\nE\tB\n");
}

TEST(RunDrawTest, ReportsSaveFailedWhenTheResultsPathIsADirectory) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  // A directory cannot be written as a file by any user, whereas permission bits would not stop
  // root.
  ASSERT_EQ(::mkdir((dir / "frostled-party.txt").c_str(), 0755), 0);
  RecordingReporter reporter;
  EXPECT_EQ(RunDraw(dir / "party.txt", reporter), DrawOutcome::SaveFailed);
  // The outer parentheses keep the comma between the two events from splitting the macro's
  // arguments.
  EXPECT_EQ(reporter.events,
            (Events{kWorking,
                    "warn [Frostle It 2 Warning] Unable to save the frostle "
                    "results to file."}));
}

TEST(RunDrawTest, LetsAReadErrorPassAfterAnnouncingTheDraw) {
  TempDir dir;
  RecordingReporter reporter;
  // Opening a directory for reading succeeds, and it is the read that fails, so the error comes
  // after the status.
  EXPECT_THROW(RunDraw(dir.path(), reporter), IoError);
  EXPECT_EQ(reporter.events, Events{kWorking});
}

TEST(RunDrawTest, LetsAWriteErrorPassAndLeavesTheResultsFile) {
  TempDir dir;
  // Written before the faulty Env is in place, so that the fault is left for the draw's own
  // output.
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  FaultEnv full_disk;
  full_disk.Inject({FaultEnv::Call::kWrite, 1, 1, ENOSPC});
  // Declared after full_disk, so it is destroyed first and the Env in use never outlives its
  // object.
  ScopedEnv scoped(full_disk);
  RecordingReporter reporter;
  EXPECT_THROW(RunDraw(dir / "party.txt", reporter), IoError);
  EXPECT_EQ(reporter.events, Events{kWorking});
  // The results would take 16 + 2 * 10 = 36 bytes, less than one block, so they go out in a single
  // write at the close. When that fails, the file has been created but holds nothing.
  EXPECT_EQ(ReadFileBytes(dir / "frostled-party.txt"), "");
}

}  // namespace
}  // namespace frostle
