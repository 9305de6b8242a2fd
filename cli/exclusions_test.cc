// SPDX-License-Identifier: MIT
// Draws with --avoid and --no-mutual, run as frostle-draw runs them.
#include "rules/exclusions.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "draw/random_source.h"
#include "names/look_alike.h"
#include "people/people.h"
#include "testing/cli_test_util.h"
#include "testing/fault_env.h"
#include "testing/small_memory.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;
using NamePairs = std::set<std::pair<std::string, std::string>>;

// Lines "giver<TAB>receiver" of pairs.
std::string AvoidLines(const NamePairs& pairs) {
  std::string text;
  for (const auto& [giver, receiver] : pairs) {
    text += giver + '\t' + receiver + '\n';
  }
  return text;
}

// The rule of the 50-pass draw that draws with exclusions had before they
// went on past it: the same checks, made on names.
class FiftyPassRule : public PairRule {
 public:
  // Keeps a reference to avoid rather than a copy, so the set must outlive the rule.
  FiftyPassRule(const NamePairs& avoid, bool no_mutual)
      : avoid_(avoid), no_mutual_(no_mutual) {}

  bool Allows(const SenderList& senders,
              const ReceiverList& receivers) const override {
    NamePairs drawn;
    int32_t i = 0;
    for (NameRef sender : senders) {
      // Receivers are references into the senders' list, so both names are looked up there. The
      // count i moves with the loop over senders, which pairs each sender with the receiver at the
      // same place.
      const std::pair<std::string, std::string> pair{
          std::string(senders.Name(sender)),
          std::string(senders.Name(receivers[i++]))};
      if (avoid_.contains(pair)) return false;
      drawn.insert(pair);
    }
    // Needs the whole of drawn: a pair's mirror may come from a later sender, so this cannot be
    // settled in the loop above.
    for (const auto& [giver, receiver] : drawn) {
      if (no_mutual_ && drawn.contains({receiver, giver})) return false;
    }
    return true;
  }

 private:
  const NamePairs& avoid_;
  bool no_mutual_;
};

// The results the 50-pass draw wrote for seed, or nullopt when it found
// no pairing.
std::optional<std::string> FiftyPassResults(
    const std::vector<std::string>& names, const NamePairs& avoid,
    bool no_mutual, uint32_t seed) {
  SenderList senders;
  ReceiverList receivers;
  // Append on senders returns the reference that receivers takes, so both lists start out in the
  // order of names, and after the draw receivers[i] is whom names[i] gives to.
  for (const std::string& name : names) receivers.Append(senders.Append(name));
  FiftyPassRule rule(avoid, no_mutual);
  // Seeding comes right before the draw, so that its numbers are those of a run with -s and the
  // same seed; the comparison of whole results rests on it.
  SeedRandomSource(seed);
  if (DrawPairs(senders, receivers, &rule) == MaxDrawAttempts) {
    return std::nullopt;
  }
  std::string results = "Sender\tReceiver\n";
  for (int32_t i = 0; i < senders.size(); ++i) {
    results += names[i] + '\t' + std::string(senders.Name(receivers[i])) + '\n';
  }
  return results;
}

// Every pair of results keeps avoid, and with no_mutual no two people give
// to each other.
void ExpectKept(const std::string& results, const NamePairs& avoid,
                bool no_mutual) {
  const NamePairs pairs = ResultPairSet(results);
  for (const auto& pair : pairs) {
    EXPECT_NE(pair.first, pair.second);
    EXPECT_FALSE(avoid.contains(pair)) << pair.first << '>' << pair.second;
    if (no_mutual) {
      EXPECT_FALSE(pairs.contains({pair.second, pair.first}))
          << pair.first << '>' << pair.second;
    }
  }
}

