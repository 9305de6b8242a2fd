// SPDX-License-Identifier: MIT
// Drives frostle-organiser's draw from outside: the options, the draw that
// frostle-draw repeats, the pairs, the slips, printing and an update.
#include "testing/organiser_test_util.h"
//
#include <sys/stat.h>

#include <regex>
#include <set>

#include "slips/paper.h"
#include "slips/slip_layout.h"
#include "testing/print_test_util.h"

namespace frostle {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

// The arguments of the frostle-draw command that a draw's label gives,
// which quotes its paths as a shell would take them.
std::vector<std::string> CommandIn(const std::string& label) {
  const size_t start = label.find("frostle-draw ");
  EXPECT_NE(start, std::string::npos) << label;
  std::vector<std::string> args{FROSTLE_DRAW_PATH};
  static const std::regex kArg(R"re('([^']*)'|(\S+))re");
  const std::string command = label.substr(start + 13);
  for (auto it = std::sregex_iterator(command.begin(), command.end(), kArg);
       it != std::sregex_iterator(); ++it) {
    args.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
  }
  return args;
}

// Runs command, with its results written to path instead.
int RunWithOutput(std::vector<std::string> command, const std::string& path) {
  command.insert(command.begin() + 1, {"--output", path});
  return RunProgram(command).status;
}

class OrganiserDrawTest : public OrganiserTest {
 protected:
  // Opens a party of six with a household of two and last year's pairs.
  void StartWithAParty() {
    WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\nDora\nErik\nFinn\n");
    WriteFileBytes(dir_ / "households-party.txt", "Erik\tFinn\n");
    WriteFileBytes(dir_ / "last.txt",
                   "Sender\tReceiver\nAnna\tBert\nBert\tCora\nCora\tDora\n"
                   "Dora\tErik\nErik\tAnna\n");
    title_ = "party.txt - Secret Santa Organiser";
    Start({dir_ / "party.txt"},
          {"PAPERSIZE=a4", "FROSTLE_ORGANISER_PRINT_TO=" + dir_ / "slips.pdf"});
    EXPECT_EQ(Status(), "A draw is possible: 6 names.");
  }

