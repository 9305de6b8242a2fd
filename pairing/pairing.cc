// SPDX-License-Identifier: MIT
#include "pairing/pairing.h"

#include <algorithm>
#include <numeric>

#include "draw/draw_pairs.h"
#include "pairing/exchanger.h"
#include "pairing/fair_choice.h"
#include "pairing/reasons.h"

namespace frostle {
namespace {

// Exchanges tried for each line that gives back: at first for all lines,
// then for a part too large to search.
constexpr int kTries = 32;
constexpr int kManyTries = 4096;

// The most usable pairs of a part that is searched.
constexpr int64_t kMostSearchedPairs = int64_t{1} << 21;

}  // namespace

int32_t LastPassFor(int32_t names) {
  constexpr int64_t kNumbers = int64_t{1} << 18;
  constexpr int64_t kMostPasses = 10'000;
  return MaxDrawAttempts +
         static_cast<int32_t>(std::min(kMostPasses, kNumbers / names));
}

Verdict Pairing::Decide() {
  std::string why = WhyImpossible();
  if (why.empty()) return {Verdict::Kind::kPossible, ""};
  return {undecided_ ? Verdict::Kind::kUndecided : Verdict::Kind::kImpossible,
          std::move(why)};
}

std::string Pairing::WhyImpossible() {
  if (!why_) why_ = Reason();
  return *why_;
}

// The reasons, the most specific first.
std::string Pairing::Reason() {
  if (std::string why = ShutOut(exclusions_); !why.empty()) return why;
  if (std::string why = exclusions_.households().TooLarge(); !why.empty()) {
    return why;
  }
  if (std::string why = Unmatched(); !why.empty()) return why;
  if (!exclusions_.no_mutual()) return "";
  if (std::string why = OnlyEachOther(exclusions_); !why.empty()) return why;
  if (std::string why = Crowded(exclusions_); !why.empty()) return why;
  return Untangled();
}

// Matches the lines; when that cannot be done, why.
std::string Pairing::Unmatched() {
  const People& people = exclusions_.people();
  size_t all = 0;
  for (int32_t person = 0; person < people.size(); ++person) {
    all += people.Count(person);
  }
  const Charged tables(budget_, Matching::BytesFor(all, people.size()));
  Matching matching(exclusions_);
  if (!matching.MatchAll()) {
    std::vector<int32_t> group, reach;
    matching.Shortfall(&group, &reach);
    return Outnumbered(exclusions_, group, reach);
  }
  pairing_bytes_.emplace(budget_, 2 * sizeof(int32_t) * all);
  pairing_ = std::move(matching.pairing());
  return "";
}

// With --no-mutual: repairs the matching by exchanges, then searches the
// parts it could not.
std::string Pairing::Untangled() {
  const size_t lines = pairing_.receiver_of.size();
  std::vector<int32_t> tangled;
  {
    const Charged tables(budget_,
                         sizeof(int32_t) * lines + Exchanger::BytesFor());
    std::vector<int32_t> all(lines);
    std::iota(all.begin(), all.end(), 0);
    Exchanger exchanger(exclusions_, pairing_, all, budget_);
    tangled = Untangle(exchanger, all, kTries, Random(), search_);
  }
  if (tangled.empty()) return "";
  return Search(std::move(tangled));
}

// Searches each part that holds a tangled line, the smallest first: one
// that cannot be paired is why; one the search gave up on leaves the
// decision open.
std::string Pairing::Search(std::vector<int32_t> tangled) {
  const People& people = exclusions_.people();
  parts_bytes_.emplace(budget_, Parts::BytesFor(people.size()));
  parts_.emplace(exclusions_, pairing_);
  std::vector<int32_t> parts;
  for (int32_t line : tangled) parts.push_back(parts_->PartOf(people.At(line)));
  std::sort(parts.begin(), parts.end(), [&](int32_t a, int32_t b) {
    return std::pair(parts_->Lines(a), a) < std::pair(parts_->Lines(b), b);
  });
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  std::optional<int32_t> open;
  for (int32_t part : parts) {
    const MutualSearch::Outcome outcome = SearchPart(part);
    const std::span<const int32_t> members = parts_->Members(part);
    const std::string who =
        Listed(people, std::vector<int32_t>(members.begin(), members.end()));
    const bool whole = int32_t(members.size()) == people.size();
    if (outcome == MutualSearch::Outcome::kNone) {
      if (members.size() == 2) {
        return LeftToEachOther(exclusions_, members[0], members[1]);
      }
      return whole ? "every pairing of " + who +
                         " has two of them giving to each other (--no-mutual)"
                   : who +
                         " can only give among themselves, and every way "
                         "two of them give to each other (--no-mutual)";
    }
    if (outcome == MutualSearch::Outcome::kOutOfBudget && !open) open = part;
  }
  if (!open) return "";
  undecided_ = true;
  const std::span<const int32_t> members = parts_->Members(*open);
  return "the search gave up on " +
         Listed(people, std::vector<int32_t>(members.begin(), members.end())) +
         (int32_t(members.size()) == people.size()
              ? ""
              : ", who can only give among themselves") +
         ": let them give to more people (fewer avoid lines), or leave out "
         "--no-mutual";
}

// Searches one part for a pairing without two people giving to each
// other, and puts it into the pairing; a part too large to hold as a
// graph is given many more exchanges instead, and left open when they fail.
MutualSearch::Outcome Pairing::SearchPart(int32_t part) {
  const std::span<const int32_t> members = parts_->Members(part);
  const int64_t edges =
      PartGraph::Fits(*parts_, part) ? PartGraph::Edges(*parts_, part) : -1;
  if (edges >= 0 && edges <= kMostSearchedPairs) {
    const Charged graph_bytes(budget_,
                              PartGraph::BytesFor(members.size(), edges));
    const PartGraph graph(exclusions_, *parts_, part);
    const Charged search_bytes(budget_, MutualSearch::BytesFor(graph));
    MutualSearch search(graph, search_, Random());
    const MutualSearch::Outcome outcome = search.Run();
    if (outcome == MutualSearch::Outcome::kFound) {
      PairLines(graph, exclusions_.people(), search.flow(), pairing_);
    }
    return outcome;
  }
  std::vector<int32_t> lines;
  for (int32_t person : members) {
    const auto positions = exclusions_.people().Positions(person);
    lines.insert(lines.end(), positions.begin(), positions.end());
  }
  const Charged tables(budget_,
                       sizeof(int32_t) * lines.size() + Exchanger::BytesFor());
  Exchanger exchanger(exclusions_, pairing_, lines, budget_);
  return Untangle(exchanger, lines, kManyTries, Random(), search_).empty()
             ? MutualSearch::Outcome::kFound
             : MutualSearch::Outcome::kOutOfBudget;
}

// The searches' numbers: given, or from the system's random source.
Mt19937& Pairing::Random() {
  if (!random_) random_ = SearchRandom(SystemSeed());
  return *random_;
}

Verdict Pairing::Find(const SenderList& senders, ReceiverList& receivers) {
  WhyImpossible();
  const size_t lines = static_cast<size_t>(senders.size());
  if (!parts_) {
    parts_bytes_.emplace(budget_, Parts::BytesFor(exclusions_.people().size()));
    parts_.emplace(exclusions_, pairing_);
  }
  FairChoice choice(exclusions_, *parts_, pairing_, budget_, choice_);
  if (!choice.Draw(search_)) {
    const std::span<const int32_t> members = parts_->Members(choice.undrawn());
    return {Verdict::Kind::kUndrawn,
            "the draw ran out of time among " +
                Listed(exclusions_.people(),
                       std::vector<int32_t>(members.begin(), members.end())) +
                ": let them give to more people (fewer avoid lines)" +
                (exclusions_.no_mutual() ? ", or leave out --no-mutual" : "")};
  }
  const Charged refs_bytes(budget_, sizeof(NameRef) * lines);
  const std::vector<NameRef> refs(senders.begin(), senders.end());
  NameRef* entries = receivers.data();
  for (size_t giver = 0; giver < lines; ++giver) {
    entries[giver] = refs[pairing_.receiver_of[giver]];
  }
  return {};
}

}  // namespace frostle
