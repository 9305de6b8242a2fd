// SPDX-License-Identifier: MIT
#include "pairing/reasons.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "names/quote.h"

namespace frostle {
namespace {

// Per person: how many others it avoids giving to (gives) or is avoided by
// (gets), an avoid line of itself aside.
void CountAvoided(const Exclusions& exclusions, std::vector<int32_t>& gives,
                  std::vector<int32_t>& gets) {
  gives.assign(exclusions.people().size(), 0);
  gets.assign(exclusions.people().size(), 0);
  for (uint64_t pair : exclusions.pairs()) {
    // A pair packs the giver in the high 32 bits and the receiver in the low 32, so (2 << 32) | 5
    // reads as giver 2, receiver 5; the second cast drops the high half.
    const int32_t giver = int32_t(pair >> 32), receiver = int32_t(pair);
    if (giver != receiver) ++gives[giver], ++gets[receiver];
  }
}

// The one person whom person may give to (giving) or get from, if only one.
std::optional<int32_t> OnlyOther(const Exclusions& exclusions, int32_t person,
                                 bool giving) {
  std::optional<int32_t> found;
  for (int32_t other = 0; other < exclusions.people().size(); ++other) {
    if (!(giving ? exclusions.Allowed(person, other)
                 : exclusions.Allowed(other, person))) {
      continue;
    }
    // A second match settles the answer, so the scan stops early. Callers see the same empty
    // result for nobody and for two or more.
    if (found) return std::nullopt;
    found = other;
  }
  return found;
}

int64_t LinesOf(const People& people) {
  int64_t lines = 0;
  for (int32_t person = 0; person < people.size(); ++person) {
    lines += people.Count(person);
  }
  return lines;
}

}  // namespace

// Takes the list by value because it sorts and trims it in place. An empty list gives an empty
// string.
std::string Listed(const People& people, std::vector<int32_t> persons) {
  constexpr size_t kShown = 3;
  std::sort(persons.begin(), persons.end());
  // unique drops only neighbouring repeats, so the sort has to come first.
  persons.erase(std::unique(persons.begin(), persons.end()), persons.end());
  // Four names are written out in full; five become three names and "2 others". The remainder is
  // thus never 1, and the plural fits.
  const size_t shown = persons.size() > kShown + 1 ? kShown : persons.size();
  std::string text;
  for (size_t k = 0; k < shown; ++k) {
    // Compares with the full size, not shown, so a shortened list has only commas here and gets
    // its "and" from the count added below.
    if (k > 0) text += k + 1 == persons.size() ? " and " : ", ";
    text += Quoted(people.Name(persons[k]));
  }
  if (shown < persons.size()) {
    text += " and " + std::to_string(persons.size() - shown) + " others";
  }
  return text;
}

std::string ShutOut(const Exclusions& exclusions) {
  const People& people = exclusions.people();
  const int32_t others = people.size() - 1;
  // Without this, a party of one would have others at 0, match its own zero count below and be
  // reported as shut out.
  if (others < 1) return "";
  std::vector<int32_t> gives, gets;
  CountAvoided(exclusions, gives, gets);
  for (int32_t person = 0; person < people.size(); ++person) {
    // Equality works only if pairs() holds each pair once, since CountAvoided adds one per entry
    // and leaves out pairs of a person with themselves.
    if (gives[person] == others) {
      return Quoted(people.Name(person)) + " may give to nobody";
    }
  }
  for (int32_t person = 0; person < people.size(); ++person) {
    if (gets[person] == others) {
      return "nobody may give to " + Quoted(people.Name(person));
    }
  }
  return "";
}

std::string Outnumbered(const Exclusions& exclusions,
                        const std::vector<int32_t>& group,
                        const std::vector<int32_t>& reach) {
  const People& people = exclusions.people();
  // Requires a group that is not empty. It may repeat a person, which is how one name on many
  // lines passes the test below.
  const int32_t one = group[0];
  const int64_t lines = LinesOf(people);
  // One person on over half the lines cannot be served: with 3 of 5 lines, 6 > 5 and only 2 lines
  // are left to take 3 gifts. At 3 of 6 the test fails and the wording by reach is used. Widening
  // before doubling avoids 32-bit overflow.
  if (std::all_of(group.begin(), group.end(),
                  [&](int32_t person) { return person == one; }) &&
      2 * int64_t{people.Count(one)} > lines) {
    return Quoted(people.Name(one)) + " is " +
           std::to_string(people.Count(one)) + " of the " +
           std::to_string(lines) + " names";
  }
  if (reach.empty()) return Listed(people, group) + " may give to nobody";
  return Listed(people, group) + " may only give to " + Listed(people, reach);
}

std::string OnlyEachOther(const Exclusions& exclusions) {
  const People& people = exclusions.people();
  std::vector<int32_t> gives, gets;
  CountAvoided(exclusions, gives, gets);
  const auto only = [&](int32_t person, bool giving) {
    return OnlyOther(exclusions, person, giving);
  };
  for (const bool giving : {true, false}) {
    const std::vector<int32_t>& avoided = giving ? gives : gets;
    for (int32_t person = 0; person < people.size(); ++person) {
      // Only someone kept from all but one other can be one of them.
      if (avoided[person] != people.size() - 2) continue;
      // OnlyOther scans the whole party, so the count test above keeps it to the few people who
      // could match.
      const std::optional<int32_t> other = only(person, giving);
      // The relation must hold from both ends. An empty optional never equals person, so an other
      // with several choices fails here.
      if (other && only(*other, giving) == person) {
        return Listed(people, {person, *other}) +
               (giving ? " could only give to each other (--no-mutual)"
                       : " could only get from each other (--no-mutual)");
      }
    }
  }
  return "";
}

std::string LeftToEachOther(const Exclusions& exclusions, int32_t one,
                            int32_t other) {
  const People& people = exclusions.people();
  const auto only = [&](int32_t person, bool giving) {
    return OnlyOther(exclusions, person, giving);
  };
  // Tries both orders, since either of the two may be the one tied to the other in both
  // directions.
  for (const auto& [person, partner] :
       {std::pair(one, other), std::pair(other, one)}) {
    if (only(person, true) == partner && only(person, false) == partner) {
      return Quoted(people.Name(person)) + " could only give to and get from " +
             Quoted(people.Name(partner)) + " (--no-mutual)";
    }
  }
  const std::string both = Listed(people, {one, other});
  if (only(one, true) == other && only(other, true) == one) {
    return both + " could only give to each other (--no-mutual)";
  }
  if (only(one, false) == other && only(other, false) == one) {
    return both + " could only get from each other (--no-mutual)";
  }
  // Reached when the rules alone do not bind the two. Nothing here checks the claim; it rests on
  // the caller passing two people who form a part of their own.
  return both +
         " would give to each other in every pairing, the others taking "
         "everyone else the two may give to or get from (--no-mutual)";
}

std::string Crowded(const Exclusions& exclusions) {
  const People& people = exclusions.people();
  const int64_t lines = LinesOf(people);
  // By person: those kept from it both ways, and their lines.
  std::vector<int32_t> apart(people.size(), 0);
  std::vector<int64_t> apart_lines(people.size(), 0);
  for (uint64_t pair : exclusions.pairs()) {
    const int32_t giver = int32_t(pair >> 32), receiver = int32_t(pair);
    // Looks up the opposite pair, as only people barred in both directions are out of reach. Such
    // a couple appears in pairs() once each way, so each side is counted on its own turn as giver.
    if (giver != receiver && exclusions.Avoided(receiver, giver)) {
      ++apart[giver];
      apart_lines[giver] += people.Count(receiver);
    }
  }
  for (int32_t person = 0; person < people.size(); ++person) {
    const int64_t count = people.Count(person);
    // Lines of others open in at least one direction: of 10 lines, with 3 its own and 2 kept
    // apart, 5 remain, short of the 6 needed.
    const int64_t near = lines - count - apart_lines[person];
    // Counts people, not lines, and comes first: a single neighbour on 5 lines would pass the line
    // test for someone on 1 line, yet cannot be both their giver and their receiver.
    if (people.size() - 1 - apart[person] < 2) {
      std::vector<int32_t> others;
      for (int32_t other = 0; other < people.size(); ++other) {
        if (exclusions.Allowed(person, other) ||
            exclusions.Allowed(other, person)) {
          others.push_back(other);
        }
      }
      return Quoted(people.Name(person)) + " could only give to and get from " +
             Listed(people, others) + " (--no-mutual)";
    }
    // Those a person gives to and those they get from must be different people, so each of its
    // lines uses up two lines of others.
    if (near < 2 * count) {
      return Quoted(people.Name(person)) + " is on " + std::to_string(count) +
             " lines: with --no-mutual they need " + std::to_string(2 * count) +
             " lines of others to give to and get from, and only " +
             std::to_string(near) + " may";
    }
  }
  // Empty means only that no single person fails these counts, not that a pairing exists.
  return "";
}

}  // namespace frostle
