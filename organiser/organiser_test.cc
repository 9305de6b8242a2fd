// SPDX-License-Identifier: MIT
// Drives frostle-organiser's party from outside, as a screen reader and a
// user at the keyboard would: opening, editing, problems, refusals, the
// keyboard alone and large fonts.
#include "testing/organiser_test_util.h"
//
#include <sys/stat.h>
#include <unistd.h>

namespace frostle {
namespace {

// Starts on a party without a households file, so the households shown can only have come in
// through the dialog. Without a label in any settings, a household goes by its first member, here
// "Bert" on three rows. Its three members must give outside it, but Anna is the one name there:
// three givers for one receiver, hence no pairing.
TEST_F(OrganiserTest, OpensANamesFileWithTheHouseholdsBesideIt) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\nDora\n");
  WriteFileBytes(dir_ / "households-party.txt", "Bert\tCora\tDora\n");
  WriteFileBytes(dir_ / "other.txt", "Erik\nFinn\n");
  title_ = "other.txt - Secret Santa Organiser";
  Start({dir_ / "other.txt"});
  Press("Open...");
  ChooseInDialog("Open a Party", dir_ / "party.txt", "Open");
  const Rows rows{
      {"Anna", ""}, {"Bert", "Bert"}, {"Cora", "Bert"}, {"Dora", "Bert"}};
  EXPECT_EQ(PeopleBecome(rows), rows);
  EXPECT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME,
                             "party.txt - Secret Santa Organiser"));
  EXPECT_EQ(Status(),
            "No pairing is possible: the household \"Bert\", \"Cora\", "
            "\"Dora\" holds 3 of 4 names: split the household, or invite more "
            "people");
}

// Takes one party through adding, pasting, removing, grouping and saving. Each step waits for the
// rows it should lead to, since the program answers keys and presses in its own time and the next
// step builds on those rows.
TEST_F(OrganiserTest, EditsAPartyAndSavesIt) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\n");
  title_ = "party.txt - Secret Santa Organiser";
  Start({dir_ / "party.txt"});
  EXPECT_EQ(Status(), "A draw is possible: 3 names.");
  // A new row starts with its name being edited.
  FocusTheWindow();
  ForgetFocused();
  Press("Add");
  // Keys go to whatever holds the focus, so the test waits for the name's field before it types;
  // sent too early, the letters would land elsewhere in the window.
  WaitForTyping();
  TypeText("Dora Smith");
  PressKey(XK_Return);
  Rows rows{{"Anna", ""}, {"Bert", ""}, {"Cora", ""}, {"Dora Smith", ""}};
  EXPECT_EQ(PeopleBecome(rows), rows);
  EXPECT_EQ(StatusBecomes("A draw is possible: 4 names."),
            "A draw is possible: 4 names.");
  // Lines pasted into a name are one person each.
  FocusTheWindow();
  ForgetFocused();
  Press("Add");
  WaitForTyping();
  // The text is set in one go because a typed Return would end the edit at "Erik". The space and
  // carriage return after "Finn" are dropped and the empty line makes no person, so four lines add
  // three rows to the four.
  ASSERT_TRUE(SetText(Focused(), "Erik\nFinn \r\n\nGus"));
  PressKey(XK_Return);
  const Rows pasted{{"Anna", ""},       {"Bert", ""}, {"Cora", ""},
                    {"Dora Smith", ""}, {"Erik", ""}, {"Finn", ""},
                    {"Gus", ""}};
  EXPECT_EQ(PeopleBecome(pasted), pasted);
  // Three of them leave again.
  AtspiTable* table = atspi_accessible_get_table_iface(People().get());
  // Rows count from 0, so 4, 5 and 6 are Erik, Finn and Gus behind the first four. Each call adds
  // to the selection, which lets a single Remove take the three together.
  for (int row : {4, 5, 6}) {
    ASSERT_TRUE(atspi_table_add_row_selection(table, row, nullptr));
  }
  g_object_unref(table);
  Press("Remove");
  EXPECT_EQ(PeopleBecome(rows), rows);
  // Bert, Cora and Dora in one household, Cora and Dora in another.
  EditCell(1, kHouseholdColumn, "Brown");
  // A cell holds several households with commas between them. Cora's and Dora's name the same two
  // in opposite order, and the rows expected below keep each order as typed.
  EditCell(2, kHouseholdColumn, "Brown, Smith");
  EditCell(3, kHouseholdColumn, "Smith, Brown");
  rows = {{"Anna", ""},
          {"Bert", "Brown"},
          {"Cora", "Brown, Smith"},
          {"Dora Smith", "Smith, Brown"}};
  EXPECT_EQ(PeopleBecome(rows), rows);
  // Brown is the household that makes this impossible: Bert, Cora and Dora would all have to give
  // to Anna. Smith, with two of four names, leaves two people outside to give to.
  const std::string impossible =
      "No pairing is possible: the household \"Bert\", \"Cora\", \"Dora "
      "Smith\" holds 3 of 4 names: split the household, or invite more people";
  EXPECT_EQ(StatusBecomes(impossible), impossible);
  EXPECT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME,
                             "*party.txt - Secret Santa Organiser"));
  FocusTheWindow();
  PressKey(XK_s, {XK_Control_L});
  // The star leaves the title once the party is saved, so waiting for the plain title keeps the
  // reads below from coming before the save.
  EXPECT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME, title_));
  EXPECT_EQ(ReadFileBytes(dir_ / "party.txt"),
            "Anna\nBert\nCora\nDora Smith\n");
  // One line per household, members in the order of the list with tabs between them, so the space
  // in "Dora Smith" splits nothing. Brown's line comes first although Dora's cell names Smith
  // first. The labels themselves are not in this file.
  EXPECT_EQ(ReadFileBytes(dir_ / "households-party.txt"),
            "Bert\tCora\tDora Smith\nCora\tDora Smith\n");
}

