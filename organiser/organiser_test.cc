// SPDX-License-Identifier: MIT
// Drives frostle-organiser from outside, as a screen reader would.
#include <gtest/gtest.h>
//
#include <X11/keysym.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/accessibility.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

class OrganiserTest : public ::testing::Test {
 protected:
  // Starts the program with args and waits for its window.
  void Start(const std::vector<std::string>& args = {},
             const std::vector<std::string>& env = {}) {
    program_.emplace(TheDesktop(), FROSTLE_ORGANISER_PATH, args, env);
    ASSERT_NE(program_->application(), nullptr);
    window_ = WaitForShowing(app(), ATSPI_ROLE_FRAME, WindowTitle());
    ASSERT_NE(window_, nullptr);
  }

  AtspiAccessible* app() { return program_->application(); }

  std::string WindowTitle() { return title_; }

  // The status line's text once no check is running.
  std::string Status() {
    std::string text;
    WaitUntil([&] {
      const auto bars = FindAllShowing(app(), ATSPI_ROLE_STATUS_BAR);
      text = bars.empty() ? "" : NameOf(bars.front().get());
      return !text.empty() && text != "Checking the party...";
    });
    return text;
  }

  // The rows of the people list: name and household of each.
  std::vector<std::pair<std::string, std::string>> Rows() {
    const Accessible table = WaitForShowing(app(), ATSPI_ROLE_TABLE, "People");
    std::vector<std::pair<std::string, std::string>> rows;
    AtspiTable* cells = atspi_accessible_get_table_iface(table.get());
    const int count = atspi_table_get_n_rows(cells, nullptr);
    for (int row = 0; row < count; ++row) {
      const Accessible name(atspi_table_get_accessible_at(cells, row, 1, nullptr));
      const Accessible household(
          atspi_table_get_accessible_at(cells, row, 2, nullptr));
      rows.emplace_back(NameOf(name.get()), NameOf(household.get()));
    }
    g_object_unref(cells);
    return rows;
  }

  TempDir dir_;
  std::string title_ = "New party - Secret Santa Organiser";
  std::optional<DrivenProgram> program_;
  Accessible window_;
};

TEST_F(OrganiserTest, OpensTheNamesFileGivenOnTheCommandLine) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\n");
  title_ = "party.txt - Secret Santa Organiser";
  Start({dir_ / "party.txt"});
  EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, std::string>>{
                        {"Anna", ""}, {"Bert", ""}, {"Cora", ""}}));
  EXPECT_EQ(Status(), "A draw is possible: 3 names.");
}

}  // namespace
}  // namespace frostle
