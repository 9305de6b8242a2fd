// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_MUTUAL_SEARCH_H_
#define FROSTLE_PAIRING_MUTUAL_SEARCH_H_

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "pairing/matching.h"
#include "draw/random_source.h"
#include "pairing/parts.h"

namespace frostle {

// The work that a decision's searches may do before they give up: a count
// of steps (an edge or a person looked at, an exchange tried), so that a
// decision always ends, and ends the same way on every machine.
class SearchBudget {
 public:
  // Told now and then (each thousandth of the steps, and when the last is
  // spent) how many of them are spent, and of how many: to show progress.
  using Report = std::function<void(uint64_t spent, uint64_t steps)>;

  explicit SearchBudget(uint64_t steps, Report report = nullptr)
      : steps_(steps), left_(steps), report_(std::move(report)) {}

  // Takes steps from what is left; false once that is all spent.
  bool Spend(uint64_t steps) {
    const uint64_t taken = std::min(steps, left_);
    left_ -= taken;
    if (report_ && taken > 0 && steps_ - left_ >= next_report_) {
      report_(steps_ - left_, steps_);
      next_report_ = std::min(steps_, steps_ - left_ + steps_ / 1000 + 1);
    }
    return left_ > 0;
  }

 private:
  const uint64_t steps_;
  uint64_t left_;
  Report report_;
  uint64_t next_report_ = 0;
};

// With --no-mutual: a pairing of one part's people (a PartGraph) in which
// no two give to each other, or the proof that there is none.
//
// A constraint search with a flow at its heart: each person's lines give
// and receive as often as the person stands on lines, a pair of people is
// used one way only, and at every step a flow of the rest must still exist
// (by the givers and by the receivers alike). Each step then keeps only
// the pairs that some flow still uses (those inside one strongly connected
// component of the flow's residual graph), and where a giver has one
// receiver left, or a receiver one giver, closes the way back between
// them. It branches on the person with the fewest receivers left for the
// conflicts it has been in (a weighted degree that it learns), first on a
// receiver whose way back is closed already, and restarts from time to
// time (Luby's sequence) keeping what it learnt.
class MutualSearch {
 public:
  enum class Outcome { kFound, kNone, kOutOfBudget };

  // Bytes that the search of graph takes.
  static size_t BytesFor(const PartGraph& graph);

  // graph and budget must outlive this.
  MutualSearch(const PartGraph& graph, SearchBudget& budget, Mt19937& random);

  // Searches; kOutOfBudget once budget is spent.
  Outcome Run();

  // After kFound: how many of the giver's lines give along each edge.
  std::span<const int32_t> flow() const { return flow_; }

 private:
  enum class Ending { kFound, kNone, kOutOfBudget, kRestart };
  struct Choice {
    size_t mark;   // trail_ size before it
    int32_t edge;  // taken (assign) or its way back closed first
    bool assign;   // the giver's only line gives along edge
    bool second;   // the other branch is taken now
  };

  Ending Dive(uint64_t most_fails);
  bool Propagate();
  bool Fill();
  bool Augment(int32_t root);
  void Push(int32_t root, int32_t receiver);
  void FindComponents();
  int32_t NextNeighbour(int32_t node, int32_t& cursor);
  bool CloseOneWays();
  std::optional<Choice> Choose();
  void TakeFirst(const Choice& choice);
  void Close(int32_t edge);
  void Undo(size_t mark);

  const PartGraph& graph_;
  SearchBudget& budget_;
  const int32_t size_;
  uint64_t work_ = 0;
  std::vector<char> open_;      // by edge
  std::vector<int32_t> flow_;   // by edge
  std::vector<int32_t> gives_;  // by person: lines given so far
  std::vector<int32_t> gets_;
  std::vector<int32_t> out_open_;  // by person: edges open out, and in
  std::vector<int32_t> in_open_;
  std::vector<uint32_t> weight_;  // by person: conflicts it was in
  std::vector<int32_t> trail_;    // edges closed, in order
  std::vector<Choice> choices_;
  Mt19937& random_;  // the order of receivers, not RandomSource
  // Scratch of the flow's searches, and of Tarjan's (nodes: the givers,
  // then the receivers).
  uint32_t stamp_ = 0;
  std::vector<uint32_t> seen_giver_, seen_receiver_;
  std::vector<int32_t> via_giver_, via_receiver_, queue_;
  std::vector<int32_t> index_, low_, component_, stack_;
  std::vector<char> on_stack_;
  std::vector<std::pair<int32_t, int32_t>> calls_;
};

// Gives each line of the part of graph receiver lines as flow says: as
// many lines of each edge's giver as the edge carries, to lines of its
// receiver.
void PairLines(const PartGraph& graph, const People& people,
               std::span<const int32_t> flow, LinePairing& pairing);

}  // namespace frostle

#endif  // FROSTLE_PAIRING_MUTUAL_SEARCH_H_
