// SPDX-License-Identifier: MIT
#include "testing/party_shapes.h"

#include <algorithm>
#include <random>

namespace frostle {
namespace {

// Builds small gift-exchange parties whose rules leave few or no valid draws, and finds the valid
// draws by brute force. A shape starts as ties between people numbered from 0, meaning who may
// give to whom; Tied() turns these into names and the list of pairs to avoid, which is everything
// not tied. EachPairing() then walks the possible draws by backtracking and has Keeps() judge each
// complete one. The random shapes depend on their arguments alone, so a party can be built again
// exactly.
std::string NameOf(int person) { return "P" + std::to_string(person + 1); }

}  // namespace

std::string PartyShape::NamesText() const {
  std::string text;
  for (const std::string& name : names) text += name + '\n';
  return text;
}

std::string PartyShape::AvoidText() const {
  std::string text;
  for (const auto& [giver, receiver] : avoid) {
    text += giver + '\t' + receiver + '\n';
  }
  return text;
}

// Judges by name, not by position: receivers[i] is who names[i] gives to, and two lines with one
// name count as the same person, who may not give to themselves. It does not check that receivers
// is a rearrangement of the names, and there must not be more receivers than names.
bool Keeps(const PartyShape& party, const Names& receivers) {
  NamePairs drawn;
  for (size_t i = 0; i < receivers.size(); ++i) {
    const std::pair<std::string, std::string> pair{party.names[i],
                                                   receivers[i]};
    if (pair.first == pair.second || party.avoid.contains(pair)) return false;
    drawn.insert(pair);
  }
  return !party.no_mutual ||
         std::none_of(drawn.begin(), drawn.end(), [&](const auto& pair) {
           // With P1 giving to P2 and P2 to P1, each pair finds its reverse in drawn, and the draw
           // is refused.
           return drawn.contains({pair.second, pair.first});
         });
}

// Fills the givers' places in order, trying each name still left, and backs up when none fits.
// found gets the list being worked on, so it must copy what it wants to keep, and it returns false
// to stop the walk. A party without names has one pairing, the empty one. The work can grow with
// the factorial of the number of people unless the avoided pairs cut it down.
void EachPairing(const PartyShape& party,
                 const std::function<bool(const Names&)>& found) {
  Names receivers, left = party.names;
  // Sorting puts equal names side by side, which the test for repeats below relies on.
  std::sort(left.begin(), left.end());
  std::function<bool(size_t)> from = [&](size_t at) {
    if (at == party.names.size()) {
      // Avoided pairs were ruled out on the way here, but mutual giving is checked only now. A
      // draw that fails counts as "go on".
      return !Keeps(party, receivers) || found(receivers);
    }
    for (size_t k = 0; k < left.size(); ++k) {
      // Handing this giver the second of two equal names would only repeat the same lists of
      // receivers.
      if (k > 0 && left[k] == left[k - 1]) continue;
      const std::string& giver = party.names[at];
      if (left[k] == giver || party.avoid.contains({giver, left[k]})) continue;
      // A copy, because the erase below moves or destroys the string in left.
      const std::string taken = left[k];
      receivers.push_back(taken);
      left.erase(left.begin() + k);
      const bool go_on = from(at + 1);
      // Put back at the same index, so left is sorted and complete again for the next k.
      left.insert(left.begin() + k, taken);
      receivers.pop_back();
      if (!go_on) return false;
    }
    return true;
  };
  from(0);
}

bool AnyKeeps(const PartyShape& party) {
  bool any = false;
  // The assignment yields true, and its negation stops the walk at the first pairing found.
  EachPairing(party, [&](const Names&) { return !(any = true); });
  return any;
}

std::ostream& operator<<(std::ostream& out, const PartyShape& party) {
  out << party.what << ':';
  for (const std::string& name : party.names) out << ' ' << name;
  out << " | avoid";
  for (const auto& [giver, receiver] : party.avoid) {
    out << ' ' << giver << '>' << receiver;
  }
  return out << (party.no_mutual ? " | --no-mutual" : "");
}

// The ties are what is allowed and avoid is the rest. In a circle of four tied both ways, P1 may
// give to P2 and P4, so P1>P3 is avoided, and four pairs are avoided in all. Numbers in ties must
// lie from 0 to people - 1. A tie given twice changes nothing, as it only sets the same cell
// again.
PartyShape Tied(std::string what, int people, const Ties& ties, bool both_ways,
                bool no_mutual) {
  std::vector<std::vector<bool>> tied(people, std::vector<bool>(people));
  for (const auto& [from, to] : ties) {
    tied[from][to] = true;
    if (both_ways) tied[to][from] = true;
  }
  PartyShape party{std::move(what), {}, {}, no_mutual};
  for (int giver = 0; giver < people; ++giver) {
    party.names.push_back(NameOf(giver));
    for (int receiver = 0; receiver < people; ++receiver) {
      if (receiver != giver && !tied[giver][receiver]) {
        party.avoid.insert({NameOf(giver), NameOf(receiver)});
      }
    }
  }
  return party;
}

// Rung r holds people 2r and 2r + 1, each tied to the same side of the next rung. Three rungs make
// six people and seven ties: three across and four along.
PartyShape Ladder(int rungs, bool no_mutual) {
  std::vector<std::pair<int, int>> ties;
  for (int rung = 0; rung < rungs; ++rung) {
    ties.push_back({2 * rung, 2 * rung + 1});
    if (rung + 1 < rungs) {
      ties.push_back({2 * rung, 2 * rung + 2});
      ties.push_back({2 * rung + 1, 2 * rung + 3});
    }
  }
  return Tied("ladder_of_" + std::to_string(rungs), 2 * rungs, ties, true,
              no_mutual);
}

PartyShape Circle(int people, bool no_mutual) {
  std::vector<std::pair<int, int>> ties;
  for (int person = 0; person < people; ++person) {
    // The remainder ties the last person back to the first. From three people on, no_mutual leaves
    // just two draws, once around each way.
    ties.push_back({person, (person + 1) % people});
  }
  return Tied("circle_of_" + std::to_string(people), people, ties, true,
              no_mutual);
}

PartyShape TrianglesInAString(int triangles, bool no_mutual) {
  std::vector<std::pair<int, int>> ties;
  for (int t = 0; t < triangles; ++t) {
    ties.insert(
        ties.end(),
        {{3 * t, 3 * t + 1}, {3 * t + 1, 3 * t + 2}, {3 * t, 3 * t + 2}});
    // Ties the last corner of one triangle to the first of the next, such as 2 to 3. No loop
    // passes over such a tie, so with no_mutual it cannot be used.
    if (t + 1 < triangles) ties.push_back({3 * t + 2, 3 * t + 3});
  }
  return Tied(std::to_string(triangles) + "_triangles_in_a_string",
              3 * triangles, ties, true, no_mutual);
}

PartyShape TrianglesJoinedByAPath(int between, bool no_mutual) {
  std::vector<std::pair<int, int>> ties = {{0, 1}, {1, 2}, {0, 2}};
  // Leads from corner 2 to the second triangle's first corner. With between 2 the ties are 2-3,
  // 3-4 and 4-5, last is 5 and there are eight people. With no_mutual, anyone in between lies on
  // no loop, so no draw is possible.
  for (int k = 0; k <= between; ++k) ties.push_back({2 + k, 3 + k});
  const int last = 3 + between;
  ties.insert(ties.end(),
              {{last, last + 1}, {last + 1, last + 2}, {last, last + 2}});
  return Tied("triangles_joined_by_" + std::to_string(between), last + 3, ties,
              true, no_mutual);
}

PartyShape OneBetweenTriangles(int triangles, bool no_mutual) {
  std::vector<std::pair<int, int>> ties;
  for (int t = 0; t < triangles; ++t) {
    // Person 0 is the one between, so triangles start at 1, 4, 7 and so on. Person 0 lies on no
    // loop and can take part only by mutual giving.
    const int first = 1 + 3 * t;
    ties.insert(ties.end(), {{first, first + 1},
                             {first + 1, first + 2},
                             {first, first + 2},
                             {0, first}});
  }
  return Tied("one_between_" + std::to_string(triangles) + "_triangles",
              1 + 3 * triangles, ties, true, no_mutual);
}

// Ties each person at random until they have the number wanted for them, from least to most; most
// must not be below least. Neither bound is firm: later people may add ties to someone who has
// enough, and the tries run out when too few partners are left. Each tie is listed once, smaller
// number first, so it needs both_ways in Tied().
Ties RandomSparseTies(int people, int least, int most, uint32_t seed) {
  std::mt19937 random(seed);
  std::set<std::pair<int, int>> ties;
  std::vector<int> degree(people);
  for (int person = 0; person < people; ++person) {
    const int wanted = least + int(random() % uint32_t(most - least + 1));
    for (int tries = 0; degree[person] < wanted && tries < 20 * people;
         ++tries) {
      const int other = int(random() % uint32_t(people));
      // Testing for oneself first keeps such a tie out of the set. With the smaller number in
      // front, 3-1 and 1-3 are one tie, and a repeat is not counted in degree.
      if (other == person ||
          !ties.insert({std::min(person, other), std::max(person, other)})
               .second) {
        continue;
      }
      ++degree[person];
      ++degree[other];
    }
  }
  return {ties.begin(), ties.end()};
}

PartyShape RandomSparse(int people, int least, int most, uint32_t seed,
                        bool no_mutual) {
  return Tied(
      "random_" + std::to_string(people) + "_ties_" + std::to_string(least) +
          "_to_" + std::to_string(most) + "_seed_" + std::to_string(seed),
      people, RandomSparseTies(people, least, most, seed), true, no_mutual);
}

// Gives each person three people to give to: both neighbours and one other. The circle is listed
// in both directions but the chord in one only, so both_ways in Tied() would add to it. Needs at
// least four people, since with fewer there is nobody but oneself and the neighbours, and the
// search for a chord would not end.
Ties CircleAndChordsTies(int people) {
  std::mt19937 random(people);
  Ties ties;
  for (int person = 0; person < people; ++person) {
    ties.push_back({person, (person + 1) % people});
    ties.push_back({(person + 1) % people, person});
    int other = person;
    // Adding people keeps the remainder from going negative. In a circle of ten, person 0 passes
    // over 0, 1 and 9.
    while (other == person || (other - person + people) % people == 1 ||
           (person - other + people) % people == 1) {
      other = int(random() % uint32_t(people));
    }
    ties.push_back({person, other});
  }
  return ties;
}

std::vector<PartyShape> SmallTightParties() {
  std::vector<std::pair<int, int>> twelve;
  for (int k = 0; k < 12; ++k) twelve.push_back({k, (k + 1) % 12});
  // Two people of the twelve tied across still have only three receivers to choose from, and the
  // others two, so EachPairing() drops most branches early.
  twelve.insert(twelve.end(), {{0, 6}, {3, 9}});
  return {
      // A circle of six, tied to the neighbours and across.
      Tied("circle_with_chords", 6,
           {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 3}, {1, 4}},
           true, true),
      // Each may give to the next two: all one on, or all two on, which
      // differ in a cycle of four.
      Tied("one_on_or_two_on", 4,
           {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}, {2, 0}, {3, 0}, {3, 1}},
           false, false),
      // A name on two lines, with last year's pairs kept apart.
      {"a_name_on_two_lines",
       {"Alma", "Bert", "Alma", "Cora", "Dirk"},
       {{"Alma", "Bert"}, {"Bert", "Cora"}, {"Cora", "Dirk"}},
       false},
      // Four people, none kept apart: 9 pairings.
      {"four_free", {"A", "B", "C", "D"}, {}, false},
      // Five people, no two giving to each other: 24 pairings.
      {"five_around", {"A", "B", "C", "D", "E"}, {}, true},
      // Three triangles in a string, each around one way or the other.
      TrianglesInAString(3, true),
      // Two triangles apart.
      Tied("two_triangles", 6, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}},
           true, true),
      // Twelve in a circle with two ties across: a few pairings in hundreds
      // of millions of arrangements.
      Tied("circle_of_12", 12, twelve, true, true),
  };
}

