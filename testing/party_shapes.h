// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_PARTY_SHAPES_H_
#define FROSTLE_TESTING_PARTY_SHAPES_H_

#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace frostle {

using Names = std::vector<std::string>;
using NamePairs = std::set<std::pair<std::string, std::string>>;
// Who may give to whom among people counted from 0: (from, to).
using Ties = std::vector<std::pair<int, int>>;

// A party to draw, for tests and benchmarks: names in file order (a name
// may stand on several lines), the pairs of names kept apart (giver,
// receiver), and --no-mutual.
struct PartyShape {
  std::string what;
  std::vector<std::string> names;
  NamePairs avoid;
  bool no_mutual = false;

  // The names file: one name a line.
  std::string NamesText() const;
  // The avoid file: "giver<TAB>receiver" a line.
  std::string AvoidText() const;
};

// True when receivers, against the party's names, keep every exclusion.
bool Keeps(const PartyShape& party, const Names& receivers);

// Calls found with every arrangement of the party's names that keeps its
// exclusions, each once, until found returns false. Every arrangement is
// tried, leaving out only those that pair someone with themselves or an
// avoided receiver before their end.
void EachPairing(const PartyShape& party,
                 const std::function<bool(const Names&)>& found);

// Whether any arrangement of the party keeps its exclusions.
bool AnyKeeps(const PartyShape& party);

// The shape's name, its names and avoided pairs, for a failing test.
std::ostream& operator<<(std::ostream& out, const PartyShape& party);

// people people, "P1" to "Pn", each of whom may give only to those it is
// tied to: ties (from, to), counted from 0, each both ways when both_ways.
PartyShape Tied(std::string what, int people, const Ties& ties, bool both_ways,
                bool no_mutual);

// Two rails of rungs people, each tied to its neighbours on its rail and
// across its rung, both ways.
PartyShape Ladder(int rungs, bool no_mutual);

// people in a circle, each tied both ways to its two neighbours only.
PartyShape Circle(int people, bool no_mutual);

// triangles triangles (three people tied to each other both ways), each
// tied by one pair to the next.
PartyShape TrianglesInAString(int triangles, bool no_mutual);

// Two triangles joined by a path through between people.
PartyShape TrianglesJoinedByAPath(int between, bool no_mutual);

// One person tied both ways to one person of each of triangles triangles.
PartyShape OneBetweenTriangles(int triangles, bool no_mutual);

// people each tied both ways to from least to most others at random (seed).
PartyShape RandomSparse(int people, int least, int most, uint32_t seed,
                        bool no_mutual);
// The ties of RandomSparse, each once, (less, greater).
Ties RandomSparseTies(int people, int least, int most, uint32_t seed);

// people in a circle, each tied both ways to its two neighbours and one
// way to one other at random: only long cycles keep two people from giving
// to each other.
Ties CircleAndChordsTies(int people);

// Small parties whose few pairings are rare among arrangements, so that
// the passes of a draw seldom find one: each way of drawing a part must
// draw them about equally often.
std::vector<PartyShape> SmallTightParties();

// With --no-mutual, people of whom two may only give to each other, or,
// by_receivers, only get from each other; the others may give to anyone
// else.
PartyShape OnlyEachOther(int people, bool by_receivers);

}  // namespace frostle

#endif  // FROSTLE_TESTING_PARTY_SHAPES_H_
