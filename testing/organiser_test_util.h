// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_ORGANISER_TEST_UTIL_H_
#define FROSTLE_TESTING_ORGANISER_TEST_UTIL_H_

#include <gtest/gtest.h>
//
#include <X11/keysym.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/accessibility.h"
#include "testing/test_util.h"

namespace frostle {

using Rows = std::vector<std::pair<std::string, std::string>>;

// The giver and receiver of each line of a results file, after its header.
inline std::map<std::string, std::string> PairsIn(const std::string& results) {
  std::istringstream lines(results);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "Sender\tReceiver");
  std::map<std::string, std::string> pairs;
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    pairs[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return pairs;
}

// Drives frostle-organiser, a program of its own on the tests' desktop,
// through AT-SPI.
class OrganiserTest : public ::testing::Test {
 protected:
  // Starts the program with args and env and waits for its window. Each
  // test's program has a home of its own, where the file dialogs keep what
  // they remember.
  void Start(const std::vector<std::string>& args = {},
             std::vector<std::string> env = {}) {
    std::filesystem::create_directories(home_ / ".local/share");
    env.push_back("HOME=" + home_.path());
    program_.emplace(TheDesktop(), program_path_, args, env);
    ASSERT_NE(app(), nullptr);
    frame_ = WaitForShowing(app(), ATSPI_ROLE_FRAME, title_);
    ASSERT_NE(frame_, nullptr);
  }

  AtspiAccessible* app() { return program_->application(); }

  // Waits for the showing object of role and name and for it to be usable.
  Accessible Usable(AtspiRole role, const std::string& name,
                    AtspiAccessible* root = nullptr) {
    Accessible found = WaitForShowing(root ? root : app(), role, name);
    EXPECT_TRUE(found && WaitUntil([&] {
                  return HasState(found.get(), ATSPI_STATE_SENSITIVE);
                }))
        << name << " is not usable";
    return found;
  }

  void Press(const std::string& button, AtspiAccessible* root = nullptr) {
    const Accessible found = Usable(ATSPI_ROLE_PUSH_BUTTON, button, root);
    ASSERT_TRUE(found && DoAction(found.get(), "click")) << button;
  }

  void Toggle(const std::string& check_box) {
    const Accessible found = Usable(ATSPI_ROLE_CHECK_BOX, check_box);
    ASSERT_TRUE(found && DoAction(found.get(), "click")) << check_box;
  }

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

  // Waits until the status line reads text; the text it read otherwise.
  std::string StatusBecomes(const std::string& text) {
    std::string status;
    WaitUntil([&] { return (status = Status()) == text; });
    return status;
  }

  Accessible People() {
    return WaitForShowing(app(), ATSPI_ROLE_TABLE, "People");
  }

  // The columns of the people list.
  enum PeopleColumn {
    kLineColumn,
    kSignColumn,
    kNameColumn,
    kHouseholdColumn,
    kEmailColumn,
    kWishesColumn,
    kBudgetColumn
  };

  // The cell of the people list at row, column.
  Accessible Cell(int row, int column) {
    const Accessible table = People();
    AtspiTable* cells = atspi_accessible_get_table_iface(table.get());
    Accessible cell(atspi_table_get_accessible_at(cells, row, column, nullptr));
    g_object_unref(cells);
    return cell;
  }

  // The rows of the people list: name and household of each.
  Rows PeopleRows() {
    const Accessible table = People();
    AtspiTable* cells = atspi_accessible_get_table_iface(table.get());
    const int count = atspi_table_get_n_rows(cells, nullptr);
    g_object_unref(cells);
    Rows rows;
    for (int row = 0; row < count; ++row) {
      rows.emplace_back(NameOf(Cell(row, kNameColumn).get()),
                        NameOf(Cell(row, kHouseholdColumn).get()));
    }
    return rows;
  }

  // Waits until the people list shows rows; the rows it showed otherwise.
  Rows PeopleBecome(const Rows& rows) {
    Rows shown;
    WaitUntil([&] { return (shown = PeopleRows()) == rows; });
    return shown;
  }

  // Waits until the window has the keyboard, given it as a window manager
  // would.
  void FocusTheWindow() {
    ASSERT_TRUE(FocusWindow(NameOf(frame_.get())));
    ASSERT_TRUE(
        WaitUntil([&] { return HasState(frame_.get(), ATSPI_STATE_ACTIVE); }));
  }