// Checks that the settings beside the party take effect and are not merely shown. The label
// replaces the "Bert" that the household would otherwise go by, and last.txt has Anna giving to
// each of the other three, so avoiding its pairs leaves her nobody.
TEST_F(OrganiserTest, OpensThePartysSettingsWithIt) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\nDora\n");
  WriteFileBytes(dir_ / "households-party.txt", "Bert\tCora\n");
  WriteFileBytes(dir_ / "last.txt",
                 "Sender\tReceiver\nAnna\tBert\nAnna\tCora\nAnna\tDora\n");
  WriteFileBytes(dir_ / "settings-party.txt",
                 "[Party]\nNoMutualPairs=true\nNote=Up to 20 EUR\n"
                 "AvoidEarlierResults=true\nEarlierResults=last.txt;\n"
                 "[Households]\nLabels=M\xC3\xBCller;\n");
  title_ = "party.txt - Secret Santa Organiser";
  Start({dir_ / "party.txt"});
  const Rows rows{{"Anna", ""},
                  {"Bert", "M\xC3\xBCller"},
                  {"Cora", "M\xC3\xBCller"},
                  {"Dora", ""}};
  EXPECT_EQ(PeopleBecome(rows), rows);
  for (const char* option :
       {"Not last year's pairs", "No two people give to each other"}) {
    EXPECT_TRUE(HasState(Usable(ATSPI_ROLE_CHECK_BOX, option).get(),
                         ATSPI_STATE_CHECKED))
        << option;
  }
  EXPECT_EQ(TextOf(Usable(ATSPI_ROLE_TEXT, "Note for the slips").get()),
            "Up to 20 EUR");
  // Last year's pairs are avoided.
  const std::string status =
      StatusBecomes("No pairing is possible: \"Anna\" may give to nobody");
  EXPECT_EQ(status, "No pairing is possible: \"Anna\" may give to nobody");
  // Kept with the party, an option or the note changed is a change of it,
  // saved when asked.
  ASSERT_TRUE(SetText(Usable(ATSPI_ROLE_TEXT, "Note for the slips").get(),
                      "Up to 25 EUR"));
  // Looked for before the option is toggled, so the star here is owed to the note alone.
  EXPECT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME, "*" + title_));
  Toggle("No two people give to each other");
  FocusTheWindow();
  // Quitting with changes brings up a question, and Return takes its default answer, which saves.
  // The file is read after the program has ended, when nothing more can be written to it.
  PressKey(XK_q, {XK_Control_L});
  ASSERT_TRUE(FocusWindow("Secret Santa Organiser"));
  PressKey(XK_Return);
  EXPECT_EQ(program_->WaitForExit(), 0);
  const std::string saved = ReadFileBytes(dir_ / "settings-party.txt");
  EXPECT_NE(saved.find("Note=Up to 25 EUR\n"), std::string::npos) << saved;
  // The option was on in the file, so the toggle turns it off, and it is written out as false
  // rather than left out.
  EXPECT_NE(saved.find("NoMutualPairs=false\n"), std::string::npos) << saved;
}

