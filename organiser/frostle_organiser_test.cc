// SPDX-License-Identifier: MIT
// frostle-organiser's command line, which answers --help and --version
// without a display.
#include "organiser/frostle_organiser.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace frostle {
namespace {

// What a run of the program printed, and its exit status.
struct Outcome {
  int status;
  std::string out, err;
};

// Runs frostle-organiser with args and no display.
Outcome RunWithoutDisplay(std::vector<std::string> args) {
  std::string program = FROSTLE_ORGANISER_PATH;
  std::vector<char*> argv = {program.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gchar** env = g_environ_unsetenv(g_get_environ(), "DISPLAY");
  gchar *out = nullptr, *err = nullptr;
  gint wait_status = 0;
  const bool ran =
      g_spawn_sync(nullptr, argv.data(), env, G_SPAWN_DEFAULT, nullptr, nullptr,
                   &out, &err, &wait_status, nullptr);
  g_strfreev(env);
  EXPECT_TRUE(ran);
  Outcome outcome{WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1,
                  out ? out : "", err ? err : ""};
  g_free(out);
  g_free(err);
  return outcome;
}

TEST(OrganiserCommandLineTest, HelpNamesTheNamesFileAndVersionAnswers) {
  const struct {
    std::vector<std::string> args;
    bool version;
  } cases[] = {
      {{"--help"}, false},
      {{"-h", "party.txt"}, false},
      {{"--version"}, true},
      {{"party.txt", "--version"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Outcome outcome = RunWithoutDisplay(c.args);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    if (c.version) {
      EXPECT_EQ(outcome.out, kOrganiserVersionText);
      continue;
    }
    // "[OPTION…]" as the locale spells it, then the names file.
    const std::string usage = outcome.out.substr(0, outcome.out.find('\n', 8));
    EXPECT_TRUE(usage.starts_with("Usage:\n  frostle-organiser [OPTION"))
        << outcome.out;
    EXPECT_TRUE(usage.ends_with("] [NAMES_FILE]")) << outcome.out;
    EXPECT_NE(outcome.out.find("\n  --version "), std::string::npos)
        << outcome.out;
  }
}

}  // namespace
}  // namespace frostle
