// SPDX-License-Identifier: MIT
// Drives frostle-organiser's hand round from outside: each giver picks
// their name, says it is theirs and sees their receiver once, and nothing
// of a pair stays in the window once they are done.
#include "testing/organiser_test_util.h"
//
#include <algorithm>

namespace frostle {
namespace {

class HandRoundTest : public OrganiserTest {
 protected:
  // Opens a party of four, each with wishes but Dora, draws and saves the
  // pairs: the pairs.
  std::map<std::string, std::string> Drawn() {
    WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\nDora\n");
    WriteFileBytes(dir_ / "people-party.txt",
                   "Name\tE-mail\tWishes\tBudget\nAnna\t\tA <b>book</b>\t\n"
                   "Bert\t\tSocks & tea\t\nCora\t\tA scarf\t\n");
    title_ = "party.txt - Secret Santa Organiser";
    Start({dir_ / "party.txt"});
    Press("Draw");
    EXPECT_TRUE(DrawnText().starts_with("Drawn for 4 people."));
    Press("Save the Pairs...");
    ChooseInDialog("Save the Pairs", "", "Save");
    const std::string results = dir_ / "frostled-party.txt";
    EXPECT_EQ(StatusBecomes("Saved the pairs to \"" + results + "\"."),
              "Saved the pairs to \"" + results + "\".");
    return PairsIn(ReadFileBytes(results));
  }

  // Opens the hand round.
  void HandRound() {
    Press("Hand Round to Everyone...");
    dialog_ = WaitForShowing(app(), ATSPI_ROLE_DIALOG, "Hand Round the Slips");
    ASSERT_NE(dialog_, nullptr);
  }

  // Each giver in the hand round, and whether they looked.
  Rows Givers() {
    const Accessible table =
        WaitForShowing(dialog_.get(), ATSPI_ROLE_TABLE, "Givers");
    AtspiTable* cells = atspi_accessible_get_table_iface(table.get());
    Rows rows;
    const int count = atspi_table_get_n_rows(cells, nullptr);
    for (int row = 0; row < count; ++row) {
      const Accessible name(
          atspi_table_get_accessible_at(cells, row, 0, nullptr));
      const Accessible looked(
          atspi_table_get_accessible_at(cells, row, 1, nullptr));
      rows.emplace_back(NameOf(name.get()), NameOf(looked.get()));
    }
    g_object_unref(cells);
    return rows;
  }

  // Waits until the givers read rows; what they read otherwise.
  Rows GiversBecome(const Rows& rows) {
    Rows shown;
    WaitUntil([&] { return (shown = Givers()) == rows; });
    return shown;
  }

  // Selects the giver at row and presses button in the hand round.
  void Choose(int row, const std::string& button) {
    const Accessible table =
        WaitForShowing(dialog_.get(), ATSPI_ROLE_TABLE, "Givers");
    AtspiTable* cells = atspi_accessible_get_table_iface(table.get());
    ASSERT_TRUE(atspi_table_add_row_selection(cells, row, nullptr));
    g_object_unref(cells);
    Press(button, dialog_.get());
  }

  // The texts of every label of the program, shown or hidden, that holds
  // name.
  std::vector<std::string> LabelsHolding(const std::string& name) {
    std::vector<std::string> holding;
    for (const auto& label : FindAll(app(), ATSPI_ROLE_LABEL)) {
      const std::string text = NameOf(label.get());
      if (text.find(name) != std::string::npos) holding.push_back(text);
    }
    return holding;
  }

  // The text that shows receiver on a slip, with their wishes.
  static std::string Slip(const std::string& receiver) {
    const std::map<std::string, std::string> wishes{{"Anna", "A <b>book</b>"},
                                                    {"Bert", "Socks & tea"},
                                                    {"Cora", "A scarf"}};
    return wishes.contains(receiver)
               ? receiver + "\nWishes: " + wishes.at(receiver)
               : receiver;
  }

