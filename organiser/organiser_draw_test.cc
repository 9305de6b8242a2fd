// SPDX-License-Identifier: MIT
// Drives frostle-organiser's draw from outside: the options, the draw that
// frostle-draw repeats, the pairs, the slips, printing and an update.
#include "testing/organiser_test_util.h"
//
#include <signal.h>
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
  const std::string command =
      label.substr(start + 13, label.find('\n') - start - 13);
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
  // Opens a party of six with a household of two and last year's pairs;
  // printing goes to print_to, or where the window proposes when empty.
  void StartWithAParty(const std::string& print_to = "slips.pdf") {
    WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\nDora\nErik\nFinn\n");
    WriteFileBytes(dir_ / "households-party.txt", "Erik\tFinn\n");
    WriteFileBytes(dir_ / "last.txt",
                   "Sender\tReceiver\nAnna\tBert\nBert\tCora\nCora\tDora\n"
                   "Dora\tErik\nErik\tAnna\n");
    title_ = "party.txt - Secret Santa Organiser";
    Start({dir_ / "party.txt"},
          {"PAPERSIZE=a4", "FROSTLE_ORGANISER_PRINT_TO=" +
                               (print_to.empty() ? "" : dir_ / print_to)});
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
  EXPECT_EQ(DrawnText(),
            "Drawn for 6 people. The pairs are not saved yet: they are "
            "needed to update the draw if someone drops out or joins.");
  // The command that re-creates the pairs shows only on request.
  const std::string drawn = SameDrawText();
  EXPECT_TRUE(drawn.starts_with("The same draw again: frostle-draw --seed "))
      << drawn;
  EXPECT_EQ(drawn.find("(once the party is saved)"), std::string::npos);
  EXPECT_TRUE(drawn.ends_with(
      "\nWhoever has this command and the party's files can find out every "
      "pair: keep it to yourself."))
      << drawn;
  EXPECT_NE(drawn.find(" --party " + dir_ / "party.txt" + "\n"),
            std::string::npos)
      << drawn;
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
  const std::string printed =
      "Printed 6 slips to \"" + dir_ / "slips.pdf" + "\".";
  EXPECT_EQ(StatusBecomes(printed), printed);
  ASSERT_TRUE(PathExists(dir_ / "slips.pdf"));
  EXPECT_EQ(ModeOf(dir_ / "slips.pdf"), 0600u);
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

TEST_F(OrganiserDrawTest, PrintsOnThePaperOfThePartysSettings) {
  WriteFileBytes(dir_ / "settings-party.txt", "[Party]\nPaper=letter\n");
  StartWithAParty();
  Press("Draw");
  DrawnText();
  Press("Print Slips...");
  const Accessible dialog = WaitForShowing(app(), ATSPI_ROLE_DIALOG, "Print");
  ASSERT_NE(dialog, nullptr);
  Press("Print", dialog.get());
  ASSERT_TRUE(WaitUntil([&] { return Status().starts_with("Printed"); }));
  Press("Save Slip Pages as a PDF...");
  ChooseInDialog("Save Slip Pages as a PDF", dir_ / "saved.pdf", "Save");
  ASSERT_TRUE(WaitUntil([&] { return Status().starts_with("Saved 6"); }));
  // Letter, 612 by 792 points, though the system's paper is A4.
  for (const std::string& pdf : {dir_ / "slips.pdf", dir_ / "saved.pdf"}) {
    const GreyPage page = RenderPage(pdf, 0);
    EXPECT_EQ(page.width, 612) << pdf;
    EXPECT_EQ(page.height, 792) << pdf;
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
  EXPECT_TRUE(DrawnText("Updated for").starts_with("Updated for 5 people"));
  const std::string updated = SameDrawText();
  EXPECT_NE(updated.find(" --update " + dir_ / "earlier.txt" + " --party " +
                         dir_ / "party.txt" + "\n"),
            std::string::npos)
      << updated;
  // The file replaced keeps its mode.
  ASSERT_EQ(chmod((dir_ / "frostled-party.txt").c_str(), 0640), 0);
  const auto after = SaveThePairs(true, 0640);
  ASSERT_EQ(RunWithOutput(CommandIn(updated), dir_ / "again.txt"), 0);
  EXPECT_EQ(PairsIn(ReadFileBytes(dir_ / "again.txt")), after);
  // Cora's giver takes her receiver, unless that is themselves; the rest
  // stay as they were, as far as they can.
  std::vector<std::string> changed;
  for (const std::string giver : {"Anna", "Bert", "Dora", "Erik", "Finn"}) {
    if (after.at(giver) != before.at(giver)) changed.push_back(giver);
  }
  EXPECT_EQ(after.size(), 5u);
  ASSERT_GE(changed.size(), 1u);
  EXPECT_LE(changed.size(), 3u);
  // Only the givers with a new receiver need a slip, and the window names
  // them.
  std::string said = changed.size() == 1
                         ? "1 giver has"
                         : std::to_string(changed.size()) + " givers have";
  said += " a new receiver";
  for (size_t i = 0; i < changed.size(); ++i) {
    said += (i == 0 ? ": \"" : ", \"") + changed[i] + "\"";
  }
  EXPECT_EQ(DrawnText("Updated for"), "Updated for 5 people: " + said +
                                          ". The pairs are saved in \"" +
                                          dir_ / "frostled-party.txt" + "\".");
  Press("Print Slips...");
  const Accessible dialog = WaitForShowing(app(), ATSPI_ROLE_DIALOG, "Print");
  ASSERT_NE(dialog, nullptr);
  Press("Print", dialog.get());
  const std::string printed = "Printed " + std::to_string(changed.size()) +
                              " slips to \"" + dir_ / "slips.pdf" + "\".";
  EXPECT_EQ(StatusBecomes(printed), printed);
  const SlipLayout layout(PaperNamed("a4")->width, PaperNamed("a4")->height);
  for (size_t k = 0; k < changed.size(); ++k) {
    const Rect slip = layout.Slip(static_cast<int>(k));
    EXPECT_NE(Squeezed(TextIn(dir_ / "slips.pdf", 0, SlipLayout::Front(slip)))
                  .find(changed[k]),
              std::string::npos)
        << changed[k];
  }
  EXPECT_EQ(
      Squeezed(TextIn(
          dir_ / "slips.pdf", 0,
          SlipLayout::Front(layout.Slip(static_cast<int>(changed.size()))))),
      "");
  // The same slips saved as a PDF of their own.
  Press("Save Slip Pages as a PDF...");
  ChooseInDialog("Save Slip Pages as a PDF", dir_ / "new.pdf", "Save");
  const std::string saved = "Saved " + std::to_string(changed.size()) +
                            " printed slips to \"" + dir_ / "new.pdf" + "\".";
  EXPECT_EQ(StatusBecomes(saved), saved);
  EXPECT_EQ(TextIn(dir_ / "new.pdf", 0,
                   {0, 0, layout.page_width(), layout.page_height()}),
            TextIn(dir_ / "slips.pdf", 0,
                   {0, 0, layout.page_width(), layout.page_height()}));
}

// An output of the draw that is not its pairs: the button that makes it,
// its dialog (none: printing), and how the status line then begins.
struct Output {
  const char* button;
  const char* dialog;
  const char* status;
};

void PrintTo(const Output& output, std::ostream* out) { *out << output.button; }

class CloseQuestionTest : public OrganiserDrawTest,
                          public testing::WithParamInterface<Output> {
 protected:
  // The question about work not saved, once it shows, and its text.
  std::pair<Accessible, std::string> Question() {
    std::vector<Accessible> alerts;
    EXPECT_TRUE(WaitUntil([&] {
      alerts = FindAllShowing(app(), ATSPI_ROLE_ALERT);
      return !alerts.empty();
    })) << "no question";
    if (alerts.empty()) return {};
    std::string text;
    for (const auto& label : FindAllShowing(alerts[0].get(), ATSPI_ROLE_LABEL))
      text += NameOf(label.get()) + "|";
    EXPECT_EQ(NameOf(alerts[0].get()), "Secret Santa Organiser");
    return {std::move(alerts[0]), text};
  }
};

TEST_P(CloseQuestionTest, AsksToSaveThePairsThatAnOutputDoesNotKeep) {
  const Output output = GetParam();
  StartWithAParty("");
  Press("Draw");
  DrawnText();
  if (!*output.dialog) {
    // An earlier print that others could read.
    WriteFileBytes(dir_ / "slips-party.pdf", "earlier");
    ASSERT_EQ(chmod((dir_ / "slips-party.pdf").c_str(), 0644), 0);
  }
  Press(output.button);
  if (*output.dialog) {
    ChooseInDialog(output.dialog, "", "Save");
  } else {
    const Accessible dialog = WaitForShowing(app(), ATSPI_ROLE_DIALOG, "Print");
    ASSERT_NE(dialog, nullptr);
    Press("Print", dialog.get());
    Press("Replace");
  }
  ASSERT_TRUE(WaitUntil([&] { return Status().starts_with(output.status); }))
      << Status();
  if (!*output.dialog) {
    // Printed to a file: beside the party, private, and said where.
    EXPECT_EQ(Status(),
              "Printed 6 slips to \"" + dir_ / "slips-party.pdf" + "\".");
    EXPECT_EQ(ModeOf(dir_ / "slips-party.pdf"), 0600u);
  }
  // A close asks; a second close while it asks asks nothing more.
  ASSERT_TRUE(RequestClose(title_));
  auto [question, text] = Question();
  ASSERT_NE(question, nullptr);
  EXPECT_NE(text.find("The pairs of the draw are not saved: they are needed "
                      "to update the draw if someone drops out or joins."),
            std::string::npos)
      << text;
  ASSERT_TRUE(RequestClose(title_));
  Press("Cancel", question.get());
  EXPECT_TRUE(WaitUntil(
      [&] { return FindAllShowing(app(), ATSPI_ROLE_ALERT).empty(); }));
  EXPECT_TRUE(HasState(frame_.get(), ATSPI_STATE_SHOWING));
  // Save is the answer that Enter gives.
  FocusTheWindow();
  PressKey(XK_q, {XK_Control_L});
  question = Question().first;
  ASSERT_NE(question, nullptr);
  for (const char* button : {"Close without Saving", "Cancel", "Save"}) {
    EXPECT_NE(Usable(ATSPI_ROLE_PUSH_BUTTON, button, question.get()), nullptr);
  }
  PressKey(XK_Return);
  ChooseInDialog("Save the Pairs", "", "Save");
  EXPECT_EQ(program_->WaitForExit(), 0);
  EXPECT_EQ(PairsIn(ReadFileBytes(dir_ / "frostled-party.txt")).size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CloseQuestionTest,
    testing::Values(Output{"Print Slips...", "", "Printed"},
                    Output{"Save Slip Pages as a PDF...",
                           "Save Slip Pages as a PDF", "Saved 6 printed"},
                    Output{"Save Slips to a Folder...",
                           "Save Slips to a New Folder", "Saved 6 slips"}),
    [](const testing::TestParamInfo<Output>& info) {
      return std::string(info.param.status[0] == 'P'   ? "Print"
                         : info.param.status[8] == 'p' ? "Pdf"
                                                       : "Slips");
    });

TEST_F(OrganiserDrawTest, ADrawGoesOutOfDateWhenThePartyChanges) {
  StartWithAParty();
  Press("Draw");
  DrawnText();
  AtspiTable* table = atspi_accessible_get_table_iface(People().get());
  ASSERT_TRUE(atspi_table_add_row_selection(table, 2, nullptr));
  g_object_unref(table);
  Press("Remove");
  const std::string stale = DrawnText("Drawn for 6 people. Out of date");
  EXPECT_EQ(stale,
            "Drawn for 6 people. Out of date: the party or its options "
            "changed since. Draw again, or save the party and update the "
            "saved pairs. The pairs are not saved yet: they are needed to "
            "update the draw if someone drops out or joins.");
  // No slip of it can be made; its pairs can still be saved.
  for (const char* button : {"Print Slips...", "Save Slips to a Folder...",
                             "Save Slip Pages as a PDF..."}) {
    const Accessible found =
        WaitForShowing(frame_.get(), ATSPI_ROLE_PUSH_BUTTON, button);
    ASSERT_NE(found, nullptr) << button;
    EXPECT_FALSE(HasState(found.get(), ATSPI_STATE_SENSITIVE)) << button;
  }
  EXPECT_NE(Usable(ATSPI_ROLE_PUSH_BUTTON, "Save the Pairs..."), nullptr);
  // Drawing again, after the question, makes a draw of the party as it is.
  Press("Draw");
  Press(
      "Draw Again without Saving",
      WaitForShowing(app(), ATSPI_ROLE_ALERT, "Secret Santa Organiser").get());
  EXPECT_TRUE(DrawnText("Drawn for 5 people.").starts_with("Drawn for 5"));
  // Its command draws the same again only from the files as changed.
  EXPECT_NE(SameDrawText().find(" (once the party is saved)\n"),
            std::string::npos);
  EXPECT_NE(Usable(ATSPI_ROLE_PUSH_BUTTON, "Save Slips to a Folder..."),
            nullptr);
  // Closing without saving leaves every file as it was.
  FocusTheWindow();
  PressKey(XK_q, {XK_Control_L});
  Press(
      "Close without Saving",
      WaitForShowing(app(), ATSPI_ROLE_ALERT, "Secret Santa Organiser").get());
  EXPECT_EQ(program_->WaitForExit(), 0);
  EXPECT_FALSE(PathExists(dir_ / "frostled-party.txt"));
  EXPECT_EQ(ReadFileBytes(dir_ / "party.txt"),
            "Anna\nBert\nCora\nDora\nErik\nFinn\n");
}

// While the slip pages of a large party are saved, the window answers and
// shows how far the work is, and what would start other work waits.
TEST_F(OrganiserDrawTest, AnswersWhileItSavesTheSlipPagesOfALargeParty) {
  constexpr int kGuests = 10'000;
  std::string names;
  for (int i = 1; i <= kGuests; ++i)
    names += "Guest " + std::to_string(i) + '\n';
  WriteFileBytes(dir_ / "party.txt", names);
  title_ = "party.txt - Secret Santa Organiser";
  Start({dir_ / "party.txt"}, {"PAPERSIZE=a4"});
  const std::string guests = std::to_string(kGuests);
  // However long the check takes on a busy machine.
  const std::string possible = "A draw is possible: " + guests + " names.";
  EXPECT_TRUE(WaitUntil([&] { return Status() == possible; }, 120'000))
      << Status();
  Press("Draw");
  EXPECT_TRUE(DrawnText().starts_with("Drawn for " + guests + " people."));
  Press("Save Slip Pages as a PDF...");
  ChooseInDialog("Save Slip Pages as a PDF", dir_ / "pages.pdf", "Save");
  Accessible bar;
  ASSERT_TRUE(WaitUntil([&] {
    std::vector<Accessible> bars =
        FindAllShowing(frame_.get(), ATSPI_ROLE_PROGRESS_BAR);
    if (bars.empty()) return false;
    bar = std::move(bars.front());
    return true;
  })) << "no progress shown";
  // Each answer to these questions comes from the window's main loop.
  const auto done = [&] {
    AtspiValue* value = atspi_accessible_get_value_iface(bar.get());
    const double fraction = atspi_value_get_current_value(value, nullptr);
    g_object_unref(value);
    return fraction;
  };
  EXPECT_TRUE(WaitUntil([&] { return done() > 0; }));
  EXPECT_LT(done(), 100.0) << "the pages were all written before a look";
  EXPECT_FALSE(HasState(People().get(), ATSPI_STATE_SENSITIVE));
  const std::string saved =
      "Saved " + guests + " printed slips to \"" + dir_ / "pages.pdf" + "\".";
  // However long the pages take on a busy machine.
  EXPECT_TRUE(WaitUntil([&] { return Status() == saved; }, 120'000))
      << Status();
  EXPECT_TRUE(HasState(People().get(), ATSPI_STATE_SENSITIVE));
}

// A signal while the print dialog is open closes the dialog and then the
// window, without a question about the draw not saved.
TEST_F(OrganiserDrawTest, ASignalEndsThePrintDialog) {
  StartWithAParty();
  Press("Draw");
  EXPECT_TRUE(DrawnText().starts_with("Drawn for 6 people."));
  Press("Print Slips...");
  ASSERT_NE(WaitForShowing(app(), ATSPI_ROLE_DIALOG, "Print"), nullptr);
  program_->Signal(SIGTERM);
  EXPECT_EQ(program_->WaitForExit(), 128 + SIGTERM);
  EXPECT_FALSE(PathExists(dir_ / "slips.pdf"));
}

}  // namespace
}  // namespace frostle
