// SPDX-License-Identifier: MIT
// Long work beside frostle-organiser's window, driven from outside: the
// window answers while it runs, and a signal never cuts it in half.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "testing/organiser_test_util.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

// A SIGTERM that arrives while the party is saved, with the checker's
// thread alive, lets the save finish: the names file and the households
// file beside it are both new, never one new beside the other old. The
// window then closes without a question, ending with 128 + SIGTERM.
TEST_F(OrganiserTest, FinishesASaveThatASignalInterrupts) {
  const std::string old_names = "Anna\nBert\nCora\nDora\n";
  const std::string old_households = "Anna\tBert\n";
  WriteFileBytes(dir_ / "party.txt", old_names);
  WriteFileBytes(dir_ / "households-party.txt", old_households);
  title_ = "party.txt - Secret Santa Organiser";
  program_path_ = FROSTLE_SIGNALLED_ORGANISER_PATH;
  // The second rename puts the second of the two files in place.
  Start({dir_ / "party.txt"}, {"FROSTLE_TEST_SIGTERM_AT_RENAME=2"});
  EXPECT_EQ(Status(), "A draw is possible: 4 names.");
  EditCell(0, kNameColumn, "Anne");
  // Saved while the changed party is checked.
  Press("Save");
  EXPECT_EQ(program_->WaitForExit(), 128 + SIGTERM);
  const std::string names = ReadFileBytes(dir_ / "party.txt");
  const std::string households = ReadFileBytes(dir_ / "households-party.txt");
  EXPECT_EQ(names, "Anne\nBert\nCora\nDora\n");
  EXPECT_EQ(households, "Anne\tBert\n");
  EXPECT_EQ(names == old_names, households == old_households)
      << "one file new beside the other old";
}

// Names copied elsewhere and pasted into the list are people of their own,
// after the row selected; the paste waits for the clipboard without a loop
// of its own.
TEST_F(OrganiserTest, PastesNamesFromTheClipboard) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\n");
  title_ = "party.txt - Secret Santa Organiser";
  Start({dir_ / "party.txt"});
  EXPECT_EQ(Status(), "A draw is possible: 2 names.");
  // Copied from a cell being edited, which is then left as it was.
  FocusTheWindow();
  ForgetFocused();
  ASSERT_TRUE(DoAction(Cell(0, kNameColumn).get(), "edit"));
  WaitForTyping();
  ASSERT_TRUE(SetText(Focused(), "Cora\nDora"));
  PressKey(XK_a, {XK_Control_L});
  PressKey(XK_c, {XK_Control_L});
  PressKey(XK_Escape);
  PressKey(XK_v, {XK_Control_L});
  const Rows pasted{{"Anna", ""}, {"Cora", ""}, {"Dora", ""}, {"Bert", ""}};
  EXPECT_EQ(PeopleBecome(pasted), pasted);
}

}  // namespace
}  // namespace frostle