// A pair kept apart counts in one direction. With three names Anna has two possible receivers:
// without Bert she can still give to Cora, and without both she has nobody, so the status turns
// with the second pair.
TEST_F(OrganiserTest, KeepsAPairApartAndSavesItWithTheParty) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\n");
  title_ = "party.txt - Secret Santa Organiser";
  Start({dir_ / "party.txt"});
  EXPECT_EQ(Status(), "A draw is possible: 3 names.");
  // Anna never gives to Bert, nor to Cora: she may give to nobody.
  for (const char* receiver : {"Bert", "Cora"}) {
    Press("Exclude a Pair...");
    const Accessible dialog =
        WaitForShowing(app(), ATSPI_ROLE_DIALOG, "Exclude a Pair");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(
        SetText(Usable(ATSPI_ROLE_TEXT, "Giver:", dialog.get()).get(), "Anna"));
    ASSERT_TRUE(
        SetText(Usable(ATSPI_ROLE_TEXT, "never gives to:", dialog.get()).get(),
                receiver));
    Press("OK", dialog.get());
    // The dialog must be gone before the next round, or the search for "Exclude a Pair" could find
    // the one just closed.
    EXPECT_TRUE(WaitUntil(
        [&] { return !HasState(dialog.get(), ATSPI_STATE_SHOWING); }));
  }
  const std::string none =
      "No pairing is possible: \"Anna\" may give to nobody";
  EXPECT_EQ(StatusBecomes(none), none);
  EXPECT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME, "*" + title_));
  // Delete takes the second pair out again.
  const Accessible pairs = Usable(ATSPI_ROLE_TABLE, "Pairs kept apart");
  ASSERT_TRUE(GrabFocus(pairs.get()));
  // End puts the cursor on the last pair, Anna to Cora. With that gone a draw works again: Anna to
  // Cora, Cora to Bert, Bert to Anna. The saved file below proves which of the two pairs went.
  PressKey(XK_End);
  PressKey(XK_Delete);
  EXPECT_EQ(StatusBecomes("A draw is possible: 3 names."),
            "A draw is possible: 3 names.");
  FocusTheWindow();
  PressKey(XK_s, {XK_Control_L});
  EXPECT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME, title_));
  EXPECT_EQ(ReadFileBytes(dir_ / "avoid-party.txt"),
            "Sender\tReceiver\nAnna\tBert\n");
}

// A repeated name is a warning and does not stop the draw: the four lines count as four names, and
// the two Annas can give to Bert and Cora, who give to them in turn.
TEST_F(OrganiserTest, ShowsAProblemOnItsRowWithFrostleDrawsWords) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nAnna\nCora\n");
  title_ = "party.txt - Secret Santa Organiser";
  Start({dir_ / "party.txt"});
  EXPECT_EQ(Status(), "A draw is possible: 4 names, 1 warning.");
  // The rows named bear the warning, as their icon's tooltip and
  // description; once the first does, the check has shown all.
  const auto warning = [&](int row, int timeout_ms) {
    std::string text;
    // The outcome of the wait is not looked at: a row without a warning runs into the timeout and
    // yields "", which is what the tests of rows 1 and 3 expect. The cell is looked up afresh at
    // each try, as the list may change meanwhile.
    WaitUntil(
        [&] {
          gchar* description = atspi_accessible_get_description(
              Cell(row, kSignColumn).get(), nullptr);
          text = description ? description : "";
          g_free(description);
          return !text.empty();
        },
        timeout_ms);
    return text;
  };
  const std::string repeated =
      "\"Anna\" is on lines 1 and 3: gives and receives once for each line, "
      "never to \"Anna\"";
  EXPECT_EQ(warning(0, 10000), repeated);
  EXPECT_EQ(warning(1, 0), "");
  EXPECT_EQ(warning(2, 0), repeated);
  EXPECT_EQ(warning(3, 0), "");
}

