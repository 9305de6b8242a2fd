// SPDX-License-Identifier: MIT
// Drives frostle-organiser's party tables from outside: a spreadsheet's
// table whose columns are named otherwise, the people's e-mail addresses,
// wishes and budgets, and every cell back as typed after saving.
#include "testing/organiser_test_util.h"

namespace frostle {
namespace {

class ColumnsTest : public OrganiserTest {
 protected:
  // The texts of one column of the people list.
  std::vector<std::string> Column(int column) {
    const Accessible table = People();
    AtspiTable* cells = atspi_accessible_get_table_iface(table.get());
    std::vector<std::string> texts;
    const int rows = atspi_table_get_n_rows(cells, nullptr);
    for (int row = 0; row < rows; ++row) {
      texts.push_back(NameOf(Cell(row, column).get()));
    }
    g_object_unref(cells);
    return texts;
  }

  // Waits until column reads texts; what it read otherwise.
  std::vector<std::string> ColumnBecomes(
      int column, const std::vector<std::string>& texts) {
    std::vector<std::string> shown;
    WaitUntil([&] { return (shown = Column(column)) == texts; });
    return shown;
  }

  // The choices of the combo box named name in dialog, and the one chosen.
  std::vector<std::string> Choices(AtspiAccessible* dialog,
                                   const std::string& name, int* chosen) {
    const Accessible combo = WaitForShowing(dialog, ATSPI_ROLE_COMBO_BOX, name);
    std::vector<std::string> texts;
    const Accessible menu(
        atspi_accessible_get_child_at_index(combo.get(), 0, nullptr));
    AtspiSelection* selection =
        atspi_accessible_get_selection_iface(combo.get());
    const int count = atspi_accessible_get_child_count(menu.get(), nullptr);
    for (int k = 0; k < count; ++k) {
      const Accessible item(
          atspi_accessible_get_child_at_index(menu.get(), k, nullptr));
      texts.push_back(NameOf(item.get()));
      if (atspi_selection_is_child_selected(selection, k, nullptr)) *chosen = k;
    }
    g_object_unref(selection);
    return texts;
  }

