// SPDX-License-Identifier: MIT
// Updates of an earlier draw (--update), run as frostle-draw runs them.
#include "party/update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_test_util.h"
#include "party/slips.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;
using Names = std::vector<std::string>;
using Pair = std::pair<std::string, std::string>;
using Pairs = std::vector<Pair>;  // in the order of their lines
using NamePairs = std::set<Pair>;

std::string NamesText(const Names& names) {
  std::string text;
  for (const std::string& name : names) text += name + '\n';
  return text;
}

std::string ResultsText(const Pairs& pairs) {
  std::string text = "Sender\tReceiver\n";
  for (const auto& [giver, receiver] : pairs) {
    text += giver + '\t' + receiver + '\n';
  }
  return text;
}

// The pairs of a results file, without its header.
Pairs PairsOf(const std::string& results) {
  Pairs pairs;
  std::istringstream lines(results);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return pairs;
}

Names Receivers(const Pairs& pairs) {
  Names receivers;
  for (const auto& pair : pairs) receivers.push_back(pair.second);
  return receivers;
}

// A party's earlier draw and today's names and rules.
struct Case {
  Pairs earlier;
  Names names;
  NamePairs avoid = {};
  bool no_mutual = false;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  out << "earlier";
  for (const auto& [giver, receiver] : c.earlier) {
    out << ' ' << giver << '>' << receiver;
  }
  out << " | names";
  for (const std::string& name : c.names) out << ' ' << name;
  out << " | avoid";
  for (const auto& [giver, receiver] : c.avoid) {
    out << ' ' << giver << '>' << receiver;
  }
  return out << (c.no_mutual ? " | --no-mutual" : "");
}

// By line of today's names: the receiver its giver had on the earlier line
// it stands for (a name's k-th line stands for its k-th earlier one), or
// nullopt for a newcomer's line.
std::vector<std::optional<std::string>> HadOf(const Case& c) {
  std::map<std::string, Names> had;
  for (const auto& [giver, receiver] : c.earlier)
    had[giver].push_back(receiver);
  std::map<std::string, size_t> seen;
  std::vector<std::optional<std::string>> result;
  for (const std::string& name : c.names) {
    const size_t k = seen[name]++;
    result.push_back(k < had[name].size()
                         ? std::optional<std::string>(had[name][k])
                         : std::nullopt);
  }
  return result;
}

// True when receivers, by line of c.names, keep c's rules.
bool Keeps(const Case& c, const Names& receivers) {
  Names sorted_names = c.names, sorted_receivers = receivers;
  std::sort(sorted_names.begin(), sorted_names.end());
  std::sort(sorted_receivers.begin(), sorted_receivers.end());
  if (sorted_names != sorted_receivers) return false;
  NamePairs drawn;
  for (size_t i = 0; i < c.names.size(); ++i) {
    if (c.names[i] == receivers[i]) return false;
    if (c.avoid.contains({c.names[i], receivers[i]})) return false;
    drawn.insert({c.names[i], receivers[i]});
  }
  for (const auto& [giver, receiver] : drawn) {
    if (c.no_mutual && drawn.contains({receiver, giver})) return false;
  }
  return true;
}

// The lines from before whose receiver's name is not the one they had.
int Changes(const Case& c, const Names& receivers) {
  const auto had = HadOf(c);
  int changes = 0;
  for (size_t i = 0; i < had.size(); ++i) {
    if (had[i] && *had[i] != receivers[i]) ++changes;
  }
  return changes;
}

// True when newcomers' lines are given to by lines from before: no name
// has more newcomers' lines giving to it than lines from before.
bool NewcomersFromBefore(const Case& c, const Names& receivers) {
  std::map<std::string, int> before, today, fresh_to;
  for (const auto& pair : c.earlier) ++before[pair.first];
  for (const std::string& name : c.names) ++today[name];
  const auto had = HadOf(c);
  for (size_t i = 0; i < had.size(); ++i) {
    if (!had[i]) ++fresh_to[receivers[i]];
  }
  for (const auto& [name, count] : fresh_to) {
    if (count > std::min(before[name], today[name])) return false;
  }
  return true;
}

