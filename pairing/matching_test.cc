// SPDX-License-Identifier: MIT
#include "pairing/matching.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "pairing/parts.h"
#include "testing/party_test_util.h"

namespace frostle {
namespace {

// A random party of up to people people on up to extra more lines, each
// pair kept apart with a chance of tightness percent.
PartyShape RandomParty(std::mt19937& random, int people, int extra,
                       int tightness) {
  PartyShape party;
  const int count = 2 + int(random() % uint32_t(people - 1));
  const int lines = count + int(random() % uint32_t(extra + 1));
  for (int k = 0; k < lines; ++k) {
    party.names.push_back(
        "P" + std::to_string(k < count ? k : int(random() % uint32_t(count))));
  }
  for (int g = 0; g < count; ++g) {
    for (int r = 0; r < count; ++r) {
      if (g != r && int(random() % 100) < tightness) {
        party.avoid.insert({"P" + std::to_string(g), "P" + std::to_string(r)});
      }
    }
  }
  return party;
}

// Whether a perfect matching of the lines exists, by Kuhn's augmenting
// paths, one line at a time: slow and plain.
bool AnyMatching(const Exclusions& exclusions) {
  const People& people = exclusions.people();
  int32_t count = 0;
  for (int32_t person = 0; person < people.size(); ++person) {
    count += people.Count(person);
  }
  std::vector<int32_t> giver_of(count, -1);
  std::vector<char> seen;
  std::function<bool(int32_t)> augment = [&](int32_t giver) {
    for (int32_t receiver = 0; receiver < count; ++receiver) {
      if (seen[receiver] ||
          !exclusions.Allowed(people.At(giver), people.At(receiver))) {
        continue;
      }
      seen[receiver] = 1;
      if (giver_of[receiver] < 0 || augment(giver_of[receiver])) {
        giver_of[receiver] = giver;
        return true;
      }
    }
    return false;
  };
  for (int32_t giver = 0; giver < count; ++giver) {
    seen.assign(count, 0);
    if (!augment(giver)) return false;
  }
  return true;
}

// Every giver line has one receiver line, which it may give to, and back.
void ExpectPerfect(const Exclusions& exclusions, const LinePairing& pairing) {
  const People& people = exclusions.people();
  for (size_t giver = 0; giver < pairing.receiver_of.size(); ++giver) {
    const int32_t receiver = pairing.receiver_of[giver];
    ASSERT_GE(receiver, 0) << giver;
    EXPECT_EQ(pairing.giver_of[receiver], int32_t(giver));
    EXPECT_TRUE(
        exclusions.Allowed(people.At(int32_t(giver)), people.At(receiver)))
        << giver << " gives to " << receiver;
  }
}

// Random parties from tiny to a few hundred lines, loose to tight, against
// Kuhn's algorithm; where there is no perfect matching, the group shown
// may give only to the people shown, who stand on fewer lines.
TEST(MatchingTest, MatchesEveryLineExactlyWhenThatCanBeDone) {
  std::mt19937 random(7);
  int matched = 0, short_of = 0;
  for (int round = 0; round < 600; ++round) {
    const int people = round % 3 == 0 ? 120 : 8;
    const PartyShape party =
        RandomParty(random, people, people / 2, int(random() % 100));
    SCOPED_TRACE(::testing::PrintToString(party));
    Tables tables(party);
    const Exclusions& exclusions = tables.exclusions();
    Matching matching(exclusions);
    const bool all = matching.MatchAll();
    ASSERT_EQ(all, AnyMatching(exclusions));
    if (all) {
      ++matched;
      ExpectPerfect(exclusions, matching.pairing());
      continue;
    }
    ++short_of;
    std::vector<int32_t> group, reach;
    matching.Shortfall(&group, &reach);
    const People& p = exclusions.people();
    int64_t group_lines = 0, reach_lines = 0;
    for (int32_t person : group) group_lines += p.Count(person);
    for (int32_t person : reach) reach_lines += p.Count(person);
    EXPECT_GT(group_lines, reach_lines);
    for (int32_t giver : group) {
      for (int32_t receiver = 0; receiver < p.size(); ++receiver) {
        if (exclusions.Allowed(giver, receiver)) {
          EXPECT_NE(std::find(reach.begin(), reach.end(), receiver),
                    reach.end());
        }
      }
    }
  }
  EXPECT_GT(matched, 100);
  EXPECT_GT(short_of, 100);
}

// One name on most lines but less than half, among single names: each
// of its lines needs a receiver of someone else, found without trying the
// name's own lines one by one.
TEST(MatchingTest, MatchesANameOnAlmostHalfTheLines) {
  PartyShape party;
  for (int k = 0; k < 20'000; ++k) {
    party.names.push_back(k % 20 < 9 ? "Anna" : "Guest " + std::to_string(k));
  }
  Tables tables(party);
  Matching matching(tables.exclusions());
  ASSERT_TRUE(matching.MatchAll());
  ExpectPerfect(tables.exclusions(), matching.pairing());
}

// The pairs that some pairing (--no-mutual aside) makes are just those
// that Parts finds usable, and they never join two parts.
TEST(PartsTest, FindsThePairsSomePairingMakes) {
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round) {
    const PartyShape party = RandomParty(random, 7, 2, 20 + round % 60);
    SCOPED_TRACE(::testing::PrintToString(party));
    Tables tables(party);
    const Exclusions& exclusions = tables.exclusions();
    Matching matching(exclusions);
    if (!matching.MatchAll()) continue;
    const Parts parts(exclusions, matching.pairing());
    NamePairs made;
    EachPairing(party, [&](const Names& receivers) {
      for (size_t k = 0; k < receivers.size(); ++k) {
        made.insert({party.names[k], receivers[k]});
      }
      return true;
    });
    const People& people = exclusions.people();
    for (int32_t giver = 0; giver < people.size(); ++giver) {
      for (int32_t receiver = 0; receiver < people.size(); ++receiver) {
        const bool usable = parts.Usable(giver, receiver);
        EXPECT_EQ(usable, made.contains({std::string(people.Name(giver)),
                                         std::string(people.Name(receiver))}))
            << people.Name(giver) << '>' << people.Name(receiver);
        if (usable) {
          EXPECT_EQ(parts.PartOf(giver), parts.PartOf(receiver));
        }
      }
    }
  }
}

}  // namespace
}  // namespace frostle