// Each refusal must leave the open party, its rows and its status as they were, which is why they
// are compared again after every file. A refusal at start has no earlier party to fall back on and
// leaves an empty new one.
TEST_F(OrganiserTest, RefusesWhatIsNoNamesFileAndKeepsTheParty) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\n");
  WriteFileBytes(dir_ / "frostled-party.txt", "Sender\tReceiver\nA\tB\nB\tA\n");
  // The length is given because the text holds zero bytes, at which a plain literal would end: 2
  // bytes of byte order mark and 5 characters of 2 bytes make 12. The literal is split since
  // "\xFE" followed by "A" would be read as one longer hex escape.
  WriteFileBytes(dir_ / "utf16.txt", std::string("\xFF\xFE"
                                                 "A\0n\0n\0a\0\n\0",
                                                 12));
  // Split for the same reason, "E" being a hex digit too. The ten bytes include a zero, so the
  // length is needed here as well.
  WriteFileBytes(dir_ / "binary", std::string("\x7F"
                                              "ELF\x02\x01\x01\0X\n",
                                              10));
  WriteFileBytes(dir_ / "huge.txt", "");
  // Stretches the empty file to 2^30 bytes, the 1024 MiB of the message, without writing any data.
  ASSERT_EQ(truncate((dir_ / "huge.txt").c_str(), 1L << 30), 0);
  // Nobody writes to this pipe, so an ordinary open for reading would block; the program has to
  // turn it down without waiting for data.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const struct {
    std::string file, text;
  } cases[] = {
      {"frostled-party.txt",
       "\"DIR/frostled-party.txt\" looks like a results file (its first line "
       "is \"Sender\\tReceiver\"); give the file of names"},
      {"utf16.txt",
       "\"DIR/utf16.txt\" is UTF-16LE text; save it as UTF-8 and try again"},
      {"binary", "\"DIR/binary\" is not a names file but binary data"},
      {"huge.txt",
       "Cannot open \"DIR/huge.txt\": Too large for the window (1024 MiB); "
       "draw it with frostle-draw"},
      {"fifo",
       "Cannot open \"DIR/fifo\": Not a regular file (a pipe or a device)"},
  };
  title_ = "party.txt - Secret Santa Organiser";
  Start({dir_ / "party.txt"});
  const Rows party{{"Anna", ""}, {"Bert", ""}};
  EXPECT_EQ(PeopleBecome(party), party);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Press("Open...");
    ChooseInDialog("Open a Party", dir_ / c.file, "Open");
    const Box box = AnswerBox();
    EXPECT_EQ(box.title, "Cannot Open the Party");
    // The folder is a temporary one, so the expected texts say DIR and get its path filled in
    // here.
    EXPECT_EQ(box.text, WithPaths(c.text, {{"DIR", dir_.path()}}));
    EXPECT_EQ(PeopleRows(), party);
    EXPECT_EQ(Status(), "A draw is possible: 2 names.");
  }
  // A folder, which the dialog would open as a folder, and a file that is
  // gone, named at start.
  title_ = "New party - Secret Santa Organiser";
  // The empty name stands for the folder itself: joined to dir_ it leaves the path with a slash at
  // its end, as in the message.
  for (const auto& [file, text] :
       {std::pair<std::string, std::string>{"",
                                            "Cannot read \"DIR/\": Is a "
                                            "directory"},
        {"gone.txt",
         "Cannot open \"DIR/gone.txt\": No such file or "
         "directory"}}) {
    SCOPED_TRACE(file);
    Start({dir_ / file});
    const Box box = AnswerBox();
    EXPECT_EQ(box.title, "Cannot Open the Party");
    EXPECT_EQ(box.text, WithPaths(text, {{"DIR", dir_.path()}}));
    EXPECT_EQ(PeopleRows(), Rows{});
  }
}