// The fewest changes of any pairing that keeps c's rules, its newcomers
// given to by givers from before where any pairing does that; nullopt
// when none keeps the rules. Tries every arrangement.
std::optional<int> FewestChanges(const Case& c) {
  Names receivers = c.names;
  std::sort(receivers.begin(), receivers.end());
  std::optional<int> fewest, fewest_with_newcomers_from_before;
  do {
    if (!Keeps(c, receivers)) continue;
    const int changes = Changes(c, receivers);
    if (!fewest || changes < *fewest) fewest = changes;
    if (NewcomersFromBefore(c, receivers) &&
        (!fewest_with_newcomers_from_before ||
         changes < *fewest_with_newcomers_from_before)) {
      fewest_with_newcomers_from_before = changes;
    }
  } while (std::next_permutation(receivers.begin(), receivers.end()));
  return fewest_with_newcomers_from_before ? fewest_with_newcomers_from_before
                                           : fewest;
}

// What an update said, and the pairs it wrote.
struct Updated {
  CliRun run;
  Pairs pairs;
};

// Runs frostle-draw --update on c in dir with seed and more arguments.
Updated RunUpdate(const Case& c, uint32_t seed, const TempDir& dir,
                  const Args& more = {}) {
  WriteFileBytes(dir / "names.txt", NamesText(c.names));
  WriteFileBytes(dir / "earlier.txt", ResultsText(c.earlier));
  Args args = {"-s", std::to_string(seed), "--update", dir / "earlier.txt",
               "-o", dir / "new.txt"};
  // Avoid lines of people gone would only be warned of.
  const std::set<std::string> here(c.names.begin(), c.names.end());
  std::string avoid;
  for (const auto& [giver, receiver] : c.avoid) {
    if (here.contains(giver) && here.contains(receiver)) {
      avoid += giver + '\t' + receiver + '\n';
    }
  }
  if (!avoid.empty()) {
    WriteFileBytes(dir / "avoid.txt", avoid);
    args.insert(args.end(), {"--avoid", dir / "avoid.txt"});
  }
  if (c.no_mutual) args.push_back("--no-mutual");
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(dir / "names.txt");
  Updated updated{RunCli(args), {}};
  if (updated.run.status == 0) {
    updated.pairs = PairsOf(ReadFileBytes(dir / "new.txt"));
  }
  return updated;
}

// What frostle-draw says of an update that changed changes lines, with
// newcomers among them.
std::string Said(const std::string& path, int changes, int newcomers) {
  std::string text =
      "Wrote the pairs to \"" + path + "\"\n" + std::to_string(changes) +
      (changes == 1 ? " giver has" : " givers have") + " a new receiver";
  if (newcomers > 0) {
    text += ", " + std::to_string(newcomers) + " of them " +
            (newcomers == 1 ? "a newcomer" : "newcomers");
  }
  return text + ".\n";
}

// A party drawn by frostle-draw with seed: its pairs.
Pairs Drawn(const Names& names, uint32_t seed, const Args& more = {}) {
  TempDir dir;
  WriteFileBytes(dir / "names.txt", NamesText(names));
  Args args = {"-s", std::to_string(seed)};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(dir / "names.txt");
  EXPECT_EQ(RunCli(args).status, 0);
  return PairsOf(ReadFileBytes(dir / "frostled-names.txt"));
}

Names Numbered(int count) {
  Names names;
  for (int k = 1; k <= count; ++k) names.push_back("P" + std::to_string(k));
  return names;
}

// The party of 38 that found that a fresh draw changes everyone's pairs.
TEST(UpdateTest, ADropOutChangesOnlyTheirGiverUnlessTheyGaveToEachOther) {
  const Names party = Numbered(38);
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Case c{Drawn(party, seed), party};
    const std::string gone = party[(seed * 7) % party.size()];
    std::erase(c.names, gone);
    SCOPED_TRACE(::testing::PrintToString(c) + " | seed " +
                 std::to_string(seed));
    TempDir dir;
    const Updated updated = RunUpdate(c, seed, dir);
    ASSERT_EQ(updated.run.status, 0) << updated.run.err;
    EXPECT_EQ(updated.run.err, "");
    std::string giver, receiver;  // of the one gone
    Pairs expected;
    for (const auto& pair : c.earlier) {
      if (pair.second == gone) giver = pair.first;
      if (pair.first == gone) receiver = pair.second;
    }
    for (const auto& pair : c.earlier) {
      if (pair.first == gone) continue;
      expected.emplace_back(pair.first,
                            pair.second == gone ? receiver : pair.second);
    }
    if (giver != receiver) {
      EXPECT_EQ(updated.pairs, expected);
      EXPECT_EQ(updated.run.out, Said(dir / "new.txt", 1, 0));
    } else {
      // A ring of two: the giver changes, and one other.
      EXPECT_TRUE(Keeps(c, Receivers(updated.pairs)));
      EXPECT_EQ(Changes(c, Receivers(updated.pairs)), 2);
      EXPECT_EQ(updated.run.out, Said(dir / "new.txt", 2, 0));
    }
  }
}

