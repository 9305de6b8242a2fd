// SPDX-License-Identifier: MIT
#include "names/name_census.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "cli/draw_cli.h"
#include "draw/names_file.h"
#include "names/look_alike.h"
#include "testing/fault_env.h"
#include "testing/small_memory.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

// Checks the folding of names to look-alike keys, the census of names taken from a SenderList, and
// the warnings that frostle-draw prints from it. Keys are compared only with each other or through
// HashKey, so their exact form stays free to change. HashPlainName is held to the same result as
// hashing the key, and must refuse the names for which its short way would not do. The census
// tests start from a list in memory; the last two run the whole command through RunOn, after a
// ScopedEnv has put a failing environment in place.
TEST(LookAlikeKeyTest, FoldsWhatAReaderCannotTellApart) {
  const struct {
    std::string a, b;
    bool alike;
    bool needs_unicode;
  } cases[] = {
      {"Anna", "ANNA", true, false},
      {"Anna Lee", "anna \t lee", true, false},
      {"Anna", "Anna\x7F", true, false},
      {"Anna", "\x7F\x01 Anna", true, false},
      {"Anna", "Ann a", false, false},
      {"Anna", "A\x01nna", false, false},
      {"@[`{", "@[`{", true, false},
      {"Z", "z", true, false},
      {"Ren\xE9", "REN\xC9", false, false},
      {"Ren\xE9", "Ren\xE9", true, false},
      {"Anna", "Anna\xC2\xA0", true, true},
      {"Anna Lee", "Anna\xE2\x80\x83Lee", true, true},
      {"Anna", "An\xE2\x80\x8Dna\xC2\xAD", true, true},
      {"Anna",
       "\xEF\xBB\xBF"
       "Anna",
       true, true},
      {"Anna", "Anna\xC2\x9F", true, true},
      {"Jos\xC3\xA9", "JOSE\xCC\x81", true, true},
      {"Stra\xC3\x9F"
       "e",
       "STRASSE", true, true},
      {"Anna", "\xEF\xBC\xA1nna", true, true},
      {"J\xC3\xB6rg", "Jorg", false, true},
      {"Anna\xC2\xA0", "Anna\xA0", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.a) + " and " +
                 ::testing::PrintToString(c.b));
    // Only this row is passed over, so the ASCII rows still count in a build without Unicode
    // folding.
    if (c.needs_unicode && !LooksAlikeByUnicode()) continue;
    EXPECT_EQ(LookAlikeKey(c.a) == LookAlikeKey(c.b), c.alike);
  }
}

TEST(LookAlikeKeyTest, HashesPlainNamesAsTheirKeys) {
  std::string all_printable;
  // Gives the 94 characters from '!' to '~'. The space is left out because it is plain only singly
  // and between other characters.
  for (char c = ' ' + 1; c < 0x7F; ++c) all_printable += c;
  std::vector<std::string> plain = {all_printable, "A", "Anna Lee", "a b c d"};
  for (size_t size = 1; size <= 40; ++size) {
    std::string name;
    for (size_t k = 0; k < size; ++k) name += "AbZ@[`{ z"[k % 9];
    // The pattern has its space at index 7, so sizes 8, 17, 26 and 35 would end in one, and a name
    // with a space at its end is not plain.
    if (name.back() == ' ') name.back() = '~';
    plain.push_back(name);
  }
  for (const std::string& name : plain) {
    SCOPED_TRACE(name);
    // Eight readable bytes follow the name. They are newlines, so a hash that let them in would
    // differ from the hash of the key.
    const std::string padded = name + std::string(8, '\n');
    uint64_t hash = 0;
    ASSERT_TRUE(HashPlainName(padded.data(), name.size(), &hash));
    EXPECT_EQ(hash, HashKey(LookAlikeKey(name)));
  }
  // Each of these has a run of spaces, a space at an end, a control character or a byte beyond
  // ASCII. In "1234567  8" the two spaces are the eighth and ninth bytes, so a check that takes
  // eight bytes at a time must also look across the border.
  for (const std::string name :
       {"Anna  Lee", " Anna", "Anna ", "12345678  ", "1234567  8", "Ann\x7F",
        "Ann\ta", "J\xC3\xB6rg", "Anna\xC2\xA0", "1234567\x1F"}) {
    SCOPED_TRACE(name);
    const std::string padded = name + std::string(8, '\n');
    uint64_t hash = 0;
    EXPECT_FALSE(HashPlainName(padded.data(), name.size(), &hash));
  }
  EXPECT_NE(HashKey("maria lopez"), HashKey("maria lopes"));
  // The length is given so that the nul counts as a ninth byte. A hash that filled up with zeros
  // and forgot the length would make the two equal.
  EXPECT_NE(HashKey("12345678"), HashKey(std::string_view("12345678\0", 9)));
}