TEST_F(OrganiserTest, WorksByKeyboardAlone) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\n");
  WriteFileBytes(dir_ / "other.txt", "Erik\nFinn\n");
  title_ = "other.txt - Secret Santa Organiser";
  Start({dir_ / "other.txt"});
  FocusTheWindow();
  // Tab goes from the list to the buttons below it, in order.
  const auto focused = [&](const std::string& name) {
    // The button is looked up again at each try and may be missing at first; that counts as not
    // focused yet and the wait goes on.
    return WaitUntil([&] {
      const Accessible found =
          FindShowing(frame_.get(), ATSPI_ROLE_PUSH_BUTTON, name);
      return found && HasState(found.get(), ATSPI_STATE_FOCUSED);
    });
  };
  EXPECT_TRUE(
      WaitUntil([&] { return HasState(People().get(), ATSPI_STATE_FOCUSED); }));
  PressKey(XK_Tab);
  EXPECT_TRUE(focused("Add"));
  PressKey(XK_Tab);
  EXPECT_TRUE(focused("Remove"));
  // Ctrl+O opens; Ctrl+L in the dialog takes a typed path in place of
  // the file proposed.
  PressKey(XK_o, {XK_Control_L});
  ASSERT_TRUE(FocusWindow("Open a Party"));
  ForgetFocused();
  PressKey(XK_l, {XK_Control_L});
  WaitForTyping();
  // Selects what the field already holds, so that the typed path replaces it instead of being
  // added to it.
  PressKey(XK_a, {XK_Control_L});
  TypeText(dir_ / "party.txt");
  // Typed keys arrive one by one, so Return waits until the whole path is in the field; pressed
  // earlier, it would open a path cut short.
  ASSERT_TRUE(WaitUntil([&] {
    return TextOf(Focused()) == dir_ / "party.txt";
  })) << TextOf(Focused());
  PressKey(XK_Return);
  const Rows rows{{"Anna", ""}, {"Bert", ""}, {"Cora", ""}};
  EXPECT_EQ(PeopleBecome(rows), rows);
  title_ = "party.txt - Secret Santa Organiser";
  // The window now bears the new party's name, so it is looked up again under that title for the
  // steps that follow.
  frame_ = WaitForShowing(app(), ATSPI_ROLE_FRAME, title_);
  EXPECT_EQ(Status(), "A draw is possible: 3 names.");
  // Alt+W draws, Alt+T saves the pairs where the dialog proposes.
  FocusTheWindow();
  PressKey(XK_w, {XK_Alt_L});
  EXPECT_TRUE(DrawnText().starts_with("Drawn for 3 people."));
  PressKey(XK_t, {XK_Alt_L});
  ASSERT_TRUE(FocusWindow("Save the Pairs"));
  PressKey(XK_Return);
  EXPECT_TRUE(
      WaitUntil([&] { return PathExists(dir_ / "frostled-party.txt"); }));
  EXPECT_EQ(PairsIn(ReadFileBytes(dir_ / "frostled-party.txt")).size(), 3u);
  // Alt+C goes to the participants; Delete removes the row of the cursor.
  FocusTheWindow();
  PressKey(XK_c, {XK_Alt_L});
  // Home puts the cursor on the first row, so it is Anna who is removed, which also leaves the
  // party changed for the question on closing.
  PressKey(XK_Home);
  PressKey(XK_Delete);
  const Rows left{{"Bert", ""}, {"Cora", ""}};
  EXPECT_EQ(PeopleBecome(left), left);
  // Closing a changed party asks first: Escape keeps it, Enter saves it
  // and closes.
  PressKey(XK_q, {XK_Control_L});
  ASSERT_TRUE(FocusWindow("Secret Santa Organiser"));
  PressKey(XK_Escape);
  // The first question has to be gone before Ctrl+Q is pressed again, or the wait for the second
  // could be met by the first.
  EXPECT_TRUE(WaitUntil(
      [&] { return FindAllShowing(app(), ATSPI_ROLE_ALERT).empty(); }));
  FocusTheWindow();
  PressKey(XK_q, {XK_Control_L});
  ASSERT_TRUE(FocusWindow("Secret Santa Organiser"));
  PressKey(XK_Return);
  EXPECT_EQ(program_->WaitForExit(), 0);
  EXPECT_EQ(ReadFileBytes(dir_ / "party.txt"), "Bert\nCora\n");
}

