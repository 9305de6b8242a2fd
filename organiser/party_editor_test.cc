// SPDX-License-Identifier: MIT
// Drives frostle-organiser's people list from outside, at the keyboard
// and as a screen reader reads it: its numbered lines, its warnings, long
// names and Tab between the cells being edited.
#include "testing/organiser_test_util.h"

namespace frostle {
namespace {

class PartyEditorTest : public OrganiserTest {
 protected:
  // Starts the program with the names file names.
  void StartWith(const std::string& names) {
    WriteFileBytes(dir_ / "party.txt", names);
    title_ = "party.txt - Secret Santa Organiser";
    Start({dir_ / "party.txt"});
  }

  // The texts of one column of the people list, or of the warnings list.
  std::vector<std::string> Column(int column, const char* list = "People") {
    const Accessible table = WaitForShowing(app(), ATSPI_ROLE_TABLE, list);
    AtspiTable* cells = atspi_accessible_get_table_iface(table.get());
    std::vector<std::string> texts;
    const int rows = cells ? atspi_table_get_n_rows(cells, nullptr) : 0;
    for (int row = 0; row < rows; ++row) {
      const Accessible cell(
          atspi_table_get_accessible_at(cells, row, column, nullptr));
      texts.push_back(NameOf(cell.get()));
    }
    if (cells) g_object_unref(cells);
    return texts;
  }

  // The name and the description of the warning sign of row.
  std::pair<std::string, std::string> Sign(int row) {
    const Accessible cell = Cell(row, kSignColumn);
    gchar* description = atspi_accessible_get_description(cell.get(), nullptr);
    std::pair<std::string, std::string> sign{NameOf(cell.get()),
                                             description ? description : ""};
    g_free(description);
    return sign;
  }

  // The rows selected in the people list, or in the warnings list.
  std::vector<int> Selected(const char* list = "People") {
    const Accessible found = WaitForShowing(app(), ATSPI_ROLE_TABLE, list);
    AtspiTable* table = atspi_accessible_get_table_iface(found.get());
    GArray* rows = atspi_table_get_selected_rows(table, nullptr);
    std::vector<int> selected;
    for (guint k = 0; rows && k < rows->len; ++k) {
      selected.push_back(g_array_index(rows, gint, k));
    }
    if (rows) g_array_free(rows, TRUE);
    g_object_unref(table);
    return selected;
  }

  // Starts editing the cell at row, column, its text all selected.
  void StartEditing(int row, int column) {
    FocusTheWindow();
    ForgetFocused();
    ASSERT_TRUE(DoAction(Cell(row, column).get(), "edit"));
    WaitForTyping();
    PressKey(XK_a, {XK_Control_L});
  }

