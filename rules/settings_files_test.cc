// SPDX-License-Identifier: MIT
// Writing the settings that the organiser keeps beside a party's names
// file, and reading them back whatever their bytes.
#include "rules/settings_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/test_util.h"

namespace frostle {
namespace {

// Writes settings beside the names file at names_path and puts them in
// place: "" or why not.
std::string Save(const std::string& names_path, const PartySettings& settings) {
  // The outputs are bare pointers to what was written, so files has to stay alive until
  // PublishTogether has returned.
  SettingsFiles files;
  std::string error = WritePartySettings(names_path, settings, files);
  // A refusal returns before anything is staged or published, which is why
  // RefusesWhatItsFilesCannotHold can expect no settings file afterwards.
  if (!error.empty()) return error;
  for (PendingOutput* output : files.outputs) output->Stage({});
  const Publishing published = PublishTogether(files.outputs);
  return published.refused ? published.reason : "";
}

// Settings that hold every kind of byte.
PartySettings Unusual(const TempDir& dir) {
  PartySettings settings;
  settings.no_mutual = true;
  // Blanks at both ends would be lost to a reader that trims values, and \xE9 followed by r is not
  // valid UTF-8, unlike the euro sign before it. The rest is punctuation that means something in a
  // file of groups, keys and lists.
  settings.note = " 20 \xE2\x82\xAC; \\ \"B\xE9rt\" # [x] = ";
  settings.paper = "a4";
  settings.avoid_earlier_results = true;
  // The first path lies in the party's folder and holds the semicolon that separates list entries,
  // so it must be escaped to come back as one path. The second lies elsewhere and stays absolute.
  settings.earlier_results = {dir / "2025 \xFF;x.txt", "/elsewhere/2024.txt"};
  settings.kept_apart = {{"Anna", "Grandma"}, {"B\xE9rt", "M\xC3\xBCller"}};
  // Unescaped, \"a;b\" would come back as two labels, and the backslash before x could be taken
  // for the start of an escape.
  settings.household_labels = {"M\xC3\xBCller", "Dubois", "a;b", " \\x "};
  return settings;
}

TEST(SettingsFilesTest, WhatIsWrittenIsReadBack) {
  TempDir dir;
  // Both rounds save to the same names file, so the second also shows that full settings replace
  // the default ones written before.
  for (const PartySettings& settings : {PartySettings{}, Unusual(dir)}) {
    SCOPED_TRACE(settings.note);
    ASSERT_EQ(Save(dir / "party.txt", settings), "");
    const ReadSettings read = ReadPartySettings(dir / "party.txt");
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.settings, settings);
    EXPECT_TRUE(read.warnings.empty());
  }
}

TEST(SettingsFilesTest, APersonCanReadTheFiles) {
  TempDir dir;
  PartySettings settings;
  settings.note = "Up to 20 EUR";
  settings.avoid_earlier_results = true;
  // Paths below the party's folder are written relative to it, so dir / \"old/2024.txt\" becomes
  // old/2024.txt, while the path elsewhere is kept whole.
  settings.earlier_results = {dir / "2025.txt", dir / "old/2024.txt",
                              "/elsewhere/2023.txt"};
  settings.kept_apart = {{"Anna", "Grandma"}};
  settings.household_labels = {"M\xC3\xBCller", "Brown"};
  ASSERT_EQ(Save(dir / "party.txt", settings), "");
  const std::string text = ReadFileBytes(dir / "settings-party.txt");
  EXPECT_TRUE(text.starts_with("# The settings of a Secret Santa party"));
  EXPECT_NE(text.find("\n# Values are byte strings"), std::string::npos);
  // Matching the end of the text pins every group, its order and its empty values, such as Paper=,
  // but leaves the wording of the introduction free. It also shows that no [Mail] group follows
  // when no mail settings are given.
  EXPECT_TRUE(text.ends_with(
      "[Party]\n"
      "NoMutualPairs=false\n"
      "Note=Up to 20 EUR\n"
      "Paper=\n"
      "AvoidEarlierResults=true\n"
      "EarlierResults=2025.txt;old/2024.txt;/elsewhere/2023.txt;\n"
      "KeptApart=avoid-party.txt\n"
      "\n"
      "[Households]\n"
      "Labels=M\xC3\xBCller;Brown;\n"))
      << text;
  // The pairs themselves go to the avoid file, under a heading row; the settings file holds just
  // that file's name in KeptApart.
  EXPECT_EQ(ReadFileBytes(dir / "avoid-party.txt"),
            "Sender\tReceiver\nAnna\tGrandma\n");
}

TEST(SettingsFilesTest, KeepsHowTheSlipsAreMailedWhenSet) {
  TempDir dir;
  PartySettings settings;
  settings.mail = {"smtp://mail.example.org:587", "olga", "olga@example.org",
                   "Ольга", true};
  settings.mail.sendmail = true;
  ASSERT_EQ(Save(dir / "party.txt", settings), "");
  const std::string text = ReadFileBytes(dir / "settings-party.txt");
  // The sender's name is compared as UTF-8 bytes: its five Cyrillic letters take two bytes each
  // and are stored unescaped.
  EXPECT_TRUE(
      text.ends_with("[Mail]\n"
                     "Server=smtp://mail.example.org:587\n"
                     "User=olga\n"
                     "From=olga@example.org\n"
                     "FromName=\xD0\x9E\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0\n"
                     "AttachSlip=true\n"
                     "Sendmail=true\n"))
      << text;
  EXPECT_EQ(ReadPartySettings(dir / "party.txt").settings, settings);
  // Saving default settings over the same file must drop the whole group, or the old server would
  // be read back.
  ASSERT_EQ(Save(dir / "party.txt", {}), "");
  EXPECT_EQ(ReadFileBytes(dir / "settings-party.txt").find("[Mail]"),
            std::string::npos);
}

TEST(SettingsFilesTest, KeepsPathsOutsideThePartysFolderAbsolute) {
  TempDir dir;
  // With a null buffer getcwd allocates the result, hence the free below. The working directory
  // belongs to the whole process, so it has to be put back for the tests that follow.
  char* working = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  PartySettings settings;
  // The second path starts inside the folder but climbs out of it: sub/.. cancels out and the next
  // .. leaves. A check for a leading .. alone would miss it.
  settings.earlier_results = {"here.txt", "sub/../../up.txt", "../up.txt"};
  // Paths that leave the folder are made absolute but not simplified, so their dots remain. The
  // semicolons are the list's separators.
  const std::string outside = dir / "sub/../../up.txt;" + dir / "../up.txt;";
  // A relative names file is taken from the working directory, so both spellings must give the
  // same text.
  for (const std::string& names :
       {std::string("party.txt"), dir / "party.txt"}) {
    SCOPED_TRACE(names);
    ASSERT_EQ(Save(names, settings), "");
    EXPECT_NE(ReadFileBytes("settings-party.txt")
                  .find("EarlierResults=here.txt;" + outside),
              std::string::npos);
  }
  // Relative to the party's folder, a relative names file's own.
  ASSERT_EQ(chdir(working), 0);
  free(working);
  // Reading happens from another working directory, so here.txt can only get its folder from the
  // path of the names file.
  EXPECT_EQ(
      ReadPartySettings(dir / "party.txt").settings.earlier_results,
      (std::vector<std::string>{dir / "here.txt", dir / "sub/../../up.txt",
                                dir / "../up.txt"}));
}

TEST(SettingsFilesTest, EmptiesAnAvoidFileNoLongerNeeded) {
  TempDir dir;
  ASSERT_EQ(Save(dir / "party.txt", {}), "");
  EXPECT_FALSE(PathExists(dir / "avoid-party.txt"));
  // A file left from earlier settings makes the difference: without one, the save above wrote no
  // avoid file at all.
  WriteFileBytes(dir / "avoid-party.txt", "Sender\tReceiver\nAnna\tBert\n");
  ASSERT_EQ(Save(dir / "party.txt", {}), "");
  // The file is cut down to its heading row rather than left alone, since the old pair would
  // otherwise still stand in it.
  EXPECT_EQ(ReadFileBytes(dir / "avoid-party.txt"), "Sender\tReceiver\n");
  EXPECT_EQ(ReadFileBytes(dir / "settings-party.txt").find("KeptApart="),
            std::string::npos);
}

TEST(SettingsFilesTest, RefusesWhatItsFilesCannotHold) {
  TempDir dir;
  // The first two cases fail in the avoid file and the third in the settings file, with a pair
  // that is fine. Messages show a tab as \\t, and DIR stands for the temporary folder.
  const struct {
    KeptApart pair;
    std::string note, error;
  } cases[] = {
      {{"An\tna", "Bert"},
       "",
       "Cannot save \"DIR/avoid-party.txt\": \"An\\tna\" holds a tab or a "
       "line end, which an avoid file cannot hold"},
      {{"Anna", " Bert"},
       "",
       "Cannot save \"DIR/avoid-party.txt\": \" Bert\" is empty or has "
       "blanks at an end, which an avoid file cannot hold"},
      {{"Anna", "Bert"},
       "one\ntwo",
       "Cannot save \"DIR/settings-party.txt\": the note is not one line "
       "without control characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    PartySettings settings;
    settings.kept_apart = {c.pair};
    settings.note = c.note;
    EXPECT_EQ(Save(dir / "party.txt", settings),
              WithPaths(c.error, {{"DIR", dir.path()}}));
    // Nothing may appear even when the fault lies in the other file, as the files are published
    // together or not at all.
    EXPECT_FALSE(PathExists(dir / "settings-party.txt"));
  }
}

// Writes the details of people beside the names file at names_path and
// puts them in place: "" or why not.
std::string SavePeople(const std::string& names_path,
                       const std::vector<PartyRow>& people) {
  SettingsFiles files;
  // The rows are wrapped in a table whose other member is empty.
  std::string error = WritePeopleDetails(names_path, {people, {}}, files);
  if (!error.empty()) return error;
  for (PendingOutput* output : files.outputs) output->Stage({});
  const Publishing published = PublishTogether(files.outputs);
  return published.refused ? published.reason : "";
}

TEST(SettingsFilesTest, KeepsTheDetailsOfPeopleBesideTheNames) {
  TempDir dir;
  const std::string names = dir / "party.txt";
  // A name and the second field are no details, so this row needs no file and none is created.
  EXPECT_EQ(SavePeople(names, {{"Ann", "Lee", "", "", ""}}), "");
  EXPECT_FALSE(PathExists(dir / "people-party.txt"));
  // Bo has no detail and gets no row. Commas and quotes stay as they are because tabs separate the
  // cells; empty cells keep their tabs, so Cy's budget follows three of them.
  EXPECT_EQ(SavePeople(names, {{"Ann", "Lee", "ann@x", "tea, \"green\"", ""},
                               {"Bo", "Lee", "", "", ""},
                               {"Cy", "", "", "", "20 \xE2\x82\xAC"}}),
            "");
  EXPECT_EQ(ReadFileBytes(dir / "people-party.txt"),
            "Name\tE-mail\tWishes\tBudget\nAnn\tann@x\ttea, \"green\"\t\n"
            "Cy\t\t\t20 \xE2\x82\xAC\n");
  EXPECT_EQ(SavePeople(names, {{"Ann", "", "", "tea\nor socks", ""}}),
            "Cannot save \"" + dir / "people-party.txt" +
                "\", line 2: a cell holds a tab or a line break, which a "
                "tab-separated table cannot hold");
  // As with the avoid file, an existing file is reduced to its heading when no row has a detail
  // left.
  EXPECT_EQ(SavePeople(names, {}), "");
  EXPECT_EQ(ReadFileBytes(dir / "people-party.txt"),
            "Name\tE-mail\tWishes\tBudget\n");
}

}  // namespace
}  // namespace frostle
