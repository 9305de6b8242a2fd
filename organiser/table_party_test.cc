// SPDX-License-Identifier: MIT
// The party's people with their e-mail addresses, wishes and budgets on
// disk, without a display: beside a names file, or as a party table.
#include "organiser/table_party.h"

#include <gtest/gtest.h>

#include <map>

#include "draw/env.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {

// Saves parties to temporary folders and opens them again, comparing both the exact bytes on disk
// and the people read back. It covers details kept beside a names file, tables that hold
// everything themselves, tables whose name column must be asked for, and saves that fail midway.
// The printer stands outside the unnamed namespace, beside Person, where googletest finds it by
// argument-dependent lookup and uses it in failure messages.
void PrintTo(const Person& person, std::ostream* out) {
  *out << "{" << person.name << "|" << person.household << "|" << person.email
       << "|" << person.wishes << "|" << person.budget << "}";
}

namespace {

// Chosen to be awkward: two people share a name and household, so only their order tells them
// apart, one wish holds a comma and quotes, one household holds a comma, and Bo has no details at
// all.
const Party kParty{
    {"Ann", "Lee", "ann@example.org", "Books, \"old\" ones", "20 EUR"},
    {"Bo", "Lee, Kim", "", "", ""},
    {"Ann", "Lee", "", "Tea", ""},
    {"Cy", "", "cy@example.org", "", ""}};

TEST(TablePartyTest, KeepsThePeoplesDetailsBesideANamesFile) {
  const TempDir dir;
  EXPECT_EQ(PeoplePathFor(dir / "party.txt"), dir / "people-party.txt");
  ASSERT_EQ(SaveParty(dir / "party.txt", kParty, {}), "");
  EXPECT_EQ(ReadFileBytes(dir / "party.txt"), "Ann\nBo\nAnn\nCy\n");
  // Bo has no row, having no details. Both Anns have one, in party order, which is how Tea finds
  // its way back to the second.
  EXPECT_EQ(ReadFileBytes(dir / "people-party.txt"),
            "Name\tE-mail\tWishes\tBudget\n"
            "Ann\tann@example.org\tBooks, \"old\" ones\t20 EUR\n"
            "Ann\t\tTea\t\nCy\tcy@example.org\t\t\n");
  // Neither file above holds a household, yet the party must come back whole, households included.
  const OpenedParty opened = OpenParty(dir / "party.txt");
  EXPECT_EQ(opened.error, "");
  EXPECT_EQ(opened.party, kParty);
  // Without details, no people file, unless there was one: then it empties.
  const Party plain{{"Ann"}, {"Bo"}};
  ASSERT_EQ(SaveParty(dir / "plain.txt", plain, {}), "");
  EXPECT_FALSE(PathExists(dir / "people-plain.txt"));
  // The new party still has an Ann, so a people file left as it was would give her the old address
  // and wishes on opening.
  ASSERT_EQ(SaveParty(dir / "party.txt", plain, {}), "");
  EXPECT_EQ(ReadFileBytes(dir / "people-party.txt"),
            "Name\tE-mail\tWishes\tBudget\n");
  EXPECT_EQ(OpenParty(dir / "party.txt").party, plain);
}

TEST(TablePartyTest, SavesAndOpensAPartyTableInItsFormat) {
  // The CSV ends its lines with CR LF, puts cells with commas or quotes in quotes and doubles the
  // quotes inside. The tab-separated table ends lines with LF and writes the same cells bare. The
  // capitals in party.TSV show that the case of the extension does not matter.
  const struct {
    const char* file;
    std::string text;
  } cases[] = {
      {"party.csv",
       "Name,Household,E-mail,Wishes,Budget\r\n"
       "Ann,Lee,ann@example.org,\"Books, \"\"old\"\" ones\",20 EUR\r\n"
       "Bo,\"Lee, Kim\",,,\r\nAnn,Lee,,Tea,\r\nCy,,cy@example.org,,\r\n"},
      {"party.TSV",
       "Name\tHousehold\tE-mail\tWishes\tBudget\n"
       "Ann\tLee\tann@example.org\tBooks, \"old\" ones\t20 EUR\n"
       "Bo\tLee, Kim\t\t\t\nAnn\tLee\t\tTea\t\nCy\t\tcy@example.org\t\t\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const TempDir dir;
    PartySettings settings;
    // The table has no place for a note, and its bytes are compared in full, so the note must
    // survive outside it.
    settings.note = "Up to 20 EUR";
    ASSERT_EQ(SaveParty(dir / c.file, kParty, settings), "");
    EXPECT_EQ(ReadFileBytes(dir / c.file), c.text);
    // The table holds the households and the details.
    EXPECT_FALSE(PathExists(dir / (std::string("households-") + c.file)));
    EXPECT_FALSE(PathExists(dir / (std::string("people-") + c.file)));
    const OpenedParty opened = OpenParty(dir / c.file);
    EXPECT_EQ(opened.error, "");
    EXPECT_EQ(opened.party, kParty);
    EXPECT_EQ(opened.settings.note, "Up to 20 EUR");
  }
}

TEST(TablePartyTest, AsksWhichColumnIsWhichWhenNoneHoldsNames) {
  const TempDir dir;
  // The file starts with a UTF-8 byte order mark, which must not end up in the first header cell,
  // and has a line break inside a quoted cell, which must not end the row.
  WriteFileBytes(dir / "gifts.csv",
                 "\xEF\xBB\xBFWer,Mail,Wunsch\r\n\"Ann, Jr.\",ann@example.org,"
                 "\"Tea\r\nand cake\"\r\nBo,,\r\n");
  // Without a column map this is neither a failure nor a party: the error is empty, nobody is
  // read, and columns holds what is needed to ask.
  const OpenedParty asked = OpenParty(dir / "gifts.csv");
  EXPECT_EQ(asked.error, "");
  EXPECT_TRUE(asked.party.empty());
  ASSERT_TRUE(asked.columns.has_value());
  EXPECT_EQ(asked.columns->header.cells,
            (std::vector<std::string>{"Wer", "Mail", "Wunsch"}));
  // Only Mail is recognised. No column is guessed to be the name, which is why the question comes
  // up.
  EXPECT_EQ(asked.columns->header.guess,
            (ColumnMap{Column::kOther, Column::kEmail, Column::kOther}));
  EXPECT_EQ(asked.columns->sample,
            (std::vector<std::string>{"Ann, Jr.", "ann@example.org",
                                      "Tea\r\nand cake"}));
  // One entry for each column, from left to right. Given the map, the same file opens without
  // asking.
  const ColumnMap chosen{Column::kName, Column::kEmail, Column::kWishes};
  const OpenedParty opened = OpenParty(dir / "gifts.csv", &chosen);
  EXPECT_EQ(opened.error, "");
  EXPECT_FALSE(opened.columns.has_value());
  EXPECT_EQ(opened.party, (Party{{.name = "Ann, Jr.",
                                  .email = "ann@example.org",
                                  .wishes = "Tea\r\nand cake"},
                                 {.name = "Bo"}}));
}

TEST(TablePartyTest, SavesThePeopleFileWithTheOthersOrNone) {
  // What an earlier save left behind. The new party and note differ from it, so any file replaced
  // by a failed save would show.
  const std::map<std::string, std::string> earlier{
      {"party.txt", "Ann\n"},
      {"people-party.txt", "Name\tE-mail\tWishes\tBudget\nAnn\t\tTea\t\n"},
      {"settings-party.txt", "[Party]\nNote=Earlier\n"}};
  PartySettings settings;
  settings.note = "Later";
  const struct {
    const char* what;
    Party party;
    std::optional<FaultEnv::Fault> fault;
    std::string error;
  } cases[] = {
      {"the people file cannot be put in place",
       {{.name = "Bo", .wishes = "Cake"}},
       FaultEnv::Fail(FaultEnv::Op::kRenameat2, "people-party.txt", EACCES),
       "Cannot save \"DIR/people-party.txt\": Permission denied"},
      {"a wish the file cannot hold",
       {{.name = "Bo", .wishes = "Cake\tand tea"}},
       std::nullopt,
       "Cannot save \"DIR/people-party.txt\", line 2: a cell holds a tab "
       "or a line break, which a tab-separated table cannot hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Written before the fault is set, so that the fault can meet only the save under test.
    for (const auto& [name, bytes] : earlier) WriteFileBytes(dir / name, bytes);
    FaultEnv env;
    if (c.fault) env.Inject(*c.fault);
    const ScopedEnv scoped(env);
    // The temporary folder differs from run to run, so its path is put in for DIR in the expected
    // error.
    EXPECT_EQ(SaveParty(dir / "party.txt", c.party, settings),
              WithPaths(c.error, {{"DIR", dir.path()}}));
    for (const auto& [name, bytes] : earlier) {
      EXPECT_EQ(ReadFileBytes(dir / name), bytes) << name;
    }
  }
}

}  // namespace
}  // namespace frostle