// Makes a party with no valid draw: the first two must give to each other, which no_mutual
// forbids. Either they may give to nobody else, or, with by_receivers, nobody else may give to
// them. With five people each form avoids six pairs, and the other three are free among
// themselves. Needs at least two people.
PartyShape OnlyEachOther(int people, bool by_receivers) {
  std::vector<std::pair<int, int>> ties = {{0, 1}, {1, 0}};
  for (int giver = 0; giver < people; ++giver) {
    for (int receiver = 2; receiver < people; ++receiver) {
      if (receiver == giver) continue;
      // Without by_receivers the first two get no ties here, which leaves them only each other.
      if (by_receivers || giver >= 2) ties.push_back({giver, receiver});
    }
  }
  if (by_receivers) {
    // Everyone may give to anyone but the two, who may give to anyone.
    for (int giver = 0; giver < 2; ++giver) {
      for (int receiver = 2; receiver < people; ++receiver) {
        ties.push_back({giver, receiver});
      }
    }
  } else {
    // Everyone may give to the two too, who may give to each other only.
    for (int giver = 2; giver < people; ++giver) {
      ties.insert(ties.end(), {{giver, 0}, {giver, 1}});
    }
  }
  // The ties must stay one-way: both_ways would let the first two give to, or get from, the others
  // and so make draws possible.
  return Tied(std::string("only_each_other_") +
                  (by_receivers ? "getting_" : "giving_") +
                  std::to_string(people),
              people, ties, false, true);
}

}  // namespace frostle