TEST(UpdateTest, ANewcomerGoesBetweenAGiverChosenBySeedAndTheirReceiver) {
  const Names party = Numbered(38);
  const Pairs earlier = Drawn(party, 1);
  std::set<std::string> chosen;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Case c{earlier, party};
    c.names.insert(c.names.begin() + seed % 39, "Newcomer");
    SCOPED_TRACE(::testing::PrintToString(c) + " | seed " +
                 std::to_string(seed));
    TempDir dir;
    const Updated updated = RunUpdate(c, seed, dir);
    ASSERT_EQ(updated.run.status, 0) << updated.run.err;
    EXPECT_EQ(updated.run.out, Said(dir / "new.txt", 2, 1));
    std::map<std::string, std::string> now;
    for (const auto& [giver, receiver] : updated.pairs) now[giver] = receiver;
    int changed = 0;
    for (const auto& [giver, receiver] : earlier) {
      if (now[giver] == receiver) continue;
      ++changed;
      chosen.insert(giver);
      EXPECT_EQ(now[giver], "Newcomer") << giver;
      EXPECT_EQ(now["Newcomer"], receiver);
    }
    EXPECT_EQ(changed, 1);
    // The same seed, the same bytes.
    const std::string first = ReadFileBytes(dir / "new.txt");
    ASSERT_EQ(RunUpdate(c, seed, dir).run.status, 0);
    EXPECT_EQ(ReadFileBytes(dir / "new.txt"), first);
  }
  // The seed chooses the pair, not the names' order.
  EXPECT_GE(chosen.size(), 15u);
}

// A family of six, three couples kept apart and last year's pairs avoided:
// a few pairings in hundreds of arrangements.
TEST(UpdateTest, KeepsEveryRuleAndChangesTheFewestInAFamily) {
  const Names family = {"Alma", "Bert", "Cora", "Dirk", "Emma", "Finn"};
  const NamePairs avoid = {{"Alma", "Bert"}, {"Bert", "Alma"}, {"Cora", "Dirk"},
                           {"Dirk", "Cora"}, {"Emma", "Finn"}, {"Finn", "Emma"},
                           {"Alma", "Cora"}, {"Bert", "Emma"}, {"Cora", "Finn"},
                           {"Dirk", "Alma"}, {"Emma", "Dirk"}, {"Finn", "Bert"},
                           {"Gus", "Alma"},  {"Alma", "Gus"}};
  std::vector<Names> todays;
  for (const std::string& gone : family) {
    Names names = family;
    std::erase(names, gone);
    todays.push_back(names);
    names.push_back("Gus");
    todays.push_back(names);
  }
  todays.push_back(family);
  todays.back().push_back("Gus");
  for (const bool no_mutual : {false, true}) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      TempDir dir;
      WriteFileBytes(dir / "avoid.txt",
                     ResultsText({avoid.begin(), avoid.end()}));
      Args rules = {"--avoid", dir / "avoid.txt"};
      if (no_mutual) rules.push_back("--no-mutual");
      const Pairs earlier = Drawn(family, seed, rules);
      for (const Names& names : todays) {
        const Case c{earlier, names, avoid, no_mutual};
        SCOPED_TRACE(::testing::PrintToString(c) + " | seed " +
                     std::to_string(seed));
        const Updated updated = RunUpdate(c, seed, dir);
        const std::optional<int> fewest = FewestChanges(c);
        ASSERT_TRUE(fewest);
        ASSERT_EQ(updated.run.status, 0) << updated.run.err;
        EXPECT_TRUE(Keeps(c, Receivers(updated.pairs)));
        EXPECT_EQ(Changes(c, Receivers(updated.pairs)), *fewest);
      }
    }
  }
}

