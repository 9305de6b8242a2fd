// SPDX-License-Identifier: MIT
// Drives frostle-organiser's e-mail of the slips from outside, against a
// real SMTP server on 127.0.0.1: the dialog's fields, kept with the party,
// a run with its progress and how it went for each giver, a run sent
// again, a run cancelled, and the password kept out of the party's files.
#include "testing/organiser_test_util.h"
//
#include <filesystem>
#include <optional>

#include "testing/mail_server.h"

namespace frostle {
namespace {

constexpr char kDialog[] = "Send Slips by E-mail";
constexpr char kPassword[] = "pa55-Wort-Olga";
constexpr char kRefused[] =
    "Refused: the server answered \"550 5.1.1 No such mailbox here\"";

class OrganiserMailTest : public OrganiserTest {
 protected:
  // Opens a party of four with the settings of a server that waits
  // delay_ms before it takes each letter, Dora without an address and
  // Cora's refused by the server, and draws it.
  void StartAndDraw(int delay_ms = 0) {
    MailServerOptions options;
    options.delay_ms = delay_ms;
    options.refuse = {"cora@example.org"};
    options.auth = std::string("olga:") + kPassword;
    server_.emplace(mail_dir_.path(), options);
    WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCora\nDora\n");
    WriteFileBytes(dir_ / "people-party.txt",
                   "Name\tE-mail\tWishes\n"
                   "Anna\tanna@example.org\tsocks\n"
                   "Bert\tbert@example.org\t\n"
                   "Cora\tcora@example.org\tbooks\n"
                   "Dora\t\t\n");
    WriteFileBytes(dir_ / "settings-party.txt",
                   "[Mail]\nServer=" + server_->Url("smtp+plain") +
                       "\nUser=olga\nFrom=olga@example.org\n");
    title_ = "party.txt - Secret Santa Organiser";
    Start({dir_ / "party.txt"}, {"PAPERSIZE=a4"});
    EXPECT_EQ(Status(), "A draw is possible: 4 names.");
    Press("Draw");
    EXPECT_TRUE(DrawnText().starts_with("Drawn for 4 people."));
  }

  // Opens the dialog, saving the pairs first at pairs, or where the window
  // proposes.
  void OpenTheDialog(const std::string& pairs = "") {
    Press("Send Slips by E-mail...");
    const Box box = AnswerBox("OK");
    EXPECT_EQ(box.title, kDialog);
    EXPECT_TRUE(box.text.starts_with("The pairs of the draw are not saved"))
        << box.text;
    ChooseInDialog("Save the Pairs", pairs, "Save");
    dialog_ = WaitForShowing(app(), ATSPI_ROLE_DIALOG, kDialog);
    ASSERT_NE(dialog_, nullptr);
  }

  // The dialog's field of role named name.
  Accessible Field(AtspiRole role, const std::string& name) {
    return Usable(role, name, dialog_.get());
  }

  std::string FieldText(const std::string& name,
                        AtspiRole role = ATSPI_ROLE_TEXT) {
    return TextOf(Field(role, name).get());
  }

  void Type(const std::string& name, const std::string& text) {
    ASSERT_TRUE(SetText(Field(ATSPI_ROLE_TEXT, name).get(), text)) << name;
  }

  void TypePassword() {
    const Accessible password = Field(ATSPI_ROLE_PASSWORD_TEXT, "Password:");
    ASSERT_TRUE(password && SetText(password.get(), kPassword));
  }

  // The rows of the results once there are rows: giver, address, result.
  std::vector<std::vector<std::string>> Results(size_t rows = 4) {
    const Accessible table =
        WaitForShowing(dialog_.get(), ATSPI_ROLE_TABLE, "Results:");
    std::vector<std::vector<std::string>> shown;
    if (!table) return shown;
    AtspiTable* cells = atspi_accessible_get_table_iface(table.get());
    WaitUntil([&] {
      return atspi_table_get_n_rows(cells, nullptr) == int(rows) &&
             !Summary().empty();
    });
    for (int row = 0; row < atspi_table_get_n_rows(cells, nullptr); ++row) {
      shown.emplace_back();
      for (int column = 0; column < 3; ++column) {
        Accessible cell(
            atspi_table_get_accessible_at(cells, row, column, nullptr));
        shown.back().push_back(NameOf(cell.get()));
      }
    }
    g_object_unref(cells);
    return shown;
  }

  // What the dialog says of the last run, or "".
  std::string Summary() {
    for (const auto& label : FindAllShowing(dialog_.get(), ATSPI_ROLE_LABEL)) {
      const std::string text = NameOf(label.get());
      if (text.find(" sent now, ") != std::string::npos) return text;
    }
    return "";
  }

  // Waits until the progress bar's name is text.
  bool ProgressReads(const std::string& text) {
    return WaitUntil([&] {
      for (const auto& bar :
           FindAllShowing(dialog_.get(), ATSPI_ROLE_PROGRESS_BAR)) {
        if (NameOf(bar.get()) == text) return true;
      }
      return false;
    });
  }

