// SPDX-License-Identifier: MIT
// The frostle-draw command that makes the window's draw again, pasted into
// a shell whatever the bytes of its paths.
#include "organiser/draw_command.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "organiser/draw_output.h"
#include "testing/test_util.h"

// Checks that the command SameDrawCommand gives really repeats a draw. For each seed and folder
// name the test draws in this process, compares the command with its expected text and runs it
// through /bin/sh. It then compares the results file that the command leaves beside the names file
// with the one SavePairs writes. The folder names hold what a shell or a screen treats specially.
// environ goes to the child, so the shell inherits the test's environment.
extern char** environ;

namespace frostle {
namespace {

// Runs command through /bin/sh, finding frostle-draw where the tests
// built it: its exit status.
int RunInShell(const std::string& command) {
  const std::string bin = FROSTLE_DRAW_PATH;
  // The folder goes through ShellQuoted too, so a build path with spaces works, while $PATH stays
  // in double quotes for the shell to expand.
  const std::string line =
      "PATH=" + ShellQuoted(bin.substr(0, bin.rfind('/'))) + ":\"$PATH\" " +
      command + " >/dev/null 2>&1";
  const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], nullptr, nullptr,
                  const_cast<char* const*>(argv), environ) != 0) {
    return -1;
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal gives -1, like one that never started, so neither passes for the 0
  // of success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SameDrawCommandTest, DrawsTheSameAgainInAShellWhateverThePath) {
  TempDir dir;
  const Party party{{"Anna", ""}, {"Bert", "Bert"}, {"Cora", "Bert"},
                    {"Dora", ""}, {"Erik", ""},     {"Anna", ""}};
  // The four words are printed in this order as 32 hex digits, 9e3779b9 first and 5cedc834 last.
  const Seed long_seed =
      Seed::Long({0x9e3779b9, 0x7f4a7c15, 0xf39cc060, 0x5cedc834});
  const struct {
    Seed seed;
    std::string folder, command;  // DIR for the test's folder
  } cases[] = {
      {Seed::Number(12345), "plain",
       "--seed 12345 --party DIR/plain/party.txt"},
      {long_seed, "with space",
       "--seed 9e3779b97f4a7c15f39cc0605cedc834 --party 'DIR/with "
       "space/party.txt'"},
      {Seed::Number(1), "it's $HOME `id` \"q\" \\ ; & | * ? ~ #",
       "--seed 1 --party 'DIR/it'\\''s $HOME `id` \"q\" \\ ; & | * ? ~ "
       "#/party.txt'"},
      {Seed::Number(2), "new\nline and\ttab",
       "--seed 2 --party 'DIR/new\nline and\ttab/party.txt'"},
      {Seed::Number(3), "M\xC3\xBCller",
       "--seed 3 --party 'DIR/M\xC3\xBCller/party.txt'"},
      {Seed::Number(4), "B\xE9rt\x1B[31m\x7F\xFF",
       "--seed 4 --party 'DIR/B'\"$(printf '\\351')\"'rt'\"$(printf "
       "'\\033')\"'[31m'\"$(printf '\\177\\377')\"'/party.txt'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = dir / c.folder;
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(SaveParty(folder + "/party.txt", party, {}), "");
    std::string error;
    const auto drawn = DrawParty(party, {}, c.seed, &error);
    ASSERT_NE(drawn, nullptr) << error;
    const std::string command = SameDrawCommand(folder + "/party.txt", *drawn);
    // In the last case 0xE9 becomes \351 and 0x1B becomes \033, while the neighbours 0x7F and 0xFF
    // share one printf.
    EXPECT_EQ(command,
              "frostle-draw " + WithPaths(c.command, {{"DIR", dir.path()}}));
    ASSERT_EQ(RunInShell(command), 0) << command;
    ASSERT_EQ(SavePairs(dir / "window-pairs.txt", *drawn, {}), "");
    EXPECT_EQ(ReadFileBytes(folder + "/frostled-party.txt"),
              ReadFileBytes(dir / "window-pairs.txt"));
  }
}

}  // namespace
}  // namespace frostle
