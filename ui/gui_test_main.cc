// Runs GUI tests against a real X server, with GTK's accessibility module.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

  // The file chooser keeps its recent files under HOME: give it its own.
  std::string home =
      (std::filesystem::temp_directory_path() / "frostle-gui-test-XXXXXX")
          .string();
  if (mkdtemp(home.data()) == nullptr) return 1;
  std::filesystem::create_directories(home + "/.local/share");
  setenv("HOME", home.c_str(), 1);
  setenv("GTK_MODULES", "gail", 1);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "These tests need an X display.\n");
    return 1;
  }
  const int status = RUN_ALL_TESTS();
  std::filesystem::remove_all(home);
  return status;
}
