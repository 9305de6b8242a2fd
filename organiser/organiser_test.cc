// SPDX-License-Identifier: MIT
// Drives frostle-organiser from outside, as a screen reader and a user at
// the keyboard would.
#include <gtest/gtest.h>
//
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/accessibility.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// The giver and receiver of each line of a results file, after its header.
std::map<std::string, std::string> PairsIn(const std::string& results) {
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

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

class OrganiserTest : public ::testing::Test {
 protected:
  // Starts the program with args and env and waits for its window.
  void Start(const std::vector<std::string>& args = {},
             const std::vector<std::string>& env = {}) {
    program_.emplace(TheDesktop(), FROSTLE_ORGANISER_PATH, args, env);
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

  // The cell of the people list at row, column (1 name, 2 household).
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
      rows.emplace_back(NameOf(Cell(row, 1).get()), NameOf(Cell(row, 2).get()));
    }
    return rows;
  }

  // Waits until the people list shows rows; the rows it showed otherwise.
  Rows PeopleBecome(const Rows& rows) {
    Rows shown;
    WaitUntil([&] { return (shown = PeopleRows()) == rows; });
    return shown;
  }

  // Edits the cell at row, column into text, typed at the keyboard.
  void EditCell(int row, int column, const std::string& text) {
    ASSERT_TRUE(DoAction(Cell(row, column).get(), "edit"));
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

  // The text after "--seed " in the draw's label.
  std::string DrawnText() {
    std::string text;
    WaitUntil([&] {
      for (const auto& label : FindAllShowing(frame_.get(), ATSPI_ROLE_LABEL)) {
        if (NameOf(label.get()).starts_with("Drawn for")) {
          text = NameOf(label.get());
          return true;
        }
      }
      return false;
    });
    return text;
  }

  TempDir dir_;
  std::string title_ = "New party - Secret Santa Organiser";
  std::optional<DrivenProgram> program_;
  Accessible frame_;
};

TEST_F(OrganiserTest, OpensANamesFileWithTheHouseholdsBesideIt) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\nDora\n");
  WriteFileBytes(dir_ / "households-party.txt", "Bert\tCora\tDora\n");
  WriteFileBytes(dir_ / "other.txt", "Erik\nFinn\n");
  title_ = "other.txt - Secret Santa Organiser";
  Start({dir_ / "other.txt"});
  Press("Open...");
  ChooseInDialog("Open a Names File", dir_ / "party.txt", "Open");
  EXPECT_EQ(
      PeopleBecome(
          {{"Anna", ""}, {"Bert", "Bert"}, {"Cora", "Bert"}, {"Dora", "Bert"}}),
      (Rows{
          {"Anna", ""}, {"Bert", "Bert"}, {"Cora", "Bert"}, {"Dora", "Bert"}}));
  EXPECT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME,
                             "party.txt - Secret Santa Organiser"));
  // Three of four in one household: each of them may give to Anna only.
  EXPECT_EQ(Status(),
            "No draw is possible: \"Bert\" and \"Cora\" may only give to "
            "\"Anna\"");
}