  TempDir mail_dir_;
  std::optional<TestMailServer> server_;
  Accessible dialog_;
};

// The dialog shows the party's settings; changes are the party's, saved
// with it and shown again; the password typed reaches the server and no
// file of the party's folder.
TEST_F(OrganiserMailTest, KeepsTheSettingsWithThePartyButNotThePassword) {
  StartAndDraw();
  OpenTheDialog();
  EXPECT_EQ(FieldText("Server:"), "127.0.0.1");
  EXPECT_EQ(FieldText("Port:", ATSPI_ROLE_SPIN_BUTTON),
            std::to_string(server_->port()));
  EXPECT_EQ(FieldText("User:"), "olga");
  EXPECT_EQ(FieldText("Sender's address:"), "olga@example.org");
  TypePassword();
  Type("Sender's name:", "Olga");
  const Accessible attach =
      Field(ATSPI_ROLE_CHECK_BOX, "Attach the printable slip to each letter");
  ASSERT_TRUE(DoAction(attach.get(), "click"));
  // The preview hides whom the giver gives to and their wishes.
  const Accessible shown = Field(
      ATSPI_ROLE_TEXT, "Preview of a letter (whom they give to is hidden):");
  std::string preview;
  WaitUntil([&] {
    preview = TextOf(shown.get());
    return preview.find("Attached: slip.pdf") != std::string::npos;
  });
  EXPECT_TRUE(
      preview.starts_with("From: Olga <olga@example.org>\n"
                          "To: Anna <anna@example.org>\n"))
      << preview;
  EXPECT_NE(preview.find("(the name of whom they give to)"), std::string::npos)
      << preview;
  EXPECT_NE(preview.find("Attached: slip.pdf"), std::string::npos) << preview;
  Press("Send a Test to Myself", dialog_.get());
  const Box sample = AnswerBox();
  EXPECT_EQ(sample.text, "A sample letter went to olga@example.org.");
  ASSERT_EQ(server_->Envelopes(),
            std::vector<std::string>{"olga@example.org\nolga@example.org\n"});
  Press("Close", dialog_.get());
  EXPECT_TRUE(WaitUntil([&] { return NameOf(frame_.get()).starts_with("*"); }))
      << NameOf(frame_.get());
  Press("Save");
  EXPECT_EQ(StatusBecomes("Saved the party to \"" + dir_ / "party.txt" + "\"."),
            "Saved the party to \"" + dir_ / "party.txt" + "\".");
  const std::string settings = ReadFileBytes(dir_ / "settings-party.txt");
  EXPECT_NE(settings.find("Server=" + server_->Url("smtp+plain") + "\n"),
            std::string::npos)
      << settings;
  EXPECT_NE(settings.find("FromName=Olga\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("AttachSlip=true\n"), std::string::npos) << settings;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(dir_.path())) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(ReadFileBytes(entry.path()).find(kPassword), std::string::npos)
        << entry.path();
  }
  // Opened again, the party shows its settings as saved.
  program_.reset();
  Start({dir_ / "party.txt"}, {"PAPERSIZE=a4"});
  EXPECT_EQ(Status(), "A draw is possible: 4 names.");
  Press("Draw");
  EXPECT_TRUE(DrawnText().starts_with("Drawn for 4 people."));
  OpenTheDialog(dir_ / "frostled-again.txt");
  EXPECT_EQ(FieldText("Sender's name:"), "Olga");
  const Accessible attached =
      Field(ATSPI_ROLE_CHECK_BOX, "Attach the printable slip to each letter");
  EXPECT_TRUE(attached && HasState(attached.get(), ATSPI_STATE_CHECKED));
  EXPECT_EQ(TextOf(Field(ATSPI_ROLE_PASSWORD_TEXT, "Password:").get()), "");
}

// A run tells of each giver as it goes, then of each how it went; sent
// again, it writes only to those who have no slip yet.
TEST_F(OrganiserMailTest, SendsEachGiverTheirSlipOnceAndTellsHowItWent) {
  StartAndDraw(700);
  OpenTheDialog();
  TypePassword();
  Press("Send the Slips", dialog_.get());
  EXPECT_TRUE(ProgressReads("1 of 4 done: Anna"));
  const std::vector<std::vector<std::string>> first = {
      {"Anna", "anna@example.org", "Sent"},
      {"Bert", "bert@example.org", "Sent"},
      {"Cora", "cora@example.org", kRefused},
      {"Dora", "", "No address"}};
  EXPECT_EQ(Results(), first);
  EXPECT_EQ(Summary(),
            "2 sent now, 0 sent before, 2 without their slip. Send again to "
            "write only to those who have no slip yet.");
  EXPECT_EQ(server_->Messages().size(), 2u);
  EXPECT_TRUE(PathExists(dir_ / "sent-frostled-party.txt"));
  Press("Send the Slips", dialog_.get());
  EXPECT_TRUE(WaitUntil([&] { return Summary().starts_with("0 sent now"); }));
  const std::vector<std::vector<std::string>> again = {
      {"Anna", "anna@example.org", "Sent before"},
      {"Bert", "bert@example.org", "Sent before"},
      {"Cora", "cora@example.org", kRefused},
      {"Dora", "", "No address"}};
  EXPECT_EQ(Results(), again);
  EXPECT_EQ(server_->Messages().size(), 2u);
}

// Cancel stops a run at the next giver; those not written to are told.
TEST_F(OrganiserMailTest, CancelsARunBetweenTwoLetters) {
  StartAndDraw(1500);
  OpenTheDialog();
  TypePassword();
  Press("Send the Slips", dialog_.get());
  ASSERT_TRUE(ProgressReads("1 of 4 done: Anna"));
  Press("Cancel Sending", dialog_.get());
  EXPECT_TRUE(WaitUntil([&] { return Summary().starts_with("Cancelled."); }))
      << Summary();
  const std::vector<std::vector<std::string>> rows = Results();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][2], "Sent");
  EXPECT_EQ(rows[2][2], "Not sent: Cancelled");
  EXPECT_LE(server_->Messages().size(), 2u);
}

}  // namespace
}  // namespace frostle