// A family of six, three couples kept apart, and last year's results: a few
// pairings in hundreds of arrangements, which 48 passes often miss.
TEST(ExclusionsDrawTest, TheFamilyAlwaysDrawsAndAsBeforeWhenFiftyPassesDid) {
  // The order must be that of family.txt below: FiftyPassResults draws and writes by position, and
  // another order would change its results for a seed.
  const std::vector<std::string> names = {"Alma", "Bert", "Cora",
                                          "Dirk", "Emma", "Finn"};
  // An avoid line bars one direction, so a couple takes two lines.
  const NamePairs couples = {{"Alma", "Bert"}, {"Bert", "Alma"},
                             {"Cora", "Dirk"}, {"Dirk", "Cora"},
                             {"Emma", "Finn"}, {"Finn", "Emma"}};
  const NamePairs last_year = {{"Alma", "Cora"}, {"Bert", "Emma"},
                               {"Cora", "Finn"}, {"Dirk", "Alma"},
                               {"Emma", "Dirk"}, {"Finn", "Bert"}};
  NamePairs avoid = couples;
  avoid.insert(last_year.begin(), last_year.end());
  TempDir dir;
  WriteFileBytes(dir / "family.txt", "Alma\nBert\nCora\nDirk\nEmma\nFinn\n");
  WriteFileBytes(dir / "couples.txt", AvoidLines(couples));
  WriteFileBytes(dir / "last-year.txt",
                 "Sender\tReceiver\n" + AvoidLines(last_year));
  for (const bool no_mutual : {false, true}) {
    int beyond_fifty = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
      SCOPED_TRACE(std::to_string(seed) + (no_mutual ? " --no-mutual" : ""));
      Args args = {"-s",      std::to_string(seed),
                   "--avoid", dir / "couples.txt",
                   "--avoid", dir / "last-year.txt"};
      if (no_mutual) args.push_back("--no-mutual");
      args.push_back(dir / "family.txt");
      std::string results[2];
      // Two runs with one seed must write the same bytes. Both write to the same path, so each
      // result is read before the next run.
      for (std::string& result : results) {
        const auto [status, out, err] = RunCli(args);
        ASSERT_EQ(status, 0) << err;
        EXPECT_EQ(err, "");
        result = ReadFileBytes(dir / "frostled-family.txt");
      }
      EXPECT_EQ(results[0], results[1]);
      ExpectKept(results[0], avoid, no_mutual);
      const std::optional<std::string> before =
          FiftyPassResults(names, avoid, no_mutual, seed);
      // Where the passes alone find a pairing, the program must give exactly that one, so a seed
      // keeps its results; the other seeds can only be held to the rules, and are counted.
      if (before) {
        EXPECT_EQ(results[0], *before);
      } else {
        ++beyond_fifty;
      }
    }
    // The 50 passes alone fail often enough to matter.
    EXPECT_GT(beyond_fifty, 30);
  }
}

// Twelve people, each of whom may only give to the next: one pairing in
// 479,001,600 arrangements, found by the search past the passes.
TEST(ExclusionsDrawTest, TheOnePairingOfARingIsFound) {
  TempDir dir;
  std::string names, ring = "Sender\tReceiver\n";
  NamePairs avoid;
  // Givers count from 0 and names from 1. Giver 0, P1, gives to (0 + 1) % 12 + 1, P2, and giver
  // 11, P12, to (11 + 1) % 12 + 1, P1, which closes the ring.
  for (int giver = 0; giver < 12; ++giver) {
    const std::string name = "P" + std::to_string(giver + 1);
    names += name + '\n';
    ring += name + "\tP" + std::to_string((giver + 1) % 12 + 1) + '\n';
    for (int receiver = 0; receiver < 12; ++receiver) {
      // Bars everyone but the next person, ten receivers for each giver and 120 lines in all.
      // Giving to oneself is left out, since the draw does not allow it anyway.
      if (receiver != giver && receiver != (giver + 1) % 12) {
        avoid.insert({name, "P" + std::to_string(receiver + 1)});
      }
    }
  }
  WriteFileBytes(dir / "ring.txt", names);
  WriteFileBytes(dir / "avoid.txt", AvoidLines(avoid));
  // The first entry is a label for the trace and is not passed on; the second is also put in the
  // arguments. A ring of twelve holds no mutual pair, so the results must be the same with it.
  for (const char* option : {"--avoid-only", "--no-mutual"}) {
    SCOPED_TRACE(option);
    Args args = {"-s1", "--avoid", dir / "avoid.txt", dir / "ring.txt"};
    if (std::string(option) == "--no-mutual") args.insert(args.begin(), option);
    const auto [status, out, err] = RunCli(args);
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(ReadFileBytes(dir / "frostled-ring.txt"), ring);
  }
}