TEST_F(OrganiserTest, EditsChecksDrawsAndSavesAParty) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\nDora\nErik\nFinn\n");
  WriteFileBytes(dir_ / "households-party.txt", "Erik\n");
  WriteFileBytes(dir_ / "last.txt",
                 "Sender\tReceiver\nAnna\tBert\nBert\tCora\nCora\tDora\n"
                 "Dora\tErik\nErik\tAnna\n");
  title_ = "party.txt - Secret Santa Organiser";
  Start({dir_ / "party.txt"});
  EXPECT_EQ(Status(), "A draw is possible: 6 names.");

  // A row added stays out of the draw while it has no name.
  GrabFocus(People().get());
  Press("Add");
  EXPECT_EQ(PeopleBecome({{"Anna", ""},
                          {"Bert", ""},
                          {"Cora", ""},
                          {"Dora", ""},
                          {"Erik", "Erik"},
                          {"Finn", ""},
                          {"", ""}})
                .size(),
            7u);
  // Erik and Finn in one household.
  EditCell(5, 2, "Erik");
  EXPECT_EQ(PeopleBecome({{"Anna", ""},
                          {"Bert", ""},
                          {"Cora", ""},
                          {"Dora", ""},
                          {"Erik", "Erik"},
                          {"Finn", "Erik"},
                          {"", ""}}),
            (Rows{{"Anna", ""},
                  {"Bert", ""},
                  {"Cora", ""},
                  {"Dora", ""},
                  {"Erik", "Erik"},
                  {"Finn", "Erik"},
                  {"", ""}}));
  EXPECT_EQ(StatusBecomes("A draw is possible: 6 names."),
            "A draw is possible: 6 names.");

  // Last year's pairs and no mutual pairs.
  Press("Add Earlier Results...");
  ChooseInDialog("Add an Earlier Results File", dir_ / "last.txt", "Open");
  const Accessible avoid =
      Usable(ATSPI_ROLE_CHECK_BOX, "Not last year's pairs");
  EXPECT_TRUE(
      WaitUntil([&] { return HasState(avoid.get(), ATSPI_STATE_CHECKED); }));
  Toggle("No two people give to each other");
  EXPECT_EQ(StatusBecomes("A draw is possible: 6 names."),
            "A draw is possible: 6 names.");
  Press("Save");
  EXPECT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME, title_));
  EXPECT_EQ(ReadFileBytes(dir_ / "party.txt"),
            "Anna\nBert\nCora\nDora\nErik\nFinn\n");
  EXPECT_EQ(ReadFileBytes(dir_ / "households-party.txt"), "Erik\tFinn\n");

  Press("Draw");
  const std::string drawn = DrawnText();
  EXPECT_TRUE(
      drawn.starts_with("Drawn for 6 people. The same draw again: "
                        "frostle-draw --seed "))
      << drawn;
  EXPECT_NE(drawn.find(" --households \"" + dir_ / "households-party.txt" +
                       "\" --avoid \"" + dir_ / "last.txt" +
                       "\" --no-mutual \"" + dir_ / "party.txt" + "\""),
            std::string::npos)
      << drawn;

  Press("Save the Pairs...");
  ChooseInDialog("Save the Pairs", "", "Save");
  const std::string results = dir_ / "frostled-party.txt";
  EXPECT_TRUE(WaitUntil([&] { return PathExists(results); }));
  EXPECT_EQ(StatusBecomes("Saved the pairs to \"" + results + "\"."),
            "Saved the pairs to \"" + results + "\".");
  EXPECT_EQ(ModeOf(results), 0600u);
  const auto pairs = PairsIn(ReadFileBytes(results));
  const auto last = PairsIn(ReadFileBytes(dir_ / "last.txt"));
  std::set<std::string> receivers;
  for (const auto& [giver, receiver] : pairs) {
    receivers.insert(receiver);
    EXPECT_NE(giver, receiver);
    EXPECT_NE(pairs.at(receiver), giver) << giver << " and " << receiver;
    EXPECT_FALSE(last.contains(giver) && last.at(giver) == receiver) << giver;
  }
  EXPECT_EQ(pairs.size(), 6u);
  EXPECT_EQ(receivers.size(), 6u);
  EXPECT_NE(pairs.at("Erik"), "Finn");
  EXPECT_NE(pairs.at("Finn"), "Erik");

  Press("Save Slips to a Folder...");
  ChooseInDialog("Save Slips to a New Folder", "", "Save");
  const std::string slips = dir_ / "slips";
  EXPECT_EQ(StatusBecomes("Saved 6 slips to \"" + slips + "\"."),
            "Saved 6 slips to \"" + slips + "\".");
  for (const auto& [giver, receiver] : pairs) {
    const std::string slip = ReadFileBytes(slips + "/" + giver);
    EXPECT_TRUE(slip.starts_with(
        "Hello " + giver + ", you are the Secret Santa of " + receiver + "!"))
        << slip;
  }

  // Everything is saved: Ctrl+Q asks nothing.
  GrabFocus(People().get());
  PressKey(XK_q, {XK_Control_L});
  EXPECT_EQ(program_->WaitForExit(), 0);
}