  // Waits until a text field gains the keyboard, such as a cell being
  // edited, after ForgetFocused().
  void WaitForTyping() {
    ASSERT_TRUE(WaitUntil([&] {
      return Focused() &&
             atspi_accessible_get_role(Focused(), nullptr) == ATSPI_ROLE_TEXT &&
             HasState(Focused(), ATSPI_STATE_FOCUSED);
    })) << "no text field has the keyboard";
  }

  // Edits the cell at row, column into text, typed at the keyboard.
  void EditCell(int row, int column, const std::string& text) {
    FocusTheWindow();
    ForgetFocused();
    ASSERT_TRUE(DoAction(Cell(row, column).get(), "edit"));
    WaitForTyping();
    TypeText(text);
    PressKey(XK_Return);
  }

  struct Box {
    std::string title, text;
  };

  // Waits for a message box, reads it and presses button in it.
  Box AnswerBox(const std::string& button = "OK") {
    Box box;
    Accessible alert;
    EXPECT_TRUE(WaitUntil([&] {
      const auto alerts = FindAllShowing(app(), ATSPI_ROLE_ALERT);
      if (alerts.empty()) return false;
      alert.reset(
          static_cast<AtspiAccessible*>(g_object_ref(alerts.front().get())));
      return true;
    })) << "no message box";
    if (!alert) return box;
    box.title = NameOf(alert.get());
    for (const auto& label : FindAllShowing(alert.get(), ATSPI_ROLE_LABEL)) {
      if (box.text.empty()) box.text = NameOf(label.get());
    }
    Press(button, alert.get());
    WaitUntil([&] { return !HasState(alert.get(), ATSPI_STATE_SHOWING); });
    return box;
  }

  // Answers the file dialog titled title with path (or, when empty, what
  // it proposes) and presses its button accept.
  void ChooseInDialog(const std::string& title, const std::string& path,
                      const std::string& accept) {
    const Accessible dialog = WaitForShowing(app(), ATSPI_ROLE_DIALOG, title);
    ASSERT_NE(dialog, nullptr);
    if (!path.empty() &&
        FindAllShowing(dialog.get(), ATSPI_ROLE_TEXT).empty()) {
      // A dialog to open shows where to type a path on request.
      const Accessible toggle =
          Usable(ATSPI_ROLE_TOGGLE_BUTTON, "Type a file name", dialog.get());
      ASSERT_TRUE(toggle && DoAction(toggle.get(), "click"));
      ASSERT_TRUE(WaitUntil([&] {
        return !FindAllShowing(dialog.get(), ATSPI_ROLE_TEXT).empty();
      }));
    }
    if (!path.empty()) {
      std::vector<Accessible> fields =
          FindAllShowing(dialog.get(), ATSPI_ROLE_TEXT);
      ASSERT_TRUE(SetText(fields.front().get(), path));
    }
    Press(accept, dialog.get());
  }

  // The text of the label that tells of the draw, once it begins with
  // start; not the status bar's, which begins alike but says no more.
  std::string DrawnText(const std::string& start = "Drawn for") {
    return LabelText(start, " The pairs ");
  }

  // The text in the draw's details, once there is a draw: the command that
  // draws the same again, and a word on what it reveals.
  std::string SameDrawText() {
    const Accessible details =
        Usable(ATSPI_ROLE_TOGGLE_BUTTON, "More details", frame_.get());
    if (details && !HasState(details.get(), ATSPI_STATE_EXPANDED) &&
        !HasState(details.get(), ATSPI_STATE_CHECKED)) {
      EXPECT_TRUE(DoAction(details.get(), "activate"));
    }
    return LabelText("The same draw again: ", "");
  }

  // The text of the first showing label that begins with start and holds
  // part, once there is one; "" otherwise.
  std::string LabelText(const std::string& start, const std::string& part) {
    std::string text;
    WaitUntil([&] {
      for (const auto& label : FindAllShowing(frame_.get(), ATSPI_ROLE_LABEL)) {
        const std::string name = NameOf(label.get());
        if (name.starts_with(start) && name.find(part) != std::string::npos) {
          text = name;
          return true;
        }
      }
      return false;
    });
    return text;
  }

  TempDir dir_;
  TempDir home_;
  std::string title_ = "New party - Secret Santa Organiser";
  std::string program_path_ = FROSTLE_ORGANISER_PATH;
  std::optional<DrivenProgram> program_;
  Accessible frame_;
};

}  // namespace frostle

#endif  // FROSTLE_TESTING_ORGANISER_TEST_UTIL_H_