// A thousand people, last year's results and --no-mutual, over seeds; some
// names stand on two lines.
TEST(ExclusionsDrawTest, AThousandPeopleWithLastYearAlwaysDraw) {
  TempDir dir;
  std::string names;
  // k % 990 + 1 runs from 2 to 990, gives 1 at k = 990 and then 2 to 11 for the last ten, so Guest
  // 2 to Guest 11 stand on two lines.
  for (int k = 1; k <= 1000; ++k) {
    names += "Guest " + std::to_string(k % 990 + 1) + '\n';
  }
  WriteFileBytes(dir / "party.txt", names);
  ASSERT_EQ(RunCli({"-s", "7", dir / "party.txt"}).status, 0);
  // Read before the loop, since the later draws write to the same results file.
  const std::string last_year = ReadFileBytes(dir / "frostled-party.txt");
  WriteFileBytes(dir / "last-year.txt", last_year);
  const NamePairs avoid = ResultPairSet(last_year);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    const auto [status, out, err] =
        RunCli({"-s", std::to_string(seed), "--no-mutual", "--avoid",
                dir / "last-year.txt", dir / "party.txt"});
    ASSERT_EQ(status, 0) << err;
    ExpectKept(ReadFileBytes(dir / "frostled-party.txt"), avoid, true);
  }
}

// Each side of an avoid line's tab is trimmed as names are.
TEST(ExclusionsDrawTest, AvoidLinesAreTrimmedAroundTheirTab) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  WriteFileBytes(dir / "avoid.txt", "Anna \t Bert\n");
  // With two people the draw needs Anna to give to Bert, so it fails just when the line was
  // understood. Untrimmed, the names would not be found and the draw would go through.
  const auto [status, out, err] =
      RunCli({"--avoid", dir / "avoid.txt", dir / "party.txt"});
  EXPECT_EQ(status, 5);
  EXPECT_EQ(err,
            "frostle-draw: \"" + (dir / "party.txt") +
                "\": No pairing is possible: \"Anna\" may give to nobody\n");
}

TEST(ExclusionsDrawTest, AnImpossibleDrawEndsBeforeAnyPass) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCora\n");
  WriteFileBytes(dir / "avoid.txt", "Anna\tBert\nAnna\tCora\n");
  // The number taken here is the first one after seed 5. The run seeds again with -s5, so if it
  // drew nothing, the next number is this one again. This needs RunCli to work in the test's own
  // process.
  SeedRandomSource(5);
  const uint32_t first_number = RandomSource()();
  const auto [status, out, err] =
      RunCli({"-s5", "--avoid", dir / "avoid.txt", dir / "party.txt"});
  EXPECT_EQ(status, 5);
  EXPECT_EQ(err,
            "frostle-draw: \"" + (dir / "party.txt") +
                "\": No pairing is possible: \"Anna\" may give to nobody\n");
  EXPECT_EQ(RandomSource()(), first_number) << "a pass drew numbers";
}

// An avoid or households file, FILE in what is said, that is refused.
struct RefusedCase {
  // Becomes the end of the test's name, so it must be unique here and made of letters, digits and
  // underscores.
  const char* what;
  std::string content;
  std::string avoid_err;       // after "frostle-draw: "
  std::string households_err;  // "" when the same
};