TEST_F(OrganiserTest, SavesAndOpensByNamesTypedIntoTheDialogs) {
  WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\n");
  Start();
  // A new party is saved where documents go (here the home folder), under
  // a plain name typed.
  FocusTheWindow();
  ForgetFocused();
  Press("Add");
  WaitForTyping();
  TypeText("Dora");
  PressKey(XK_Return);
  EXPECT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME,
                             "*New party - Secret Santa Organiser"));
  FocusTheWindow();
  PressKey(XK_s, {XK_Control_L});
  // A party that has no file yet makes Ctrl+S ask for a name, where one opened from a file is
  // saved straight away.
  ASSERT_TRUE(FocusWindow("Save the Party"));
  PressKey(XK_a, {XK_Control_L});
  TypeText("family.txt");
  PressKey(XK_Return);
  EXPECT_TRUE(WaitForShowing(app(), ATSPI_ROLE_FRAME,
                             "family.txt - Secret Santa Organiser"));
  EXPECT_EQ(ReadFileBytes(home_ / "family.txt"), "Dora\n");
  // A path typed into the dialog to open, then Enter, opens it.
  FocusTheWindow();
  PressKey(XK_o, {XK_Control_L});
  ASSERT_TRUE(FocusWindow("Open a Party"));
  // No Ctrl+L is needed here: the path begins with a slash, and typing one makes GTK's file
  // chooser show its field for a path.
  TypeText(dir_ / "party.txt");
  PressKey(XK_Return);
  const Rows rows{{"Anna", ""}, {"Bert", ""}, {"Cora", ""}};
  EXPECT_EQ(PeopleBecome(rows), rows);
}

TEST_F(OrganiserTest, ClipsNothingAtA15PointFont) {
  // A household too large for the party: a long reason to show whole.
  WriteFileBytes(dir_ / "party.txt",
                 "Anna\nOnkel Klaus-Dieter\nTante Hildegard-Marie\n"
                 "Cousine Annemarie\n");
  WriteFileBytes(dir_ / "households-party.txt",
                 "Onkel Klaus-Dieter\tTante Hildegard-Marie\tCousine "
                 "Annemarie\n");
  WriteFileBytes(dir_ / "gtkrc", "gtk-font-name = \"DejaVu Sans 15\"\n");
  title_ = "party.txt - Secret Santa Organiser";
  Start({dir_ / "party.txt"}, {"GTK2_RC_FILES=" + dir_ / "gtkrc"});
  const std::string reason =
      "No pairing is possible: the household \"Onkel Klaus-Dieter\", "
      "\"Tante Hildegard-Marie\", \"Cousine Annemarie\" holds 3 of 4 names: "
      "split the household, or invite more people";
  EXPECT_EQ(Status(), reason);
  // Besides the status bar, which may cut it, a label shows it whole.
  int showing = 0;
  for (const auto& label : FindAllShowing(frame_.get(), ATSPI_ROLE_LABEL)) {
    showing += NameOf(label.get()) == reason;
  }
  // One label is the status bar's and the other the one that shows the reason in full. The status
  // bar's counts because its accessible name is the whole text, even where the screen cuts it.
  EXPECT_EQ(showing, 2);
  const AtspiRect frame = ExtentsOf(frame_.get());
  // Edges that touch count as inside: a box from 10 to 50 fits a frame from 10 to 50, but not one
  // that ends at 49.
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
      // A control without a text interface, or with empty text, counts 0 characters and is left
      // out of the check of its last one.
      const int count =
          text ? atspi_text_get_character_count(text, nullptr) : 0;
      if (count > 0) {
        AtspiRect* last = atspi_text_get_character_extents(
            text, count - 1, ATSPI_COORD_TYPE_SCREEN, nullptr);
        EXPECT_TRUE(inside(*last, box)) << name;
        // A rectangle of no size at the control's corner would pass as inside it, so the character
        // must also have a real height.
        EXPECT_GE(last->height, 15) << name;
        g_free(last);
        ++checked;
      }
      if (text) g_object_unref(text);
    }
  }
  // The loops expect nothing when they find no controls, so this makes sure that at least 15 texts
  // were really measured.
  EXPECT_GE(checked, 15);
}

}  // namespace
}  // namespace frostle
