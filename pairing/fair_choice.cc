// SPDX-License-Identifier: MIT
#include "pairing/fair_choice.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "draw/random_source.h"
#include "pairing/dense_chain.h"
#include "pairing/exchanger.h"

namespace frostle {
namespace {

// The most lines of a part whose pairings are listed.
constexpr size_t kMostListedLines = 32;

// Moves per line and doubling of a sparse part's lines, moves per line of
// a dense part, and the fewest moves of any part.
constexpr uint64_t kSparseRounds = 32;
constexpr uint64_t kDenseRounds = 4;
constexpr uint64_t kLeastMoves = 256;

// The longest cycle a walk closes.
constexpr size_t kLongestWalk = 64;

// The pairings of a small part in a fixed order: its lines give in turn,
// each to a person with a line left to receive.
class Lister {
 public:
  Lister(const PartGraph& graph, const People& people, bool no_mutual)
      : graph_(graph), no_mutual_(no_mutual), used_(graph.edges(), 0) {
    for (int32_t giver = 0; giver < graph.size(); ++giver) {
      left_.push_back(graph.Count(giver));
      for (int32_t line : people.Positions(graph.Person(giver))) {
        giver_.push_back(giver);
        line_.push_back(line);
      }
    }
    chosen_.resize(giver_.size());
  }

  // The number of pairings; nullopt past most pairings or most_steps.
  std::optional<int64_t> Count(int64_t most, int64_t most_steps) {
    found_ = 0;
    stop_at_ = most + 1;
    steps_left_ = most_steps;
    if (!Visit(0)) return std::nullopt;
    return found_;
  }

  // Gives the lines the index-th pairing (index < Count()).
  void Take(int64_t index, const People& people, LinePairing& pairing) {
    found_ = 0;
    stop_at_ = index + 1;
    steps_left_ = INT64_MAX;
    Visit(0);
    std::vector<int32_t> next_line(graph_.size(), 0);
    for (size_t slot = 0; slot < giver_.size(); ++slot) {
      const int32_t receiver = graph_.To(chosen_[slot]);
      pairing.Pair(
          line_[slot],
          people.Positions(graph_.Person(receiver))[next_line[receiver]++]);
    }
  }

 private:
  // Every way on from slot; false once stop_at_ pairings are found or the
  // steps are spent.
  bool Visit(size_t slot) {
    if (--steps_left_ < 0) return false;
    if (slot == giver_.size()) return ++found_ < stop_at_;
    const int32_t giver = giver_[slot];
    for (int32_t edge = graph_.OutBegin(giver); edge < graph_.OutEnd(giver);
         ++edge) {
      const int32_t receiver = graph_.To(edge), back = graph_.Back(edge);
      if (left_[receiver] == 0) continue;
      if (no_mutual_ && back != PartGraph::kNone && used_[back] > 0) continue;
      --left_[receiver];
      ++used_[edge];
      chosen_[slot] = edge;
      const bool go_on = Visit(slot + 1);
      ++left_[receiver];
      --used_[edge];
      if (!go_on) return false;
    }
    return true;
  }

  const PartGraph& graph_;
  const bool no_mutual_;
  std::vector<int32_t> giver_;   // by slot: the local giver
  std::vector<int32_t> line_;    // by slot: its line
  std::vector<int32_t> left_;    // by person: lines still to receive
  std::vector<int32_t> used_;    // by edge
  std::vector<int32_t> chosen_;  // by slot: the edge taken
  int64_t found_ = 0, stop_at_ = 0, steps_left_ = 0;
};

// The moves of the chain on a sparse part's lines.
class Chain {
 public:
  Chain(const Exclusions& exclusions, LinePairing& pairing,
        std::span<const int32_t> lines, const PartGraph* graph,
        MemoryBudget& budget)
      : people_(exclusions.people()),
        pairing_(pairing),
        lines_(lines),
        graph_(graph),
        exchanger_(exclusions, pairing, lines, budget, /*tally=*/true) {
    // By edge: the lines its giver may give to up to it, inclusive.
    for (int32_t giver = 0; giver < graph_->size(); ++giver) {
      int32_t sum = 0;
      for (int32_t edge = graph_->OutBegin(giver); edge < graph_->OutEnd(giver);
           ++edge) {
        sum += graph_->Count(graph_->To(edge));
        reach_.push_back(sum);
      }
    }
  }

  void Move() {
    const int32_t kind = RandomBelow(4);
    if (kind < 2) {
      const int32_t two[] = {AnyLine(), AnyLine()};
      if (two[0] != two[1]) Try(two);
    } else if (kind == 2) {
      const int32_t three[] = {AnyLine(), AnyLine(), AnyLine()};
      if (three[0] != three[1] && three[1] != three[2] &&
          three[0] != three[2]) {
        Try(three);
      }
    } else {
      Walk();
    }
  }

  // True when no two people give to each other.
  bool settled() const { return exchanger_.mutual_pairs() == 0; }

 private:
  int32_t AnyLine() { return lines_[RandomBelow(int32_t(lines_.size()))]; }

  // Passes the receivers of givers on when each new pair may be made. With
  // --no-mutual the chain walks all pairings, those with people giving to
  // each other too, each weighed down by a quarter for each such pair
  // (Metropolis): keeps a turn that makes k more such pairs with chance
  // 1/4^k. Among pairings without any, each is then as likely as the
  // other, and the moves between them need not avoid the others.
  void Try(std::span<const int32_t> givers) {
    const int64_t before = exchanger_.mutual_pairs();
    if (!exchanger_.Turn(givers)) return;
    if (!KeepsMove(exchanger_.mutual_pairs() - before)) {
      exchanger_.TurnBack(givers);
    }
  }