  // Presses key, holding modifiers, and waits for the next cell's editing.
  void TabTo(unsigned key, std::vector<unsigned> modifiers = {}) {
    ForgetFocused();
    PressKey(key, std::move(modifiers));
    WaitForTyping();
  }
};

TEST_F(PartyEditorTest, NumbersLinesAndListsTheirWarningsForTheKeyboard) {
  StartWith("Anna\n");
  FocusTheWindow();
  ForgetFocused();
  Press("Add");
  WaitForTyping();
  ASSERT_TRUE(SetText(Focused(),
                      "Bert\nCora\nDora\nErik\nFinn\nGus\nHanna\nIda\nJon\n"
                      "Kai\nLea\nMia\nAnna\nName\nOtto\nOTTO"));
  PressKey(XK_Return);
  EXPECT_EQ(StatusBecomes("A draw is possible: 17 names, 3 warnings."),
            "A draw is possible: 17 names, 3 warnings.");
  // Cora leaves her row empty: no line of the file, nor a number.
  StartEditing(2, kNameColumn);
  PressKey(XK_Delete);
  PressKey(XK_Return);
  EXPECT_EQ(StatusBecomes("A draw is possible: 16 names, 3 warnings."),
            "A draw is possible: 16 names, 3 warnings.");
  const std::vector<std::string> lines{"1",  "2",  "",   "3",  "4",  "5",
                                       "6",  "7",  "8",  "9",  "10", "11",
                                       "12", "13", "14", "15", "16"};
  EXPECT_EQ(Column(kLineColumn), lines);
  const std::string header =
      "\"Name\" (line 14) looks like a column's header, not a name; it is "
      "drawn as a name";
  const std::string repeated =
      "\"Anna\" is on lines 1 and 13: gives and receives once for each "
      "line, never to \"Anna\"";
  EXPECT_EQ(Column(0, "Warnings"),
            (std::vector<std::string>{"14", "1, 13", "15, 16"}));
  EXPECT_EQ(Column(1, "Warnings"),
            (std::vector<std::string>{header, repeated,
                                      "\"Otto\" (line 15) and \"OTTO\" (line "
                                      "16) look alike; they are drawn as two "
                                      "people"}));
  // The signs tell screen readers what they warn of.
  EXPECT_EQ(Sign(14), std::make_pair(std::string("Warning"), header));
  EXPECT_EQ(Sign(13), std::make_pair(std::string("Warning"), repeated));
  EXPECT_EQ(Sign(1), std::make_pair(std::string(), std::string()));
  // Alt+K goes to the warnings; Enter on one selects its rows.
  FocusTheWindow();
  PressKey(XK_k, {XK_Alt_L});
  const Accessible warnings =
      WaitForShowing(app(), ATSPI_ROLE_TABLE, "Warnings");
  EXPECT_TRUE(
      WaitUntil([&] { return HasState(warnings.get(), ATSPI_STATE_FOCUSED); }));
  EXPECT_EQ(Selected("Warnings"), std::vector{0});
  PressKey(XK_Down);
  EXPECT_TRUE(
      WaitUntil([&] { return Selected("Warnings") == std::vector{1}; }));
  PressKey(XK_Return);
  EXPECT_TRUE(
      WaitUntil([&] { return HasState(People().get(), ATSPI_STATE_FOCUSED); }));
  EXPECT_EQ(Selected(), (std::vector<int>{0, 13}));
}

TEST_F(PartyEditorTest, KeepsEveryColumnInViewBesideALongName) {
  StartWith("Anna\nBert\n");
  const Rows rows{{"Anna", ""}, {"Bert", ""}};
  EXPECT_EQ(PeopleBecome(rows), rows);
  std::string name;
  for (int k = 0; k < 20; ++k) name += "Bartholomew ";
  name += "Smith";
  StartEditing(1, kNameColumn);
  ASSERT_TRUE(SetText(Focused(), name));
  PressKey(XK_Return);
  const Rows long_rows{{"Anna", ""}, {name, ""}};
  EXPECT_EQ(PeopleBecome(long_rows), long_rows);
  const AtspiRect list = ExtentsOf(People().get());
  // Each of the five a fair share of the width.
  for (int column : {kNameColumn, kHouseholdColumn, kEmailColumn, kWishesColumn,
                     kBudgetColumn}) {
    const AtspiRect cell = ExtentsOf(Cell(1, column).get());
    EXPECT_GE(cell.x, list.x) << column;
    EXPECT_LE(cell.x + cell.width, list.x + list.width) << column;
    EXPECT_GE(cell.width, list.width / 8) << column;
  }
}

TEST_F(PartyEditorTest, TabGoesThroughARowsCellsToTheNextName) {
  StartWith("Anna\nBert\nCora\nDora\n");
  StartEditing(0, kNameColumn);
  TypeText("Bert");
  TabTo(XK_Tab);
  // The check's warning of two Berts comes while the household is edited.
  EXPECT_EQ(StatusBecomes("A draw is possible: 4 names, 1 warning."),
            "A draw is possible: 4 names, 1 warning.");
  for (const char* detail : {"Smith", "bert(at)home", "Socks", "20 EUR"}) {
    TypeText(detail);
    TabTo(XK_Tab);
  }
  PressKey(XK_a, {XK_Control_L});
  TypeText("Bo");
  // Shift+Tab goes back to the budget just typed.
  TabTo(XK_Tab, {XK_Shift_L});
  EXPECT_EQ(TextOf(Focused()), "20 EUR");
  PressKey(XK_a, {XK_Control_L});
  TypeText("10 EUR");
  // Enter ends editing, the list keeping the keyboard.
  ForgetFocused();
  PressKey(XK_Return);
  const Rows rows{{"Bert", "Smith"}, {"Bo", ""}, {"Cora", ""}, {"Dora", ""}};
  EXPECT_EQ(PeopleBecome(rows), rows);
  EXPECT_TRUE(
      WaitUntil([&] { return HasState(People().get(), ATSPI_STATE_FOCUSED); }));
  EXPECT_EQ(Column(kEmailColumn),
            (std::vector<std::string>{"bert(at)home", "", "", ""}));
  EXPECT_EQ(Column(kWishesColumn),
            (std::vector<std::string>{"Socks", "", "", ""}));
  EXPECT_EQ(Column(kBudgetColumn),
            (std::vector<std::string>{"10 EUR", "", "", ""}));
  // An address that is none is warned of, on its row; the draw minds not.
  const std::string address =
      "\"bert(at)home\" does not look like an e-mail address";
  EXPECT_TRUE(WaitUntil([&] { return Sign(0).second == address; }))
      << Sign(0).second;
  EXPECT_EQ(Column(1, "Warnings"), std::vector<std::string>{address});
  EXPECT_EQ(Status(), "A draw is possible: 4 names.");
  StartEditing(0, kEmailColumn);
  TypeText("bert@example.org");
  PressKey(XK_Return);
  EXPECT_TRUE(WaitUntil([&] { return Sign(0).second.empty(); }));
}

}  // namespace
}  // namespace frostle
