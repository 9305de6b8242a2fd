// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_UPDATE_TEST_UTIL_H_
#define FROSTLE_TESTING_UPDATE_TEST_UTIL_H_

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testing/cli_test_util.h"
#include "testing/test_util.h"

// What tests of frostle-draw --update share: parties before and after,
// their rules, and the fewest changes found by trying every arrangement.
namespace frostle {

using Args = std::vector<std::string>;
using Names = std::vector<std::string>;
using Pair = std::pair<std::string, std::string>;
using Pairs = std::vector<Pair>;  // in the order of their lines
using NamePairs = std::set<Pair>;

inline std::string NamesText(const Names& names) {
  std::string text;
  for (const std::string& name : names) text += name + '\n';
  return text;
}

inline std::string ResultsText(const Pairs& pairs) {
  std::string text = "Sender\tReceiver\n";
  for (const auto& [giver, receiver] : pairs) {
    text += giver + '\t' + receiver + '\n';
  }
  return text;
}

inline Names Receivers(const Pairs& pairs) {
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

inline std::ostream& operator<<(std::ostream& out, const Case& c) {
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
inline std::vector<std::optional<std::string>> HadOf(const Case& c) {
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
inline bool Keeps(const Case& c, const Names& receivers) {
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
inline int Changes(const Case& c, const Names& receivers) {
  const auto had = HadOf(c);
  int changes = 0;
  for (size_t i = 0; i < had.size(); ++i) {
    if (had[i] && *had[i] != receivers[i]) ++changes;
  }
  return changes;
}

// The names whom newcomers' lines give to more often than they have lines
// from before, in the order of their first lines in c.names.
inline Names GettingFromNewcomers(const Case& c, const Names& receivers) {
  std::map<std::string, int> before, today, fresh_to;
  for (const auto& pair : c.earlier) ++before[pair.first];
  for (const std::string& name : c.names) ++today[name];
  const auto had = HadOf(c);
  for (size_t i = 0; i < had.size(); ++i) {
    if (!had[i]) ++fresh_to[receivers[i]];
  }
  Names named;
  for (const std::string& name : c.names) {
    if (fresh_to[name] > std::min(before[name], today[name]) &&
        std::find(named.begin(), named.end(), name) == named.end()) {
      named.push_back(name);
    }
  }
  return named;
}

// True when newcomers' lines are given to by lines from before: no name
// has more newcomers' lines giving to it than lines from before.
inline bool NewcomersFromBefore(const Case& c, const Names& receivers) {
  return GettingFromNewcomers(c, receivers).empty();
}

// The fewest changes of any pairing that keeps c's rules, its newcomers
// given to by givers from before where any pairing does that (and then
// from_before, if given, is made true); nullopt when none keeps the rules.
// Tries every arrangement, of numbers that stand for the names.
inline std::optional<int> FewestChanges(const Case& c,
                                        bool* from_before = nullptr) {
  Names distinct = c.names;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  const size_t k = distinct.size(), n = c.names.size();
  const auto id = [&](const std::string& name) {
    const auto at = std::lower_bound(distinct.begin(), distinct.end(), name);
    return at != distinct.end() && *at == name ? int(at - distinct.begin())
                                               : -1;
  };
  const auto had_names = HadOf(c);
  std::vector<int> giver(n), had(n, -1), receivers(n);
  std::vector<bool> fresh(n);
  for (size_t i = 0; i < n; ++i) {
    receivers[i] = giver[i] = id(c.names[i]);
    fresh[i] = !had_names[i];
    if (had_names[i]) had[i] = id(*had_names[i]);
  }
  std::vector<char> avoid(k * k);
  for (const auto& [from, to] : c.avoid) {
    if (id(from) >= 0 && id(to) >= 0) avoid[id(from) * k + id(to)] = 1;
  }
  // How often newcomers may give to each: as often as lines from before.
  std::vector<int> before(k), today(k), most(k);
  for (const auto& pair : c.earlier) {
    if (id(pair.first) >= 0) ++before[id(pair.first)];
  }
  for (size_t i = 0; i < n; ++i) ++today[giver[i]];
  for (size_t j = 0; j < k; ++j) most[j] = std::min(before[j], today[j]);
  std::sort(receivers.begin(), receivers.end());
  std::optional<int> fewest, fewest_from_before;
  std::vector<int> drawn(k * k), fresh_to(k);
  do {
    std::fill(drawn.begin(), drawn.end(), 0);
    std::fill(fresh_to.begin(), fresh_to.end(), 0);
    bool keeps = true;
    int changes = 0;
    for (size_t i = 0; i < n && keeps; ++i) {
      const int to = receivers[i];
      keeps = to != giver[i] && !avoid[giver[i] * k + to];
      ++drawn[giver[i] * k + to];
      if (fresh[i]) ++fresh_to[to];
      if (!fresh[i] && had[i] != to) ++changes;
    }
    for (size_t a = 0; a < k && keeps && c.no_mutual; ++a) {
      for (size_t b = 0; b < k && keeps; ++b) {
        keeps = !(drawn[a * k + b] > 0 && drawn[b * k + a] > 0);
      }
    }
    if (!keeps) continue;
    if (!fewest || changes < *fewest) fewest = changes;
    bool newcomers_from_before = true;
    for (size_t j = 0; j < k; ++j) {
      if (fresh_to[j] > most[j]) newcomers_from_before = false;
    }
    if (newcomers_from_before &&
        (!fewest_from_before || changes < *fewest_from_before)) {
      fewest_from_before = changes;
    }
  } while (std::next_permutation(receivers.begin(), receivers.end()));
  if (from_before) *from_before = fewest_from_before.has_value();
  return fewest_from_before ? fewest_from_before : fewest;
}

// What an update said, and the pairs it wrote.
struct Updated {
  CliRun run;
  Pairs pairs;
};

// Runs frostle-draw --update on c in dir with seed and more arguments.
inline Updated RunUpdate(const Case& c, uint32_t seed, const TempDir& dir,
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
    updated.pairs = ResultPairs(ReadFileBytes(dir / "new.txt"));
  }
  return updated;
}

// The givers of the lines of c whose receiver in receivers, by line, is
// not the one they had, newcomers' lines among them, in order.
inline Names NewlyGiving(const Case& c, const Names& receivers) {
  const auto had = HadOf(c);
  Names givers;
  for (size_t i = 0; i < had.size(); ++i) {
    if (had[i] != receivers[i]) givers.push_back(c.names[i]);
  }
  return givers;
}

// What frostle-draw says of an update that changed changes lines, with
// newcomers among them, naming givers, the first ten of them, and how many
// more.
inline std::string Said(const std::string& path, int changes, int newcomers,
                        const Names& givers) {
  std::string text =
      "Wrote the pairs to \"" + path + "\"\n" + std::to_string(changes) +
      (changes == 1 ? " giver has" : " givers have") + " a new receiver";
  if (newcomers > 0) {
    text += ", " + std::to_string(newcomers) + " of them " +
            (newcomers == 1 ? "a newcomer" : "newcomers");
  }
  for (size_t k = 0; k < std::min<size_t>(givers.size(), 10); ++k) {
    text += (k == 0 ? ": \"" : ", \"") + givers[k] + '"';
  }
  if (givers.size() > 10) {
    text += " and " + std::to_string(givers.size() - 10) + " more";
  }
  return text + ".\n";
}

// A party drawn by frostle-draw with seed: its pairs.
inline Pairs Drawn(const Names& names, uint32_t seed, const Args& more = {}) {
  TempDir dir;
  WriteFileBytes(dir / "names.txt", NamesText(names));
  Args args = {"-s", std::to_string(seed)};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(dir / "names.txt");
  EXPECT_EQ(RunCli(args).status, 0);
  return ResultPairs(ReadFileBytes(dir / "frostled-names.txt"));
}

inline Names Numbered(int count) {
  Names names;
  for (int k = 1; k <= count; ++k) names.push_back("P" + std::to_string(k));
  return names;
}

}  // namespace frostle

#endif  // FROSTLE_TESTING_UPDATE_TEST_UTIL_H_