// GoogleTest prints a failing parameter with this; the name alone keeps binary or very long
// content out of the output.
std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
  return out << c.what;
}

class RefusedFileTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFileTest, EndsTheRunNamingTheFileAndWritesNothing) {
  const RefusedCase& c = GetParam();
  for (const std::string option : {"--avoid", "--households"}) {
    for (const bool check : {false, true}) {
      SCOPED_TRACE(option + (check ? " --check" : ""));
      TempDir dir;
      WriteFileBytes(dir / "party.txt", "Anna\nBert\nCora\n");
      WriteFileBytes(dir / "file", c.content);
      Args args = {"-s1", option, dir / "file", dir / "party.txt"};
      if (check) args.insert(args.begin(), "--check");
      const auto [status, out, err] = RunCli(args);
      EXPECT_EQ(status, 4);
      const std::string& said =
          option == "--households" && !c.households_err.empty()
              ? c.households_err
              : c.avoid_err;
      EXPECT_EQ(err, "frostle-draw: " +
                         WithPaths(said, {{"FILE", dir / "file"}}) + "\n");
      EXPECT_FALSE(PathExists(dir / "frostled-party.txt"));
    }
  }
}

// The length is given because the bytes hold zeros: built from the literal alone, the string would
// end before the first one, after five bytes.
const std::string kNoText = std::string(
    "\x50\x4B\x03\x04\x14\0\x06\0\x08\0\0\0!\0\x62\xEE\x9D\x68", 18);

// Strings with zero bytes need their length spelled out: the first is a mark of two bytes and ten
// characters of two bytes, 22. The long line holds 70,000 spaces against a limit of 65,536 bytes
// and follows a good line, so one such line refuses the whole file.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFileTest,
    ::testing::Values(
        RefusedCase{"utf16le",
                    std::string("\xFF\xFE"
                                "A\0n\0n\0a\0\t\0B\0e\0r\0t\0\n\0",
                                22),
                    "\"FILE\" is UTF-16LE text; save it as UTF-8 and try again",
                    ""},
        RefusedCase{"utf16_without_mark",
                    std::string("A\0n\0n\0a\0\t\0B\0e\0r\0t\0\n\0", 20),
                    "\"FILE\" is UTF-16 text; save it as UTF-8 and try again",
                    ""},
        RefusedCase{
            "utf32be", std::string("\0\0\xFE\xFF\0\0\0A\0\0\0\t\0\0\0B", 16),
            "\"FILE\" is UTF-32BE text; save it as UTF-8 and try again", ""},
        RefusedCase{[] { return "binary"; }(),
                    [] {
                      std::string bytes = kNoText;
                      // Forty rounds of six bytes, each with a tab and a line end, so that the
                      // file is not refused merely for want of a tab. With the first 18 bytes that
                      // makes 258.
                      for (int k = 0; k < 40; ++k) {
                        bytes += std::string("\x01\x02\xFF\0\t\n", 6);
                      }
                      return bytes;
                    }(),
                    "\"FILE\" is not an avoid file but binary data",
                    "\"FILE\" is not a households file but binary data"},
        RefusedCase{"no_line_with_a_tab", "Anna Bert\n\nCora, Anna\n",
                    "\"FILE\" is not an avoid file: no line holds a tab "
                    "between a giver and a receiver",
                    "\"FILE\" is not a households file: no line holds a tab "
                    "between two members"},
        RefusedCase{"a_long_line",
                    "Anna\tBert\n" + std::string(70000, ' ') + "\n",
                    "\"FILE\" is not an avoid file: line 2 is longer than 64 "
                    "KiB",
                    "\"FILE\" is not a households file: line 2 is longer than "
                    "64 KiB"}),
    [](const auto& info) { return std::string(info.param.what); });

// A line of an avoid or households file and what is said of it.
struct LineCase {
  std::string line;
  std::string said;  // after "warning: \"FILE\", line 1: "; "" for nothing
  // Such a case is skipped when LooksAlikeByUnicode() is false, as the hint at "Dirk" cannot be
  // expected then.
  bool needs_unicode = false;
};