// Random small parties, some names on several lines, some rules new since
// the earlier draw: every update changes as few givers as the best of all
// arrangements, and fails only where no arrangement keeps the rules.
TEST(UpdateTest, ChangesAsFewAsTheBestOfEveryArrangement) {
  std::mt19937 random(2026);
  const auto below = [&](int n) {
    return static_cast<int>(random() % static_cast<uint32_t>(n));
  };
  int cases = 0, refused = 0;
  while (cases < 300) {
    Case c;
    Names earlier_names;
    for (int k = 3 + below(4); k > 0; --k) {
      earlier_names.push_back(std::string(1, char('A' + below(6))));
    }
    for (const std::string& giver : earlier_names) {
      for (char receiver = 'A'; receiver < 'J'; ++receiver) {
        if (below(6) == 0) c.avoid.insert({giver, std::string(1, receiver)});
      }
    }
    c.no_mutual = below(2) == 0;
    // An earlier draw that kept the rules of its day: none of the avoid
    // lines, and --no-mutual only sometimes.
    Names receivers = earlier_names;
    std::optional<Names> kept;
    const bool no_mutual_before = c.no_mutual && below(2) == 0;
    for (int tries = 0; tries < 50 && !kept; ++tries) {
      std::shuffle(receivers.begin(), receivers.end(), random);
      const Case before{{}, earlier_names, {}, no_mutual_before};
      if (Keeps(before, receivers)) kept = receivers;
    }
    if (!kept) continue;
    for (size_t i = 0; i < earlier_names.size(); ++i) {
      c.earlier.emplace_back(earlier_names[i], (*kept)[i]);
    }
    c.names = earlier_names;
    for (int k = below(3); k > 0 && c.names.size() > 2; --k) {
      c.names.erase(c.names.begin() + below(int(c.names.size())));
    }
    for (int k = below(3); k > 0; --k) {
      c.names.insert(c.names.begin() + below(int(c.names.size()) + 1),
                     std::string(1, char('A' + below(9))));
    }
    if (c.names.size() > 7) continue;
    ++cases;
    SCOPED_TRACE(::testing::PrintToString(c));
    TempDir dir;
    const Updated updated = RunUpdate(c, cases, dir);
    const std::optional<int> fewest = FewestChanges(c);
    if (!fewest) {
      ++refused;
      EXPECT_EQ(updated.run.status, 5) << updated.run.err;
      continue;
    }
    ASSERT_EQ(updated.run.status, 0) << updated.run.err;
    const Names now = Receivers(updated.pairs);
    EXPECT_TRUE(Keeps(c, now));
    EXPECT_EQ(Changes(c, now), *fewest);
    const auto had = HadOf(c);
    const int newcomers =
        static_cast<int>(std::count(had.begin(), had.end(), std::nullopt));
    EXPECT_EQ(updated.run.out,
              Said(dir / "new.txt", Changes(c, now) + newcomers, newcomers));
  }
  // Some parties cannot be paired at all.
  EXPECT_GT(refused, 10);
  EXPECT_LT(refused, 150);
}

TEST(UpdateTest, WritesSlipsOnlyForTheGiversWithANewReceiver) {
  const Case c{{{"Anna", "Dirk"},
                {"Bert", "Anna"},
                {"Cora", "Emma"},
                {"Dirk", "Anna"},
                {"Anna", "Cora"},
                {"Emma", "Bert"}},
               {"Anna", "Bert", "Dirk", "Anna", "Emma", "Finn"}};
  TempDir dir;
  const Updated updated = RunUpdate(c, 1, dir, {"--slips", dir / "slips"});
  ASSERT_EQ(updated.run.status, 0) << updated.run.err;
  SenderList senders;
  ReceiverList receivers;
  for (size_t i = 0; i < c.names.size(); ++i) senders.Append(c.names[i]);
  for (const auto& pair : updated.pairs) {
    receivers.Append(*std::find_if(
        senders.begin(), senders.end(),
        [&](NameRef ref) { return senders.Name(ref) == pair.second; }));
  }
  MemoryBudget budget(0);
  const std::vector<std::string> files = SlipFileNames(senders, budget);
  const size_t size = SlipSize(senders, receivers);
  const auto had = HadOf(c);
  std::map<std::string, std::string> expected;
  for (size_t i = 0; i < had.size(); ++i) {
    if (had[i] == updated.pairs[i].second) continue;
    expected[files[i]] = SlipText(c.names[i], updated.pairs[i].second, size);
  }
  // The second Anna, whose receiver left, gives to Finn, who takes the
  // place of the one gone.
  EXPECT_EQ(updated.pairs[3], Pair("Anna", "Finn"));
  EXPECT_EQ(updated.pairs[5], Pair("Finn", "Emma"));
  EXPECT_EQ(expected.size(), 2u);
  EXPECT_EQ(Tree(dir / "slips"), expected);
  EXPECT_EQ(updated.run.out,
            "Wrote the pairs to \"" + (dir / "new.txt") +
                "\"\nWrote 2 slips to \"" + (dir / "slips") +
                "\"\n2 givers have a new receiver, 1 of them a newcomer.\n");
}