TEST_F(OrganiserTest, RefusesWhatIsNoNamesFileAndKeepsTheParty) {
  WriteFileBytes(dir_ / "frostled-party.txt", "Sender\tReceiver\nA\tB\nB\tA\n");
  WriteFileBytes(dir_ / "utf16.txt", std::string("\xFF\xFE"
                                                 "A\0n\0n\0a\0\n\0",
                                                 12));
  WriteFileBytes(dir_ / "binary", std::string("\x7F"
                                              "ELF\x02\x01\x01\0X\n",
                                              10));
  WriteFileBytes(dir_ / "huge.txt", "");
  ASSERT_EQ(truncate((dir_ / "huge.txt").c_str(), 1L << 30), 0);
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const struct {
    std::string file, text;
  } cases[] = {
      {"frostled-party.txt",
       "\"DIR/frostled-party.txt\" looks like a results file (its first line "
       "is \"Sender\\tReceiver\"); give the file of names"},
      {"utf16.txt",
       "\"DIR/utf16.txt\" is UTF-16LE text; save it as UTF-8 and try again"},
      {"binary", "\"DIR/binary\" is a binary file, not a list of names"},
      {"huge.txt",
       "Cannot open \"DIR/huge.txt\": Too large for the window (1024 MiB); "
       "draw it with frostle-draw"},
      {"", "Cannot open \"DIR/\": Is a directory"},
      {"fifo",
       "Cannot open \"DIR/fifo\": Not a regular file (a pipe or a device)"},
      {"gone.txt", "Cannot open \"DIR/gone.txt\": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Start({dir_ / c.file});
    const Box box = AnswerBox();
    EXPECT_EQ(box.title, "Cannot Open the Party");
    EXPECT_EQ(box.text, WithPaths(c.text, {{"DIR", dir_.path()}}));
    EXPECT_EQ(PeopleRows(), Rows{});
    EXPECT_EQ(Status(), "No names yet; a draw needs two");
  }
}

TEST_F(OrganiserTest, DISABLED_WorksByKeyboardAlone) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\n");
  WriteFileBytes(dir_ / "other.txt", "Erik\nFinn\n");
  title_ = "other.txt - Secret Santa Organiser";
  Start({dir_ / "other.txt"});
  GrabFocus(People().get());
  EXPECT_TRUE(
      WaitUntil([&] { return HasState(frame_.get(), ATSPI_STATE_ACTIVE); }));
  PressKey(XK_o, {XK_Control_L});
  const Accessible dialog =
      WaitForShowing(app(), ATSPI_ROLE_DIALOG, "Open a Names File");
  EXPECT_TRUE(
      WaitUntil([&] { return HasState(dialog.get(), ATSPI_STATE_ACTIVE); }));
  TypeText("party.txt");
  PressKey(XK_Return);
  EXPECT_EQ(PeopleBecome({{"Anna", ""}, {"Bert", ""}, {"Cora", ""}}),
            (Rows{{"Anna", ""}, {"Bert", ""}, {"Cora", ""}}));
  // Alt+W draws, Alt+T saves the pairs where the dialog proposes.
  PressKey(XK_w, {XK_Alt_L});
  EXPECT_TRUE(DrawnText().starts_with("Drawn for 3 people."));
  PressKey(XK_t, {XK_Alt_L});
  WaitForShowing(app(), ATSPI_ROLE_DIALOG, "Save the Pairs");
  PressKey(XK_Return);
  EXPECT_TRUE(
      WaitUntil([&] { return PathExists(dir_ / "frostled-party.txt"); }));
  EXPECT_EQ(PairsIn(ReadFileBytes(dir_ / "frostled-party.txt")).size(), 3u);
  // Delete removes the selected row; closing then asks first.
  PressKey(XK_Tab);
  GrabFocus(People().get());
  PressKey(XK_Home);
  PressKey(XK_Delete);
  EXPECT_EQ(PeopleBecome({{"Bert", ""}, {"Cora", ""}}),
            (Rows{{"Bert", ""}, {"Cora", ""}}));
  PressKey(XK_q, {XK_Control_L});
  const Box box = AnswerBox("Cancel");
  EXPECT_EQ(box.text,
            "The party has changes that are not saved.\n\nClose all the same?");
  PressKey(XK_q, {XK_Control_L});
  AnswerBox("OK");
  EXPECT_EQ(program_->WaitForExit(), 0);
}

TEST_F(OrganiserTest, ClipsNothingAtA15PointFont) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\n");
  WriteFileBytes(dir_ / "gtkrc", "gtk-font-name = \"DejaVu Sans 15\"\n");
  title_ = "party.txt - Secret Santa Organiser";
  Start({dir_ / "party.txt"}, {"GTK2_RC_FILES=" + dir_ / "gtkrc"});
  EXPECT_EQ(Status(), "A draw is possible: 3 names.");
  const AtspiRect frame = ExtentsOf(frame_.get());
  const auto inside = [](const AtspiRect& inner, const AtspiRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
  };
  int checked = 0;
  for (AtspiRole role : {ATSPI_ROLE_PUSH_BUTTON, ATSPI_ROLE_CHECK_BOX,
                         ATSPI_ROLE_LABEL, ATSPI_ROLE_TEXT, ATSPI_ROLE_MENU}) {
    for (const auto& control : FindAllShowing(frame_.get(), role)) {
      const AtspiRect box = ExtentsOf(control.get());
      const std::string name = NameOf(control.get());
      EXPECT_TRUE(box.width > 0 && box.height > 0 && inside(box, frame))
          << name;
      // The last character of its text shows whole within it.
      AtspiText* text = atspi_accessible_get_text_iface(control.get());
      const int count =
          text ? atspi_text_get_character_count(text, nullptr) : 0;
      if (count > 0) {
        AtspiRect* last = atspi_text_get_character_extents(
            text, count - 1, ATSPI_COORD_TYPE_SCREEN, nullptr);
        EXPECT_TRUE(inside(*last, box)) << name;
        EXPECT_GE(last->height, 15) << name;
        g_free(last);
        ++checked;
      }
      if (text) g_object_unref(text);
    }
  }
  EXPECT_GE(checked, 15);
}

}  // namespace
}  // namespace frostle