TEST(ExclusionFileTest, SaysOfEachLineOfNoUseWhatIsWrongWithIt) {
  // An unknown name on both sides is said once and in the singular. A name that differs in letter
  // case is still unknown, but its match is offered. A tab after the receiver does no harm.
  const LineCase avoid_lines[] = {
      {"Anna\tBert", ""},
      {" Anna \t Bert\t", ""},
      {"Anna\t", "no receiver after the tab; ignored"},
      {"\tBert", "no giver before the tab; ignored"},
      {" \t ", "no giver or receiver around the tab; ignored"},
      {"Anna Bert", "no tab between a giver and a receiver; ignored"},
      {"Zed\tZoe", "\"Zed\" and \"Zoe\" are not in the names file; ignored"},
      {"Zed\tZed", "\"Zed\" is not in the names file; ignored"},
      {"Anna\tZoe", "\"Zoe\" is not in the names file; ignored"},
      {"anna\tBERT",
       "\"anna\" and \"BERT\" are not in the names file, though \"Anna\" and "
       "\"Bert\" are; ignored"},
      {"Zed\tcora",
       "\"Zed\" and \"cora\" are not in the names file, though \"Cora\" is; "
       "ignored"},
      {"Anna\tAnna", "\"Anna\" is both giver and receiver; ignored"},
      {"Dirk\xC2\xA0\tAnna",
       "\"Dirk\\u00a0\" is not in the names file, though \"Dirk\" is; ignored",
       true},
  };
  // Empty cells before, between or after members are passed over in silence, and so is a household
  // of one. "Zed", there twice, is said once.
  const LineCase household_lines[] = {
      {"Anna\tBert\tCora", ""},
      {"\tAnna\t\t Bert \t\t", ""},
      {"Anna", ""},
      {"Anna\tZed\tanna\tZed",
       "\"Zed\" and \"anna\" are not in the names file, though \"Anna\" is; "
       "left out of the household"},
  };
  for (const std::string option : {"--avoid", "--households"}) {
    // Spans give the two arrays, of different lengths, one type, which the conditional needs.
    for (const LineCase& c : option == "--avoid"
                                 ? std::span<const LineCase>(avoid_lines)
                                 : std::span<const LineCase>(household_lines)) {
      SCOPED_TRACE(option + " " + ::testing::PrintToString(c.line));
      if (c.needs_unicode && !LooksAlikeByUnicode()) continue;
      TempDir dir;
      WriteFileBytes(dir / "party.txt",
                     "Anna\nBert\nCora\nDirk\nEmma\nFinn\nGreg\nHank\n");
      // A line with a tab, so that the file is not refused.
      WriteFileBytes(dir / "file", c.line + "\nEmma\tDirk\n");
      const auto [status, out, err] =
          RunCli({"--check", option, dir / "file", dir / "party.txt"});
      EXPECT_EQ(status, 0);
      EXPECT_EQ(err, c.said.empty()
                         ? ""
                         : "frostle-draw: warning: \"" + (dir / "file") +
                               "\", line 1: " + c.said + "\n");
    }
  }
}

// What reading the avoid file avoid, beside the names file party, comes
// to: its warnings and the pairs kept apart.
struct AvoidRead {
  std::vector<std::string> warnings;
  std::vector<uint64_t> pairs;
};
AvoidRead ReadAvoid(const std::string& party, const std::string& avoid) {
  SenderList senders;
  ReceiverList receivers;
  std::optional<NamesFile> names = OpenNamesFile(party);
  std::optional<NamesFile> lines = OpenNamesFile(avoid);
  EXPECT_TRUE(names && lines);
  // The EXPECT above does not end the function, and an ASSERT cannot be used where a value is
  // returned, so this return keeps an empty optional from being read.
  if (!names || !lines) return {};
  ReadNames(*names, senders, receivers);
  MemoryBudget budget(0);
  const People people(senders, budget);
  Exclusions exclusions(people, false, budget);
  AvoidRead read;
  EXPECT_EQ(exclusions.ReadAvoidFile(*lines,
                                     [&](const std::string& text) {
                                       read.warnings.push_back(text);
                                     }),
            "");
  // Called after the last line is read and before pairs() is; the tests compare the pairs as an
  // ordered list.
  exclusions.Seal();
  read.pairs.assign(exclusions.pairs().begin(), exclusions.pairs().end());
  return read;
}

