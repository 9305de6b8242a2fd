// SPDX-License-Identifier: MIT
// Runs window tests in a virtual X server of their own, with a home folder
// of their own and GTK's accessibility module.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "testing/test_runner.h"
#include "testing/test_util.h"
#include "testing/virtual_display.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

  // A death test's child is this program started again: it inherits the
  // display and home of the run that started it.
  constexpr const char* kInherited = "FROSTLE_TEST_DISPLAY";
  std::optional<frostle::VirtualDisplay> display;
  std::optional<frostle::TempDir> home;
  if (std::getenv(kInherited) == nullptr) {
    display.emplace();
    home.emplace();
    // The file chooser keeps its recent files here.
    std::filesystem::create_directories(*home / ".local/share");
    setenv("DISPLAY", display->name().c_str(), 1);
    setenv("HOME", home->path().c_str(), 1);
    setenv(kInherited, display->name().c_str(), 1);
  }
  setenv("GTK_MODULES", "gail", 1);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "Cannot open the display %s\n",
                 std::getenv("DISPLAY"));
    return 1;
  }
  return frostle::RunAllTestsFailingOnExit();
}