  // From a random line, a random line that each giver may give to, on to
  // that line's giver, until the walk comes back to its first giver: then
  // each gives to the line it chose. Given up when it meets a giver again
  // or grows too long. Each step's choice depends on the giver alone, so a
  // cycle and its reverse are walked equally often.
  void Walk() {
    int32_t path[kLongestWalk];
    size_t length = 0;
    path[length++] = AnyLine();
    for (;;) {
      const int32_t giver = graph_->LocalOf(people_.At(path[length - 1]));
      const int32_t begin = graph_->OutBegin(giver),
                    end = graph_->OutEnd(giver);
      const int32_t pick = RandomBelow(reach_[end - 1]);
      const int32_t edge = static_cast<int32_t>(
          std::upper_bound(reach_.begin() + begin, reach_.begin() + end, pick) -
          reach_.begin());
      const int32_t before = edge == begin ? 0 : reach_[edge - 1];
      const int32_t line =
          people_.Positions(graph_->Person(graph_->To(edge)))[pick - before];
      const int32_t holder = pairing_.giver_of[line];
      if (holder == path[0]) {
        if (length > 1) Try(std::span(path, length));
        return;
      }
      if (length == kLongestWalk ||
          std::find(path, path + length, holder) != path + length) {
        return;
      }
      path[length++] = holder;
    }
  }

  const People& people_;
  LinePairing& pairing_;
  std::span<const int32_t> lines_;
  const PartGraph* graph_;
  Exchanger exchanger_;
  std::vector<int32_t> reach_;
};

}  // namespace

FairChoice::FairChoice(const Exclusions& exclusions, const Parts& parts,
                       LinePairing& pairing, MemoryBudget& budget,
                       ChoiceLimits limits)
    : exclusions_(exclusions),
      parts_(parts),
      pairing_(pairing),
      budget_(budget),
      limits_(limits) {}

void FairChoice::Draw() {
  for (int32_t part = 0; part < parts_.count(); ++part) {
    if (!DrawListed(part)) Walk(part);
  }
}

// Lists the part's pairings and takes one at random, when there are few.
bool FairChoice::DrawListed(int32_t part) {
  if (limits_.most_listed == 0 ||
      parts_.Lines(part) > int64_t(kMostListedLines)) {
    return false;
  }
  const PartGraph graph(exclusions_, parts_, part);
  Lister lister(graph, exclusions_.people(), exclusions_.no_mutual());
  const std::optional<int64_t> count =
      lister.Count(limits_.most_listed, 64 * limits_.most_listed + 100'000);
  if (!count) return false;
  lister.Take(RandomBelow(static_cast<int32_t>(*count)), exclusions_.people(),
              pairing_);
  return true;
}

void FairChoice::Walk(int32_t part) {
  const size_t count = static_cast<size_t>(parts_.Lines(part));
  const Charged lines_bytes(budget_, sizeof(int32_t) * count);
  std::vector<int32_t> lines;
  lines.reserve(count);
  for (int32_t person : parts_.Members(part)) {
    const auto positions = exclusions_.people().Positions(person);
    lines.insert(lines.end(), positions.begin(), positions.end());
  }
  if (PartGraph::Fits(parts_, part)) {
    const int64_t edges = PartGraph::Edges(parts_, part);
    const size_t people = parts_.Members(part).size();
    if (edges <= limits_.sparse_degree * int64_t(people)) {
      const Charged bytes(budget_, PartGraph::BytesFor(people, edges) +
                                       sizeof(int32_t) * edges +
                                       Exchanger::BytesFor());
      const PartGraph graph(exclusions_, parts_, part);
      WalkSparse(graph, lines);
      return;
    }
  }
  // A dense part: from a random start, repaired at random, fewer moves make
  // every pairing about as likely as any other; a start that cannot be
  // repaired is left for the pairing found.
  const Charged bytes(budget_, DenseChain::BytesFor(count));
  DenseChain chain(exclusions_, pairing_, lines, budget_);
  chain.Scramble();
  chain.Run(std::max(kLeastMoves, count * kDenseRounds));
  chain.WriteTo(pairing_);
}

// Runs the chain of a sparse part from the pairing found, then, with
// --no-mutual, again as long as people give to each other, each run long
// enough to forget the one before: the first pairing without any is as
// likely as any other. Should none turn up, the pairing found stays.
void FairChoice::WalkSparse(const PartGraph& graph,
                            std::span<const int32_t> lines) {
  std::vector<int32_t> found;
  for (int32_t line : lines) found.push_back(pairing_.receiver_of[line]);
  Chain chain(exclusions_, pairing_, lines, &graph, budget_);
  const uint64_t moves = std::max(
      kLeastMoves, lines.size() * std::bit_width(lines.size()) * kSparseRounds);
  for (int round = 0; round == 0 || (!chain.settled() && round < kMostRounds);
       ++round) {
    for (uint64_t move = 0; move < moves; ++move) chain.Move();
  }
  if (chain.settled()) return;
  for (size_t k = 0; k < lines.size(); ++k) pairing_.Pair(lines[k], found[k]);
}

}  // namespace frostle