  // Chooses the choice at index of the combo box named name in dialog.
  void Choose(AtspiAccessible* dialog, const std::string& name, int index) {
    const Accessible combo = WaitForShowing(dialog, ATSPI_ROLE_COMBO_BOX, name);
    AtspiSelection* selection =
        atspi_accessible_get_selection_iface(combo.get());
    ASSERT_NE(selection, nullptr) << name;
    EXPECT_TRUE(atspi_selection_select_child(selection, index, nullptr));
    g_object_unref(selection);
  }
};

// A table as a spreadsheet exports it: a byte-order mark, CR LF, and
// quoted cells that hold commas, quotes and line breaks.
constexpr char kSpreadsheet[] =
    "\xEF\xBB\xBFWer,Haushalt,Mail,Wunschzettel,Budget\r\n"
    "Anna,M\xC3\xBCller,anna@example.org,\"Books, \"\"old\"\" ones\",20 EUR\r\n"
    "\"Bert, Jr.\",M\xC3\xBCller,bert(at)example.org,\"Socks\r\nand tea\",\r\n"
    "Cora,,,,10 EUR\r\n";

TEST_F(ColumnsTest, AsksWhichColumnIsWhichOfASpreadsheetsTable) {
  WriteFileBytes(dir_ / "gifts.csv", kSpreadsheet);
  Start();
  Press("Open...");
  ChooseInDialog("Open a Party", dir_ / "gifts.csv", "Open");
  const Accessible dialog =
      WaitForShowing(app(), ATSPI_ROLE_DIALOG, "Which Column Is Which?");
  ASSERT_NE(dialog, nullptr);
  // Each header with the first row's cell; the columns known are chosen.
  int chosen = -1;
  EXPECT_EQ(Choices(dialog.get(), "Names", &chosen),
            (std::vector<std::string>{
                "(none)", "Wer (\"Anna\")", "Haushalt (\"M\xC3\xBCller\")",
                "Mail (\"anna@example.org\")",
                "Wunschzettel (\"Books, \\\"old\\\" ones\")",
                "Budget (\"20 EUR\")"}));
  EXPECT_EQ(chosen, 0);
  Choices(dialog.get(), "E-mail addresses", &chosen);
  EXPECT_EQ(chosen, 3);
  Choices(dialog.get(), "Budgets", &chosen);
  EXPECT_EQ(chosen, 5);
  // Without a column of names, no party.
  Press("OK", dialog.get());
  EXPECT_EQ(AnswerBox().text, "Choose the column that holds the names.");
  Choose(dialog.get(), "Names", 1);
  Choose(dialog.get(), "Households", 2);
  Choose(dialog.get(), "Wishes", 4);
  Press("OK", dialog.get());
  title_ = "gifts.csv - Secret Santa Organiser";
  ASSERT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME, title_));
  const Rows rows{
      {"Anna", "M\xC3\xBCller"}, {"Bert, Jr.", "M\xC3\xBCller"}, {"Cora", ""}};
  EXPECT_EQ(PeopleBecome(rows), rows);
  const std::vector<std::string> wishes{"Books, \"old\" ones",
                                        "Socks\r\nand tea", ""};
  EXPECT_EQ(ColumnBecomes(kWishesColumn, wishes), wishes);
  EXPECT_EQ(Column(kBudgetColumn),
            (std::vector<std::string>{"20 EUR", "", "10 EUR"}));
  // An address that is none is warned of.
  EXPECT_TRUE(WaitUntil([&] {
    const Accessible warnings =
        WaitForShowing(app(), ATSPI_ROLE_TABLE, "Warnings");
    AtspiTable* cells = atspi_accessible_get_table_iface(warnings.get());
    const Accessible cell(atspi_table_get_accessible_at(cells, 0, 1, nullptr));
    g_object_unref(cells);
    return NameOf(cell.get()) ==
           "\"bert(at)example.org\" does not look like an e-mail address";
  }));
  // Saved as it came, a table with the columns named; opened again as it
  // was, without asking.
  EditCell(2, kEmailColumn, "cora@example.org");
  ASSERT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME, "*" + title_));
  FocusTheWindow();
  PressKey(XK_s, {XK_Control_L});
  // Saved, the title loses its mark of changes.
  ASSERT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME, title_));
  EXPECT_EQ(ReadFileBytes(dir_ / "gifts.csv"),
            "Name,Household,E-mail,Wishes,Budget\r\n"
            "Anna,M\xC3\xBCller,anna@example.org,\"Books, \"\"old\"\" ones\","
            "20 EUR\r\n"
            "\"Bert, Jr.\",M\xC3\xBCller,bert(at)example.org,\"Socks\r\nand "
            "tea\",\r\n"
            "Cora,,cora@example.org,,10 EUR\r\n");
  program_.reset();
  Start({dir_ / "gifts.csv"});
  EXPECT_EQ(PeopleBecome(rows), rows);
  EXPECT_EQ(ColumnBecomes(kWishesColumn, wishes), wishes);
  EXPECT_EQ(Column(kEmailColumn),
            (std::vector<std::string>{"anna@example.org", "bert(at)example.org",
                                      "cora@example.org"}));
}

TEST_F(ColumnsTest, KeepsWhatIsTypedBesideANamesFile) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\n");
  title_ = "party.txt - Secret Santa Organiser";
  Start({dir_ / "party.txt"});
  EXPECT_EQ(PeopleBecome({{"Anna", ""}, {"Bert", ""}}),
            (Rows{{"Anna", ""}, {"Bert", ""}}));
  EditCell(0, kEmailColumn, "anna@example.org");
  EditCell(1, kWishesColumn, "A scarf, blue");
  EditCell(1, kBudgetColumn, "15 EUR");
  EXPECT_EQ(ColumnBecomes(kBudgetColumn, {"", "15 EUR"}),
            (std::vector<std::string>{"", "15 EUR"}));
  FocusTheWindow();
  PressKey(XK_s, {XK_Control_L});
  const std::string saved =
      "Saved the party to \"" + dir_ / "party.txt" + "\".";
  EXPECT_EQ(StatusBecomes(saved), saved);
  EXPECT_EQ(ReadFileBytes(dir_ / "party.txt"), "Anna\nBert\n");
  EXPECT_EQ(ReadFileBytes(dir_ / "people-party.txt"),
            "Name\tE-mail\tWishes\tBudget\nAnna\tanna@example.org\t\t\n"
            "Bert\t\tA scarf, blue\t15 EUR\n");
  program_.reset();
  Start({dir_ / "party.txt"});
  EXPECT_EQ(ColumnBecomes(kEmailColumn, {"anna@example.org", ""}),
            (std::vector<std::string>{"anna@example.org", ""}));
  EXPECT_EQ(Column(kWishesColumn),
            (std::vector<std::string>{"", "A scarf, blue"}));
  EXPECT_EQ(Column(kBudgetColumn), (std::vector<std::string>{"", "15 EUR"}));
}

}  // namespace
}  // namespace frostle