  // Saves the pairs where the window proposes, replacing the file there
  // after the question when replacing, and expects them with mode: the
  // pairs saved.
  std::map<std::string, std::string> SaveThePairs(bool replacing = false,
                                                  mode_t mode = 0600) {
    Press("Save the Pairs...");
    ChooseInDialog("Save the Pairs", "", "Save");
    if (replacing) {
      std::vector<Accessible> questions;
      EXPECT_TRUE(WaitUntil([&] {
        questions = FindAllShowing(app(), ATSPI_ROLE_ALERT);
        return !questions.empty();
      })) << "no question before replacing";
      if (!questions.empty()) Press("Replace", questions.front().get());
    }
    const std::string results = dir_ / "frostled-party.txt";
    EXPECT_EQ(StatusBecomes("Saved the pairs to \"" + results + "\"."),
              "Saved the pairs to \"" + results + "\".");
    EXPECT_EQ(ModeOf(results), mode);
    return PairsIn(ReadFileBytes(results));
  }
};

TEST_F(OrganiserDrawTest, DrawsWithTheOptionsAsFrostleDrawDoes) {
  StartWithAParty();
  Press("Add Earlier Results...");
  ChooseInDialog("Add an Earlier Results File", dir_ / "last.txt", "Open");
  const Accessible avoid =
      Usable(ATSPI_ROLE_CHECK_BOX, "Not last year's pairs");
  EXPECT_TRUE(
      WaitUntil([&] { return HasState(avoid.get(), ATSPI_STATE_CHECKED); }));
  Toggle("No two people give to each other");
  EXPECT_EQ(StatusBecomes("A draw is possible: 6 names."),
            "A draw is possible: 6 names.");
  ASSERT_TRUE(SetText(Usable(ATSPI_ROLE_TEXT, "Note for the slips").get(),
                      "Up to 20 euros, on the 24th"));
  // Saved with the party, the options are what frostle-draw --party
  // draws with.
  FocusTheWindow();
  PressKey(XK_s, {XK_Control_L});
  const std::string saved =
      "Saved the party to \"" + dir_ / "party.txt" + "\".";
  EXPECT_EQ(StatusBecomes(saved), saved);
  EXPECT_NE(ReadFileBytes(dir_ / "settings-party.txt")
                .find("[Party]\nNoMutualPairs=true\nNote=Up to 20 euros, on "
                      "the 24th\nPaper=\nAvoidEarlierResults=true\n"
                      "EarlierResults=last.txt;\n"),
            std::string::npos);

  Press("Draw");
  const std::string drawn = DrawnText();
  EXPECT_TRUE(
      drawn.starts_with("Drawn for 6 people. The same draw again: "
                        "frostle-draw --seed "))
      << drawn;
  EXPECT_TRUE(drawn.ends_with(" --party " + dir_ / "party.txt")) << drawn;
  const auto pairs = SaveThePairs();
  // The command shown draws the same pairs again.
  ASSERT_EQ(RunWithOutput(CommandIn(drawn), dir_ / "again.txt"), 0);
  EXPECT_EQ(PairsIn(ReadFileBytes(dir_ / "again.txt")), pairs);
  const auto last = PairsIn(ReadFileBytes(dir_ / "last.txt"));
  std::set<std::string> receivers;
  for (const auto& [giver, receiver] : pairs) {
    receivers.insert(receiver);
    EXPECT_NE(giver, receiver);
    EXPECT_NE(pairs.at(receiver), giver) << giver << " and " << receiver;
    EXPECT_FALSE(last.contains(giver) && last.at(giver) == receiver) << giver;
  }
  EXPECT_EQ(receivers.size(), 6u);
  EXPECT_NE(pairs.at("Erik"), "Finn");
  EXPECT_NE(pairs.at("Finn"), "Erik");

  Press("Save Slips to a Folder...");
  ChooseInDialog("Save Slips to a New Folder", "", "Save");
  const std::string slips = dir_ / "slips";
  EXPECT_EQ(StatusBecomes("Saved 6 slips to \"" + slips + "\"."),
            "Saved 6 slips to \"" + slips + "\".");
  for (const auto& [giver, receiver] : pairs) {
    const std::string slip = ReadFileBytes(slips + "/" + giver + ".txt");
    EXPECT_EQ(ModeOf(slips + "/" + giver + ".txt"), 0600u) << giver;
    EXPECT_TRUE(slip.starts_with(
        "Hello " + giver + ", you are the Secret Santa of " + receiver + "!"))
        << slip;
    EXPECT_TRUE(slip.ends_with("\nUp to 20 euros, on the 24th\n")) << slip;
  }
  // Everything is saved: Ctrl+Q asks nothing.
  FocusTheWindow();
  PressKey(XK_q, {XK_Control_L});
  EXPECT_EQ(program_->WaitForExit(), 0);
}

TEST_F(OrganiserDrawTest, PrintsTheSlipsOfTheDraw) {
  StartWithAParty();
  ASSERT_TRUE(SetText(Usable(ATSPI_ROLE_TEXT, "Note for the slips").get(),
                      "Bring a song"));
  Press("Draw");
  EXPECT_TRUE(DrawnText().starts_with("Drawn for 6 people."));
  const auto pairs = SaveThePairs();
  Press("Print Slips...");
  const Accessible dialog = WaitForShowing(app(), ATSPI_ROLE_DIALOG, "Print");
  ASSERT_NE(dialog, nullptr);
  Press("Print", dialog.get());
  EXPECT_EQ(StatusBecomes("Printed 6 slips."), "Printed 6 slips.");
  ASSERT_TRUE(PathExists(dir_ / "slips.pdf"));
  // The same pages saved as a PDF file of its own, private.
  Press("Save Slip Pages as a PDF...");
  ChooseInDialog("Save Slip Pages as a PDF", dir_ / "saved.pdf", "Save");
  const std::string saved =
      "Saved 6 printed slips to \"" + dir_ / "saved.pdf" + "\".";
  EXPECT_EQ(StatusBecomes(saved), saved);
  EXPECT_EQ(ModeOf(dir_ / "saved.pdf"), 0600u);
  // Each slip shows its giver outside and its receiver and the note inside,
  // in the order of the names file.
  const Paper a4 = *PaperNamed("a4");
  const SlipLayout layout(a4.width, a4.height);
  const std::vector<std::string> givers{"Anna", "Bert", "Cora",
                                        "Dora", "Erik", "Finn"};
  for (const std::string& pdf : {dir_ / "slips.pdf", dir_ / "saved.pdf"}) {
    for (size_t k = 0; k < givers.size(); ++k) {
      SCOPED_TRACE(pdf + ": " + givers[k]);
      const int64_t page = static_cast<int64_t>(k) / layout.SlipsPerPage();
      const Rect slip =
          layout.Slip(static_cast<int>(k % layout.SlipsPerPage()));
      EXPECT_NE(
          Squeezed(TextIn(pdf, page, SlipLayout::Front(slip))).find(givers[k]),
          std::string::npos);
      const std::string inside =
          Squeezed(TextIn(pdf, page, SlipLayout::Message(slip)));
      EXPECT_NE(inside.find("SecretSantaof" + pairs.at(givers[k])),
                std::string::npos)
          << inside;
      EXPECT_NE(inside.find("Bringasong"), std::string::npos) << inside;
    }
  }
}

TEST_F(OrganiserDrawTest, UpdatesAnEarlierDrawAfterADropOut) {
  StartWithAParty();
  Press("Draw");
  EXPECT_TRUE(DrawnText().starts_with("Drawn for 6 people."));
  const auto before = SaveThePairs();
  WriteFileBytes(dir_ / "earlier.txt",
                 ReadFileBytes(dir_ / "frostled-party.txt"));
  // Cora drops out.
  AtspiTable* table = atspi_accessible_get_table_iface(People().get());
  ASSERT_TRUE(atspi_table_add_row_selection(table, 2, nullptr));
  g_object_unref(table);
  Press("Remove");
  const Rows left{{"Anna", ""},
                  {"Bert", ""},
                  {"Dora", ""},
                  {"Erik", "Erik"},
                  {"Finn", "Erik"}};
  EXPECT_EQ(PeopleBecome(left), left);
  FocusTheWindow();
  PressKey(XK_s, {XK_Control_L});
  EXPECT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME, title_));
  Press("Update After a Change...");
  ChooseInDialog("Update an Earlier Draw", dir_ / "earlier.txt", "Open");
  const std::string updated = DrawnText("Updated for");
  EXPECT_TRUE(updated.ends_with(" --update " + dir_ / "earlier.txt" +
                                " --party " + dir_ / "party.txt"))
      << updated;
  // The file replaced keeps its mode.
  ASSERT_EQ(chmod((dir_ / "frostled-party.txt").c_str(), 0640), 0);
  const auto after = SaveThePairs(true, 0640);
  ASSERT_EQ(RunWithOutput(CommandIn(updated), dir_ / "again.txt"), 0);
  EXPECT_EQ(PairsIn(ReadFileBytes(dir_ / "again.txt")), after);
  // Cora's giver takes her receiver, unless that is themselves; the rest
  // stay as they were, as far as they can.
  size_t changed = 0;
  for (const auto& [giver, receiver] : after) {
    changed += receiver != before.at(giver);
  }
  EXPECT_EQ(after.size(), 5u);
  EXPECT_GE(changed, 1u);
  EXPECT_LE(changed, 3u);
  const std::string said =
      changed == 1 ? "1 giver has" : std::to_string(changed) + " givers have";
  EXPECT_TRUE(updated.starts_with("Updated for 5 people: " + said +
                                  " a new receiver. The same draw again: "
                                  "frostle-draw --seed "))
      << updated;
}

}  // namespace
}  // namespace frostle
