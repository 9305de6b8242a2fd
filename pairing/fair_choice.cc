// SPDX-License-Identifier: MIT
#include "pairing/fair_choice.h"

#include <algorithm>
#include <cmath>

#include "draw/random_source.h"
#include "pairing/fair_chain.h"
#include "pairing/listing.h"

namespace frostle {
namespace {

// The most pairs of people a part may have to be listed, or walked with
// its graph.
constexpr int64_t kMostGraphEdges = int64_t{1} << 21;

// A walk ends once every line it must forget has been the first line of
// some move, but for a chance of one in kMissed.
constexpr double kMissed = 1000;

// The fewest moves of any walk.
constexpr uint64_t kLeastMoves = 256;

constexpr size_t kMostDenseListed = 12;

// The most lines, in all, that the people of a part walked with its graph
// may give to.
constexpr size_t kMostChoices = size_t{1} << 24;

// How many times more moves a walk with a graph makes with --no-mutual.
constexpr double kMutualRounds = 4;

// True when the people of a part with edges pairs may give to at least
// half of them on average.
bool Dense(int64_t edges, size_t people) {
  return 2 * edges >= int64_t(people) * int64_t(people);
}

}  // namespace

FairChoice::FairChoice(const Exclusions& exclusions, const Parts& parts,
                       LinePairing& pairing, MemoryBudget& budget,
                       ChoiceLimits limits)
    : exclusions_(exclusions),
      parts_(parts),
      pairing_(pairing),
      budget_(budget),
      limits_(limits) {}

bool FairChoice::Draw(SearchBudget& search) {
  for (int32_t part = 0; part < parts_.count(); ++part) {
    const int64_t edges = PartGraph::Fits(parts_, part)
                              ? PartGraph::Edges(parts_, part)
                              : INT64_MAX;
    if (DrawListed(part, edges)) continue;
    if (!Walk(part, edges, search)) {
      undrawn_ = part;
      return false;
    }
  }
  return true;
}

// Lists the part's pairings and takes one at random, when there are few.
// A dense part of more than kMostDenseListed people has many more
// pairings than are listed: it is not tried.
bool FairChoice::DrawListed(int32_t part, int64_t edges) {
  const size_t people = parts_.Members(part).size();
  if (limits_.most_listed == 0 || edges > kMostGraphEdges ||
      (Dense(edges, people) && people > kMostDenseListed)) {
    return false;
  }
  const Charged bytes(budget_, PartGraph::BytesFor(people, edges) +
                                   sizeof(int32_t) * (5 * parts_.Lines(part) +
                                                      edges + 4 * people));
  const PartGraph graph(exclusions_, parts_, part);
  Listing listing(graph, exclusions_.people(), pairing_,
                  exclusions_.no_mutual());
  const std::optional<int64_t> count =
      listing.Count(limits_.most_listed, limits_.most_list_steps);
  if (!count) return false;
  listing.Take(RandomBelow(static_cast<int32_t>(*count)), pairing_);
  return true;
}

// Walks the part from a start of its own (see FairChain) for as many moves
// as it takes to forget that start.
//
// Where the part's people may give to most others, the start is the
// receivers in a uniformly random order, repaired where a line may not
// give to its receiver: uniform but for the repaired lines. Each move
// redraws the receivers of two or three random lines (7/3 on average), so
// that after m/(7/3) * ln(r * kMissed) moves each of the r repaired lines
// of the m has been in one, but for a chance of one in kMissed: the
// coupon collector's bound, as in the mixing of random transpositions. A
// tour now and then (one move in 4m) joins what swaps cannot.
//
// Elsewhere the start is the pairing found, which every line must forget,
// and the swaps seldom fit: half the moves are tours, which redraw many
// receivers each. The walk makes moves until they have redrawn m * ln(m *
// kMissed) receivers in all, as many as random redraws would need to reach
// every line but for a chance of one in kMissed. How many a move redraws
// depends on the part, so a pilot of a few moves, taken back, tells; the
// number of moves is then fixed before the walk starts (a number that
// grew with the walk itself could favour some pairings).
//
// With --no-mutual only the moves that end without two people giving to
// each other count, and a walk with a graph makes kMutualRounds times as
// many: its moves often redraw receivers only to take them back on the
// way to such an end, which the pilot counts as redrawn. Measured on
// circles with chords of 1,000 and 2,000 people (frostle_pairing_benchmark),
// a statistic of walks four times as long matched that of walks sixteen
// times as long, which that of the first count did not.
//
// Should that take longer than the search's budget, the part is not
// drawn: never a pairing that was not drawn fairly.
// The graph of the part to walk it with, charged to bytes; none where its
// people may give to most others, or may give to too many lines in all.
std::optional<PartGraph> FairChoice::GraphToWalk(
    int32_t part, int64_t edges, std::optional<Charged>& bytes) {
  const size_t people = parts_.Members(part).size();
  bool use_graph = edges <= kMostGraphEdges && !Dense(edges, people);
  if (limits_.walk != ChoiceLimits::Walk::kChoose) {
    use_graph = limits_.walk == ChoiceLimits::Walk::kGraph;
  }
  if (!use_graph) return std::nullopt;
  bytes.emplace(budget_, PartGraph::BytesFor(people, edges));
  std::optional<PartGraph> graph(std::in_place, exclusions_, parts_, part);
  const size_t choices = FairChain::Choices(*graph);
  if (choices > kMostChoices) {
    bytes.reset();
    return std::nullopt;
  }
  bytes.emplace(budget_, PartGraph::BytesFor(people, edges) +
                             sizeof(int32_t) * (2 * choices + people + edges));
  return graph;
}

bool FairChoice::Walk(int32_t part, int64_t edges, SearchBudget& search) {
  const size_t count = static_cast<size_t>(parts_.Lines(part));
  const Charged lines_bytes(budget_, sizeof(int32_t) * count);
  std::vector<int32_t> lines;
  lines.reserve(count);
  for (int32_t person : parts_.Members(part)) {
    const auto positions = exclusions_.people().Positions(person);
    lines.insert(lines.end(), positions.begin(), positions.end());
  }
  if (!slot_of_bytes_) {
    slot_of_bytes_.emplace(budget_,
                           sizeof(int32_t) * pairing_.receiver_of.size());
    slot_of_.resize(pairing_.receiver_of.size());
  }
  std::optional<Charged> graph_bytes;
  std::optional<PartGraph> graph = GraphToWalk(part, edges, graph_bytes);
  const Charged bytes(budget_, FairChain::BytesFor(count));
  FairChain chain(exclusions_, pairing_, lines, graph ? &*graph : nullptr,
                  slot_of_, budget_);
  const double m = static_cast<double>(count);
  double moves = 0;
  uint32_t tour_odds = 2;
  if (!graph) {
    const double forget = chain.Scramble() ? double(chain.repaired()) : m;
    moves = m / (7.0 / 3.0) * std::log(std::max(forget, 1.0) * kMissed);
    tour_odds = static_cast<uint32_t>(std::min(4 * m, double(INT32_MAX)));
  } else {
    const std::optional<double> redrawn = chain.Pilot(tour_odds, search);
    if (!redrawn) return false;
    moves = m * std::log(m * kMissed) / *redrawn;
    if (exclusions_.no_mutual()) moves *= kMutualRounds;
  }
  const bool drawn = chain.Run(
      std::max(kLeastMoves,
               static_cast<uint64_t>(std::ceil(moves * limits_.walk_length))),
      tour_odds, search);
  chain.WriteTo(pairing_);
  return drawn;
}

}  // namespace frostle
