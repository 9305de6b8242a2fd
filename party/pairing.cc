// SPDX-License-Identifier: MIT
#include "party/pairing.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "draw/draw_pairs.h"
#include "draw/random_source.h"
#include "party/matching.h"
#include "party/quote.h"

namespace frostle {
namespace {

// Names of people in file order, quoted: "\"A\"", "\"A\" and \"B\"",
// "\"A\", \"B\", \"C\" and 4 others".
std::string Listed(const People& people, std::vector<int32_t> persons) {
  constexpr size_t kShown = 3;
  // A person on several lines may come in several times, so repeats are dropped before anything is
  // counted. unique only removes neighbours, hence the sort, which also gives the file order.
  std::sort(persons.begin(), persons.end());
  persons.erase(std::unique(persons.begin(), persons.end()), persons.end());
  // Four people are listed in full and five are cut to three, so "others" stands for at least two.
  const size_t shown = persons.size() > kShown + 1 ? kShown : persons.size();
  std::string text;
  for (size_t k = 0; k < shown; ++k) {
    if (k > 0) text += k + 1 == persons.size() ? " and " : ", ";
    text += Quoted(people.Name(persons[k]));
  }
  if (shown < persons.size()) {
    text += " and " + std::to_string(persons.size() - shown) + " others";
  }
  return text;
}

// persons in the order that a pass of RandomSource leaves them: the same
// kind of pass as the draw's.
std::vector<int32_t> Shuffled(int32_t count) {
  std::vector<int32_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  // Each position is swapped with one drawn from the whole range, not just from those still to
  // come, and exactly count numbers are used. Changing either changes what a seed leads to.
  for (int32_t i = 0; i < count; ++i) {
    std::swap(order[i], order[RandomBelow(count)]);
  }
  return order;
}

// Why someone cannot take part at all: a person whom the avoid files keep
// from everyone else, as a giver or as a receiver.
std::string ShutOut(const Exclusions& exclusions) {
  const People& people = exclusions.people();
  const int32_t others = people.size() - 1;
  // With nobody else in the list the counts below would equal others at 0, and a lone person would
  // be blamed on the avoid files.
  if (others < 1) return "";
  std::vector<int32_t> gives(people.size()), receives(people.size());
  for (uint64_t pair : exclusions.pairs()) {
    // A pair holds the giver in its upper 32 bits and the receiver in its lower 32. Pairs of a
    // person with themselves are left out, because others does not count that person either.
    const int32_t giver = int32_t(pair >> 32), receiver = int32_t(pair);
    if (giver != receiver) ++gives[giver], ++receives[receiver];
  }
  for (int32_t person = 0; person < people.size(); ++person) {
    if (gives[person] == others) {
      return Quoted(people.Name(person)) + " may give to nobody";
    }
  }
  for (int32_t person = 0; person < people.size(); ++person) {
    if (receives[person] == others) {
      return "nobody may give to " + Quoted(people.Name(person));
    }
  }
  return "";
}

// With --no-mutual: two people each of whom may give to the other only.
std::string OnlyEachOther(const Exclusions& exclusions) {
  const People& people = exclusions.people();
  // The one person that giver may give to; empty when there is none, and also as soon as a second
  // one turns up.
  const auto only = [&](int32_t giver) -> std::optional<int32_t> {
    std::optional<int32_t> found;
    for (int32_t receiver = 0; receiver < people.size(); ++receiver) {
      if (!exclusions.Allowed(giver, receiver)) continue;
      if (found) return std::nullopt;
      found = receiver;
    }
    return found;
  };
  // Only a person who avoids all but one other can be one of them.
  std::vector<int32_t> avoids(people.size());
  for (uint64_t pair : exclusions.pairs()) {
    if (int32_t(pair >> 32) != int32_t(pair)) ++avoids[pair >> 32];
  }
  for (int32_t person = 0; person < people.size(); ++person) {
    // Counting first spares most lists the scan of all people that only() makes. Among four
    // people, someone who avoids two has one receiver left.
    if (avoids[person] != people.size() - 2) continue;
    const std::optional<int32_t> other = only(person);
    // An empty result of the second only() compares unequal to person, so both must be held to
    // each other for this to apply.
    if (other && only(*other) == person) {
      return Listed(people, {person, *other}) +
             " could only give to each other (--no-mutual)";
    }
  }
  return "";
}

}  // namespace

int32_t LastPassFor(int32_t names) {
  constexpr int64_t kNumbers = int64_t{1} << 22;
  constexpr int64_t kMostPasses = 10'000;
  // names must not be 0. Two names would allow 2,097,152 more passes and are capped at 10,000; a
  // list longer than 2^22 names gets none. The minimum is taken in 64 bits, before the cast.
  return MaxDrawAttempts +
         static_cast<int32_t>(std::min(kMostPasses, kNumbers / names));
}

std::string Pairing::WhyImpossible() {
  const People& people = exclusions_.people();
  // The first cause that holds is the one reported, so the causes that name one person or one
  // household come before the matching, which would fail on a person shut out too but word it as a
  // group.
  if (std::string why = ShutOut(exclusions_); !why.empty()) return why;
  if (std::string why = exclusions_.households().TooLarge(); !why.empty()) {
    return why;
  }
  size_t lines = 0;
  for (int32_t person = 0; person < people.size(); ++person) {
    lines += people.Count(person);
  }
  // Charged before the vectors below are made, so a short budget throws before they take memory,
  // and given back on every return.
  const Charged tables(budget_, Matching::BytesFor(lines, people.size()));
  std::vector<int32_t> order(lines);
  // The order is that of the file, not shuffled: this keeps the random numbers untouched and the
  // answer the same each time.
  std::iota(order.begin(), order.end(), 0);
  Matching matching(exclusions_, std::move(order));
  std::vector<int32_t> group, reach;
  if (!matching.MatchAll(&group, &reach)) {
    const int32_t one = group[0];
    // Numbers alone are to blame when one person holds more than half of the lines: with 3 of 5,
    // three givings meet only two lines of others. At half or less, the exclusions play a part and
    // the general wording below is used. The cast keeps the doubling out of 32 bits.
    if (std::all_of(group.begin(), group.end(),
                    [&](int32_t person) { return person == one; }) &&
        2 * size_t(people.Count(one)) > lines) {
      return Quoted(people.Name(one)) + " is " +
             std::to_string(people.Count(one)) + " of the " +
             std::to_string(lines) + " names";
    }
    return Listed(people, group) + " may only give to " + Listed(people, reach);
  }
  if (!exclusions_.no_mutual()) return "";
  if (std::string why = OnlyEachOther(exclusions_); !why.empty()) return why;
  // Repair starts from the full matching that MatchAll left. Its false only means that it got
  // stuck, so the exhaustive search has the last word.
  if (matching.Repair(budget_)) return "";
  std::vector<int32_t> ranks(people.size());
  std::iota(ranks.begin(), ranks.end(), 0);
  if (MutualFreeSearch(exclusions_, std::move(ranks)).Run()) return "";
  return "every pairing has two people giving to each other (--no-mutual)";
}

void Pairing::Find(const SenderList& senders, ReceiverList& receivers) {
  const People& people = exclusions_.people();
  const size_t lines = static_cast<size_t>(senders.size());
  const Charged tables(budget_, Matching::BytesFor(lines, people.size()) +
                                    sizeof(NameRef) * lines);
  Matching matching(exclusions_, Shuffled(senders.size()));
  // A pairing is known to exist by the precondition, so MatchAll's result and the people it would
  // report are not looked at.
  std::vector<int32_t> unused;
  matching.MatchAll(&unused, &unused);
  // Declared outside the if because receiver_of below may refer into it.
  std::optional<MutualFreeSearch> search;
  // Numbers for the order of people are drawn only when the repair sticks, after those for the
  // lines, so how many numbers are used depends on the party.
  if (exclusions_.no_mutual() && !matching.Repair(budget_)) {
    search.emplace(exclusions_, Shuffled(people.size()));
    search->Run();
  }
  const std::vector<int32_t>& receiver_of =
      search ? search->receiver_of() : matching.receiver_of();
  const std::vector<NameRef> refs(senders.begin(), senders.end());
  NameRef* entries = receivers.data();
  for (size_t giver = 0; giver < lines; ++giver) {
    // Every entry is overwritten, which is why the order that receivers came in does not matter.
    // With receiver_of 2, 0, 1 the first line gets the name of the third.
    entries[giver] = refs[receiver_of[giver]];
  }
}

}  // namespace frostle