TEST(NameCensusTest, KeepsTheFirstOfEachKindAndCountsTheRest) {
  SenderList senders;
  std::vector<uint64_t> offsets;
  // Remembers where each name begins, in the order of adding. A round adds 14 names, so name k of
  // round r is at offsets[14 * r + k].
  const auto add = [&](std::string_view name) {
    offsets.push_back(senders.Append(name).begin());
  };
  for (int round = 0; round < 13; ++round) {
    for (int k = 0; k < 12; ++k) add("N" + std::to_string(k));
    // Of the 13 rounds, the seven even ones add "ANNA" and the six odd ones the name with a tab.
    add(round % 2 ? "Tab\there" : "ANNA");
    add("anna");
  }
  MemoryBudget budget(0);
  const NameCensus census = TakeNameCensus(senders, budget);
  // N0 to N9 shown; N10, N11, ANNA, anna and the tab counted.
  ASSERT_EQ(census.repeated.size(), NameCensus::kShown);
  // Fifteen spellings repeat: twelve N names, "ANNA", "anna" and the one with a tab. Ten are
  // shown, which leaves five.
  EXPECT_EQ(census.more_repeated, 5);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(census.repeated[k].name, "N" + std::to_string(k));
    EXPECT_EQ(census.repeated[k].count, 13);
    // Each name occurs 13 times, yet its list of offsets is capped too; count still tells the full
    // number.
    ASSERT_EQ(census.repeated[k].offsets.size(), NameCensus::kShown);
    EXPECT_EQ(census.repeated[k].offsets[1], offsets[14 + k]);
  }
  ASSERT_EQ(census.look_alikes.size(), 1u);
  const std::vector<Spelling>& anna = census.look_alikes[0].spellings;
  ASSERT_EQ(anna.size(), 2u);
  EXPECT_EQ(census.look_alikes[0].more, 0);
  EXPECT_EQ(anna[0].name, "ANNA");
  EXPECT_EQ(anna[0].count, 7);
  EXPECT_EQ(anna[1].name, "anna");
  EXPECT_EQ(anna[1].offsets[0], offsets[13]);
  // Tabs are listed by occurrence, not by spelling: one for each odd round, the first in round 1
  // at index 26.
  ASSERT_EQ(census.tabs.size(), 6u);
  EXPECT_EQ(census.more_tabs, 0);
  EXPECT_EQ(census.tabs[0], offsets[14 + 12]);
}

// The list is filled before the limit of 16 KiB is in force, so it is the census that must run
// out, and the exception must reach the caller.
TEST(NameCensusTest, ChargesItsTables) {
  SenderList senders;
  for (int k = 0; k < 1000; ++k) senders.Append("N" + std::to_string(k % 10));
  FaultEnv env;
  env.LimitMemory(16 << 10);
  ScopedEnv scoped(env);
  MemoryBudget budget(0);
  EXPECT_THROW(TakeNameCensus(senders, budget), std::bad_alloc);
}

struct CliRun {
  int status;
  std::string err;
};

CliRun RunOn(const TempDir& dir) {
  std::ostringstream out, err;
  const int status = RunDrawCli({"-s1", dir / "names.txt"}, out, err);
  return {status, err.str()};
}

TEST(NameCensusTest, RunningOutOfMemoryNamesTheFile) {
  TempDir dir;
  WriteNumberedNames(dir / "names.txt", 20000);
  // Room for the names, not for the census.
  RoomForTheNamesEnv env(dir / "names.txt");
  ScopedEnv scoped(env);
  const CliRun run = RunOn(dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "frostle-draw: Cannot read \"" + (dir / "names.txt") +
                         "\": Cannot allocate memory\n");
}

TEST(NameCensusTest, WarnsWithoutLineNumbersWhenTheFileCannotBeReadAgain) {
  TempDir dir;
  WriteFileBytes(dir / "names.txt", "Anna\nBert\nANNA\nCarl\nBert\n");
  FaultEnv env;
  // The 2 spares the first open, which reads the names for the draw. The second, which would find
  // the line numbers, fails, and that must cost the warnings their numbers but not the draw its
  // success.
  env.Inject(FaultEnv::Fail(FaultEnv::Op::kOpen, "names.txt", EACCES, 2));
  ScopedEnv scoped(env);
  const CliRun run = RunOn(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "frostle-draw: warning: \"Bert\" is on 2 lines: gives and "
            "receives once for each line, never to \"Bert\"\n"
            "frostle-draw: warning: \"Anna\" and \"ANNA\" look alike; they are "
            "drawn as two people\n");
  // Proves that the fault was met: with a single open it would never have struck.
  EXPECT_EQ(env.CallsOf(FaultEnv::Op::kOpen, "names.txt").size(), 2u);
}

}  // namespace
}  // namespace frostle