// The usual update replaces the results it updates, all or nothing.
TEST(UpdateTest, UpdatesItsResultsInPlace) {
  TempDir dir;
  const Names party = Numbered(10);
  WriteFileBytes(dir / "party.txt", NamesText(party));
  ASSERT_EQ(RunCli({"-s1", dir / "party.txt"}).status, 0);
  const std::string results = dir / "frostled-party.txt";
  const std::string earlier = ReadFileBytes(results);
  Names today = party;
  today.erase(today.begin() + 4);
  WriteFileBytes(dir / "party.txt", NamesText(today));
  const Args update = {"-s2", "--update", results, dir / "party.txt"};
  {
    FaultEnv env;
    env.Inject(FaultEnv::Fail(FaultEnv::Op::kRenameat2, "frostled-party.txt",
                              EIO, 1, FaultEnv::kAlways));
    env.Inject(
        FaultEnv::Fail(FaultEnv::Op::kLinkat, "frostled-party.txt", EIO));
    ScopedEnv scoped(env);
    const CliRun failed = RunCli(update);
    EXPECT_EQ(failed.status, 6) << failed.err;
  }
  EXPECT_EQ(Tree(dir.path()), (std::map<std::string, std::string>{
                                  {"party.txt", NamesText(today)},
                                  {"frostled-party.txt", earlier}}));
  Args no_clobber = update;
  no_clobber.insert(no_clobber.begin(), "--no-clobber");
  EXPECT_EQ(RunCli(no_clobber).status, 6);
  EXPECT_EQ(ReadFileBytes(results), earlier);
  const CliRun run = RunCli(update);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Said(results, 1, 0));
  const Case c{PairsOf(earlier), today};
  EXPECT_EQ(Changes(c, Receivers(PairsOf(ReadFileBytes(results)))), 1);
}

struct Refusal {
  const char* what;
  std::string earlier;  // "" for none
  Args args;
  int status;
  std::string err;
};

TEST(UpdateTest, RefusesWhatIsNotAnEarlierDrawOfTheNames) {
  const Refusal cases[] = {
      {"missing",
       "",
       {"--update", "OLD"},
       3,
       "\"OLD\": No such file or directory"},
      {"the_names_file",
       "",
       {"--update", "NAMES"},
       4,
       "\"NAMES\": Not a results file: its first line is not "
       "\"Sender<TAB>Receiver\""},
      {"empty",
       "\n \n",
       {"--update", "OLD"},
       4,
       "\"OLD\": Not a results file: it is empty"},
      {"no_tab",
       "Sender\tReceiver\nAnna\tBert\n\nBert Anna\n",
       {"--update", "OLD"},
       4,
       "\"OLD\": Not a results file: line 4: no tab between a giver and a "
       "receiver"},
      {"receives_only",
       "Sender\tReceiver\nAnna\tDan\nBert\tAnna\n",
       {"--update", "OLD"},
       4,
       "\"OLD\": Not a draw of \"NAMES\": \"Dan\" receives but never gives"},
      {"gives_twice",
       "Sender\tReceiver\nAnna\tBert\nBert\tAnna\nAnna\tBert\n",
       {"--update", "OLD"},
       4,
       "\"OLD\": Not a draw of \"NAMES\": \"Anna\" gives 2 times but "
       "receives once"},
      {"nobody_in_common",
       "Sender\tReceiver\nXena\tYves\nYves\tXena\n",
       {"--update", "OLD"},
       4,
       "\"OLD\": Not a draw of \"NAMES\": nobody in it is among the names"},
      {"also_avoided",
       "Sender\tReceiver\nAnna\tBert\nBert\tCora\nCora\tAnna\n",
       {"--avoid", "OLD", "--update", "OLD"},
       2,
       "\"OLD\" is also an --avoid file: no pair of it could stay"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFileBytes(dir / "names.txt", "Anna\nBert\nCora\n");
    if (!c.earlier.empty()) WriteFileBytes(dir / "old.txt", c.earlier);
    const std::vector<PathFor> paths = {{"OLD", dir / "old.txt"},
                                        {"NAMES", dir / "names.txt"}};
    Args args;
    for (const std::string& arg : c.args) args.push_back(WithPaths(arg, paths));
    args.push_back(dir / "names.txt");
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "frostle-draw: " + WithPaths(c.err, paths) + "\n");
    EXPECT_FALSE(PathExists(dir / "frostled-names.txt"));
  }
}

}  // namespace
}  // namespace frostle
