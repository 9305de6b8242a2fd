// SPDX-License-Identifier: MIT
#include "party/slips.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_test_util.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using namespace std::string_literals;

TEST(SlipFileNameTest, MakesAGiversNameSafeForAFileName) {
  const std::string long_name(300, 'x');
  const struct {
    std::string giver, suffix, file_name;
  } cases[] = {
      {"Anna", "", "Anna"},
      {"Anna Lee", "", "Anna Lee"},
      {"\xC3\x89mile", "", "\xC3\x89mile"},
      {"AC/DC", "", "AC_DC"},
      {"/", "", "_"},
      {"A\0B"s, "", "A_B"},
      {".", "", "_."},
      {"..", "", "_.."},
      {".hidden", "", "_.hidden"},
      {"-rf", "", "_-rf"},
      {"Anna", " (2)", "Anna (2)"},
      {long_name, "", std::string(255, 'x')},
      {long_name, " (12)", std::string(250, 'x') + " (12)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SlipFileName(c.giver, c.suffix), c.file_name) << c.giver;
  }
}

TEST(SlipFileNamesTest, TellsApartGiversWhoseFileNamesWouldBeAlike) {
  SenderList senders;
  for (const char* name :
       {"Anna", "Bert", "Anna", "a/b", "a_b", "Anna (2)", "Anna"}) {
    senders.Append(name);
  }
  MemoryBudget budget(0);
  EXPECT_EQ(SlipFileNames(senders, budget),
            (std::vector<std::string>{"Anna", "Bert", "Anna (2)", "a_b",
                                      "a_b (2)", "Anna (2) (2)", "Anna (3)"}));
}

TEST(SlipFileNamesTest, ChargesItsTableToTheBudget) {
  SenderList senders;
  for (int i = 0; i < 1000; ++i) senders.Append("Anna " + std::to_string(i));
  FaultEnv small_memory;
  small_memory.LimitMemory(1000 * sizeof(std::string));
  ScopedEnv scoped(small_memory);
  MemoryBudget budget(0);
  EXPECT_THROW(SlipFileNames(senders, budget), std::bad_alloc);
}

TEST(SlipTextTest, PadsWithBlanksBeforeTheLineEnd) {
  const struct {
    std::string giver, receiver;
    size_t size;
    std::string text;
    std::string note = "";
  } cases[] = {
      {"Anna", "Bert", 47,
       "Hello Anna, you are the Secret Santa of Bert! \n20 EUR, 24/12\n",
       "20 EUR, 24/12"},
      {"Anna", "Bert", 0, "Hello Anna, you are the Secret Santa of Bert!\n"},
      {"Anna", "Bert", 46, "Hello Anna, you are the Secret Santa of Bert!\n"},
      {"Anna", "Bert", 49,
       "Hello Anna, you are the Secret Santa of Bert!   \n"},
      {"", "", 0, "Hello , you are the Secret Santa of !\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.giver + ">" + c.receiver + " " + std::to_string(c.size));
    EXPECT_EQ(SlipText(c.giver, c.receiver, c.size, c.note), c.text);
  }
}

TEST(SlipSizeTest, IsTheSizeOfTheLongestSlip) {
  SenderList senders;
  ReceiverList receivers;
  std::vector<NameRef> refs;
  for (const char* name : {"Al", "Bernadette", "Cy", "Dorothea"}) {
    refs.push_back(senders.Append(name));
  }
  // Al gives to Bernadette, Bernadette to Dorothea (the longest), Cy to Al,
  // Dorothea to Cy.
  for (int i : {1, 3, 0, 2}) receivers.Append(refs[i]);
  EXPECT_EQ(SlipSize(senders, receivers),
            SlipText("Bernadette", "Dorothea").size());
}

// The slips of a folder, file name to bytes.
std::map<std::string, std::string> Slips(const std::string& folder) {
  std::map<std::string, std::string> slips;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    slips[entry.path().filename()] = ReadFileBytes(entry.path());
  }
  return slips;
}

TEST(WriteSlipsTest, GivesEveryGiverASlipOfOneSizeNamingTheirReceiver) {
  TempDir dir;
  const std::string names = "Al\nBernadette\nAl\n.Cy\nDorothea Mae\n";
  WriteFileBytes(dir / "party.txt", names);
  // A umask that would leave the slips folder closed even to its owner.
  const mode_t old_mask = ::umask(0277);
  const CliRun run =
      RunCli({"-s", "2", "--slips", dir / "slips", dir / "party.txt"});
  ::umask(old_mask);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Wrote the pairs to \"" + (dir / "frostled-party.txt") +
                         "\"\nWrote 5 slips to \"" + (dir / "slips") + "\"\n");
  struct stat info;
  ASSERT_EQ(::stat((dir / "slips").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // The results file tells who gives to whom; each slip must say the same,
  // and all slips are as long as the longest.
  std::istringstream results(ReadFileBytes(dir / "frostled-party.txt"));
  std::string line;
  std::getline(results, line);
  std::map<std::string, std::pair<std::string, std::string>> pairs;
  size_t longest = 0;
  for (const char* file :
       {"Al", "Bernadette", "Al (2)", "_.Cy", "Dorothea Mae"}) {
    ASSERT_TRUE(std::getline(results, line));
    const size_t tab = line.find('\t');
    pairs[file] = {line.substr(0, tab), line.substr(tab + 1)};
    longest = std::max(longest,
                       SlipText(pairs[file].first, pairs[file].second).size());
  }
  std::map<std::string, std::string> expected;
  for (const auto& [file, pair] : pairs) {
    expected[file] = SlipText(pair.first, pair.second, longest);
    ASSERT_EQ(::stat((dir / "slips/" + file).c_str(), &info), 0) << file;
    EXPECT_EQ(info.st_mode & 07777, 0600u) << file;
  }
  EXPECT_EQ(Slips(dir / "slips"), expected);
}

TEST(WriteSlipsTest, EndsEverySlipWithTheNote) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  const std::string note = "20 EUR & <b>\xff</b>";
  const CliRun run = RunCli(
      {"-s1", "--note", note, "--slips", dir / "slips", dir / "party.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Slips(dir / "slips"),
            (std::map<std::string, std::string>{
                {"Anna", SlipText("Anna", "Bert", 0, note)},
                {"Bert", SlipText("Bert", "Anna", 0, note)}}));
}

struct FolderCase {
  const char* what;
  // Sets the scene in dir; the slips go to dir/slips.
  void (*scene)(const TempDir& dir);
  // The slips folder's path after dir.
  const char* folder;
  // After the quoted path; "" when the slips are written.
  std::string reason;
};

std::ostream& operator<<(std::ostream& out, const FolderCase& c) {
  return out << c.what;
}

class SlipsFolderTest : public ::testing::TestWithParam<FolderCase> {};

// A new or empty folder takes the slips; anything else is refused before
// anything is written, and the earlier results stay.
TEST_P(SlipsFolderTest, TakesOnlyANewOrEmptyFolder) {
  const FolderCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  WriteFileBytes(dir / "frostled-party.txt", "last year's");
  c.scene(dir);
  const std::map<std::string, std::string> before = Tree(dir.path());
  const std::string folder = dir.path() + c.folder;
  FaultEnv env;
  CliRun run;
  {
    ScopedEnv scoped(env);
    run = RunCli({"-s1", "--slips", folder, dir / "party.txt"});
  }
  if (c.reason.empty()) {
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slips(dir / "slips"), (std::map<std::string, std::string>{
                                        {"Anna", SlipText("Anna", "Bert")},
                                        {"Bert", SlipText("Bert", "Anna")}}));
    return;
  }
  EXPECT_EQ(Changes(env), 0u) << "something was written first";
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.err, "frostle-draw: \"" + folder + "\": " + c.reason + "\n");
  EXPECT_EQ(Tree(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlipsFolderTest,
    ::testing::Values(
        FolderCase{"new", [](const TempDir&) {}, "/slips", ""},
        FolderCase{"new_with_a_slash", [](const TempDir&) {}, "/slips/", ""},
        FolderCase{"empty",
                   [](const TempDir& d) {
                     ASSERT_EQ(::mkdir((d / "slips").c_str(), 0755), 0);
                   },
                   "/slips", ""},
        FolderCase{"holding_a_hidden_file",
                   [](const TempDir& d) {
                     ASSERT_EQ(::mkdir((d / "slips").c_str(), 0755), 0);
                     WriteFileBytes(d / "slips/.old", "");
                   },
                   "/slips",
                   "Holds files already; the slips need a new or empty "
                   "folder"},
        FolderCase{"holding_a_folder",
                   [](const TempDir& d) {
                     ASSERT_EQ(::mkdir((d / "slips").c_str(), 0755), 0);
                     ASSERT_EQ(::mkdir((d / "slips/2025").c_str(), 0755), 0);
                   },
                   "/slips",
                   "Holds files already; the slips need a new or empty "
                   "folder"},
        FolderCase{"a_file",
                   [](const TempDir& d) { WriteFileBytes(d / "slips", ""); },
                   "/slips", "Not a directory"},
        FolderCase{"a_link",
                   [](const TempDir& d) {
                     ASSERT_EQ(::mkdir((d / "empty").c_str(), 0755), 0);
                     ASSERT_EQ(::symlink("empty", (d / "slips").c_str()), 0);
                   },
                   "/slips", "A symbolic link, which is not followed"},
        FolderCase{"the_current_folder", [](const TempDir&) {}, "/.",
                   "Give the slips a new or empty folder by its name"},
        FolderCase{"below_a_missing_folder", [](const TempDir&) {}, "/no/slips",
                   "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace frostle