TEST(ExclusionFileTest, AnAvoidLineGivingToOneselfKeepsNobodyApart) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCora\n");
  WriteFileBytes(dir / "avoid.txt", "Anna\tAnna\nAnna\tBert\nBert\tBert\n");
  const AvoidRead read = ReadAvoid(dir / "party.txt", dir / "avoid.txt");
  EXPECT_EQ(read.warnings.size(), 2u);
  // Anna to Bert only.
  EXPECT_EQ(read.pairs, std::vector<uint64_t>{uint64_t{1}});
}

// Each line's giver is found whether it is the giver of the line before,
// the person after that one, or anyone else, after a name not in the
// names file too; in a file longer than the lines looked up together.
TEST(ExclusionFileTest, FindsEachGiverInAnyOrder) {
  TempDir dir;
  constexpr int kPeople = 100;
  std::string party;
  for (int k = 0; k < kPeople; ++k) party += "P" + std::to_string(k) + "\n";
  WriteFileBytes(dir / "party.txt", party);
  // Each giving to the next, then two back to the start, one elsewhere,
  // one unknown and one after it.
  std::vector<std::pair<std::string, int>> lines;
  for (int k = 0; k < kPeople; ++k) {
    lines.push_back({"P" + std::to_string(k), (k + 1) % kPeople});
  }
  // These break the run of next persons: P5 comes after P99 and then again, P40 is further on, and
  // P41 is the one after P40 with the unknown "Zed" between them. That makes 105 lines.
  lines.insert(lines.end(),
               {{"P5", 7}, {"P5", 8}, {"P40", 9}, {"Zed", 1}, {"P41", 3}});
  std::string text;
  // With the giver in the upper half, the set's order is by giver and then receiver, the order in
  // which the pairs are expected back, though the lines came in another.
  std::set<uint64_t> expected;
  for (const auto& [giver, receiver] : lines) {
    text += giver + "\tP" + std::to_string(receiver) + "\n";
    if (giver != "Zed") {
      // The number in a name is also the person's number, since party.txt lists P0 to P99 in
      // order.
      expected.insert(PairOf(std::stoi(giver.substr(1)), receiver));
    }
  }
  WriteFileBytes(dir / "avoid.txt", text);
  const AvoidRead read = ReadAvoid(dir / "party.txt", dir / "avoid.txt");
  EXPECT_EQ(read.warnings.size(), 1u);
  EXPECT_EQ(read.pairs,
            std::vector<uint64_t>(expected.begin(), expected.end()));
}

// People, exclusions and the search are charged to the memory limit.
TEST(ExclusionsDrawTest, RunningOutOfMemoryForTheTablesIsAnIoError) {
  TempDir dir;
  WriteNumberedNames(dir / "party.txt", 20000);
  RoomForTheNamesEnv small_memory(dir / "party.txt");
  ScopedEnv scoped(small_memory);
  // /dev/null holds no lines, so no avoided pair can be what uses up the memory in the second
  // case.
  for (const char* option : {"--no-mutual", "--avoid=/dev/null"}) {
    SCOPED_TRACE(option);
    const auto [status, out, err] = RunCli({option, "-s1", dir / "party.txt"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "frostle-draw: Cannot read \"" + (dir / "party.txt") +
                       "\": Cannot allocate memory\n");
  }
}

}  // namespace
}  // namespace frostle
