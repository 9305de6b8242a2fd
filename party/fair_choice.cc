// SPDX-License-Identifier: MIT
#include "party/fair_choice.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "draw/random_source.h"
#include "party/dense_chain.h"
#include "party/exchanger.h"

namespace frostle {
namespace {

// The most lines of a part whose pairings are listed.
constexpr size_t kMostListedLines = 32;

// A part with at most this many usable pairs a person is sparse: walks
// close often enough there to be worth their numbers.
constexpr int32_t kSparseDegree = 8;

// Moves per line and doubling of a sparse part's lines, moves per line of
// a dense part, and the fewest moves of any part.
constexpr uint64_t kSparseRounds = 32;
constexpr uint64_t kDenseRounds = 8;
constexpr uint64_t kLeastMoves = 20'000;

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
        std::span<const int32_t> lines, const PartGraph* graph)
      : people_(exclusions.people()),
        pairing_(pairing),
        lines_(lines),
        graph_(graph),
        exchanger_(exclusions, pairing, lines) {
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
      if (two[0] != two[1]) exchanger_.Rotate(two);
    } else if (kind == 2) {
      const int32_t three[] = {AnyLine(), AnyLine(), AnyLine()};
      if (three[0] != three[1] && three[1] != three[2] &&
          three[0] != three[2]) {
        exchanger_.Rotate(three);
      }
    } else {
      Walk();
    }
  }

 private:
  int32_t AnyLine() { return lines_[RandomBelow(int32_t(lines_.size()))]; }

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
        if (length > 1) exchanger_.Rotate(std::span(path, length));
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
                       int64_t most_listed)
    : exclusions_(exclusions),
      parts_(parts),
      pairing_(pairing),
      budget_(budget),
      most_listed_(most_listed) {}

void FairChoice::Draw() {
  for (int32_t part = 0; part < parts_.count(); ++part) {
    if (!DrawListed(part)) Walk(part);
  }
}

// Lists the part's pairings and takes one at random, when there are few.
bool FairChoice::DrawListed(int32_t part) {
  if (most_listed_ == 0 || parts_.Lines(part) > int64_t(kMostListedLines)) {
    return false;
  }
  const PartGraph graph(exclusions_, parts_, part);
  Lister lister(graph, exclusions_.people(), exclusions_.no_mutual());
  const std::optional<int64_t> count =
      lister.Count(most_listed_, 64 * most_listed_ + 100'000);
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
    if (edges <= kSparseDegree * int64_t(people)) {
      const Charged bytes(budget_, PartGraph::BytesFor(people, edges) +
                                       sizeof(int32_t) * edges +
                                       Exchanger::BytesFor(count));
      const PartGraph graph(exclusions_, parts_, part);
      Chain chain(exclusions_, pairing_, lines, &graph);
      const uint64_t moves = count * std::bit_width(count) * kSparseRounds;
      for (uint64_t move = 0; move < std::max(kLeastMoves, moves); ++move) {
        chain.Move();
      }
      return;
    }
  }
  // A dense part: from a random start, repaired at random, fewer moves make
  // every pairing about as likely as any other; a start that cannot be
  // repaired is left for the pairing found.
  const Charged bytes(budget_,
                      DenseChain::BytesFor(count, exclusions_.no_mutual()));
  DenseChain chain(exclusions_, pairing_, lines);
  chain.Scramble();
  chain.Run(std::max(kLeastMoves, count * kDenseRounds));
  chain.WriteTo(pairing_);
}

}  // namespace frostle