  Accessible dialog_;
};

const Rows kNobodyLooked{
    {"Anna", ""}, {"Bert", ""}, {"Cora", ""}, {"Dora", ""}};

TEST_F(HandRoundTest, EachGiverSeesTheirReceiverOnceUnlessLetAgain) {
  const auto pairs = Drawn();
  const std::string receiver = pairs.at("Bert");
  HandRound();
  EXPECT_EQ(GiversBecome(kNobodyLooked), kNobodyLooked);
  // Bert picks his name: before he says it is his, nothing tells.
  Choose(1, "This Is Me...");
  Box box = AnswerBox("Cancel");
  EXPECT_EQ(box.text,
            "Are you Bert?\n\nOnly Bert should look at the screen "
            "now.");
  EXPECT_EQ(LabelsHolding(receiver), std::vector<std::string>{});
  EXPECT_EQ(GiversBecome(kNobodyLooked), kNobodyLooked);
  Choose(1, "This Is Me...");
  EXPECT_EQ(AnswerBox("OK").title, "Hand Round");
  EXPECT_TRUE(WaitForShowing(dialog_.get(), ATSPI_ROLE_LABEL, Slip(receiver)));
  EXPECT_TRUE(WaitForShowing(dialog_.get(), ATSPI_ROLE_LABEL,
                             "Bert, you are the Secret Santa of:"));
  Press("Done", dialog_.get());
  const Rows bert_looked{
      {"Anna", ""}, {"Bert", "Looked"}, {"Cora", ""}, {"Dora", ""}};
  EXPECT_EQ(GiversBecome(bert_looked), bert_looked);
  // Done clears the receiver from the window, not only from sight.
  EXPECT_EQ(LabelsHolding(receiver), std::vector<std::string>{});
  // Once only.
  Choose(1, "This Is Me...");
  box = AnswerBox();
  EXPECT_EQ(box.text,
            "Bert has seen whom they give to already. Only the organiser can "
            "let them look again.");
  EXPECT_EQ(LabelsHolding(receiver), std::vector<std::string>{});
  // Unless the organiser says so.
  Press("Let Bert Look Again...", dialog_.get());
  box = AnswerBox("OK");
  EXPECT_EQ(box.text,
            "Let Bert see whom they give to again?\n\nOnly Bert should look.");
  EXPECT_EQ(GiversBecome(kNobodyLooked), kNobodyLooked);
  Choose(1, "This Is Me...");
  AnswerBox("OK");
  EXPECT_TRUE(WaitForShowing(dialog_.get(), ATSPI_ROLE_LABEL, Slip(receiver)));
  Press("Done", dialog_.get());
  EXPECT_EQ(GiversBecome(bert_looked), bert_looked);
  EXPECT_EQ(LabelsHolding(receiver), std::vector<std::string>{});
}

TEST_F(HandRoundTest, ClosingHidesTheReceiverAndADrawAgainAsks) {
  const auto pairs = Drawn();
  const std::string receiver = pairs.at("Cora");
  HandRound();
  Choose(2, "This Is Me...");
  AnswerBox("OK");
  EXPECT_TRUE(WaitForShowing(dialog_.get(), ATSPI_ROLE_LABEL, Slip(receiver)));
  // Closed while Cora looks: gone, and marked when opened again.
  Press("Close", dialog_.get());
  EXPECT_TRUE(
      WaitUntil([&] { return !HasState(dialog_.get(), ATSPI_STATE_SHOWING); }));
  EXPECT_EQ(LabelsHolding(receiver), std::vector<std::string>{});
  EXPECT_NE(DrawnText().find(" 1 of 4 givers has seen whom they give to."),
            std::string::npos);
  HandRound();
  const Rows cora_looked{
      {"Anna", ""}, {"Bert", ""}, {"Cora", "Looked"}, {"Dora", ""}};
  EXPECT_EQ(GiversBecome(cora_looked), cora_looked);
  EXPECT_EQ(LabelsHolding(receiver), std::vector<std::string>{});
  Press("Close", dialog_.get());
  // The pairs are saved, but one slip is out: a new draw asks first.
  Press("Draw");
  Box box = AnswerBox("Cancel");
  EXPECT_EQ(box.title, "Draw Again");
  EXPECT_EQ(box.text,
            "1 of 4 givers has seen whom they give to. A new draw gives them "
            "other receivers: what they saw no longer holds.\n\nDraw again?");
  EXPECT_NE(DrawnText().find(" 1 of 4 givers has seen"), std::string::npos);
  Press("Draw");
  AnswerBox("OK");
  EXPECT_TRUE(WaitUntil([&] {
    return DrawnText().ends_with(
        "The pairs are not saved yet: they are "
        "needed to update the draw if someone "
        "drops out or joins.");
  }));
  HandRound();
  EXPECT_EQ(GiversBecome(kNobodyLooked), kNobodyLooked);
}

TEST_F(HandRoundTest, WishesTypedAfterTheDrawShowAndChangeNoPair) {
  const auto pairs = Drawn();
  EditCell(3, kWishesColumn, "Gloves");
  // Wishes are no part of the draw: it holds, and its slips too.
  EXPECT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME,
                             "*party.txt - Secret Santa Organiser"));
  EXPECT_EQ(DrawnText().find("Out of date"), std::string::npos);
  const std::vector<std::string> givers{"Anna", "Bert", "Cora", "Dora"};
  const auto dora = std::ranges::find_if(
      pairs, [](const auto& pair) { return pair.second == "Dora"; });
  ASSERT_NE(dora, pairs.end());
  HandRound();
  Choose(std::ranges::find(givers, dora->first) - givers.begin(),
         "This Is Me...");
  AnswerBox("OK");
  EXPECT_TRUE(
      WaitForShowing(dialog_.get(), ATSPI_ROLE_LABEL, "Dora\nWishes: Gloves"));
  Press("Done", dialog_.get());
}

}  // namespace
}  // namespace frostle
