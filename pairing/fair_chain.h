// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_FAIR_CHAIN_H_
#define FROSTLE_PAIRING_FAIR_CHAIN_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pairing/matching.h"
#include "pairing/mutual_search.h"
#include "pairing/parts.h"
#include "rules/exclusions.h"

namespace frostle {

// Whether a move that makes more pairs of people giving to each other is
// kept: always when it makes none, else with chance 1/odds^more, drawn
// from RandomSource.
bool KeepsMove(int64_t more, int32_t odds);

// A Markov chain on the pairings of one part's lines whose every state is
// about as likely as any other in the long run, with numbers from
// RandomSource.
//
// Its moves, each as likely as its reverse:
// - two lines swap receivers, or three pass theirs on in turn, when every
//   new pair may be made;
// - a tour: a line gives up its receiver and takes a random one of those
//   it may give to; that receiver's giver is left without and takes a
//   random one in turn, and so on, until someone takes the receiver given
//   up. A tour passes receivers on along a cycle of any length, so that
//   from any pairing every other is reached. Each step of a tour depends
//   on the giver alone, and a tour of any length is walked backwards as
//   often as forwards, so that it comes back to a pairing as often as it
//   leaves it; a tour longer than a bound is taken back, which keeps that.
//
// With --no-mutual the chain also walks the pairings in which two people
// give to each other, each weighed down by 1/w for every such pair
// (Metropolis: a move that makes k more is kept with chance 1/w^k), and
// counts only its moves that end on a pairing without any: those form a
// chain of their own among such pairings (the chain watched only there),
// every one of them equally likely in the long run, whatever w. Moves that
// must not make such pairs at all could leave some pairings out of reach;
// too light a weight, and the chain seldom comes by a pairing without any
// in a large part, where there are many ways to make one such pair: w is
// the part's lines (at least 4), so that it meets few on average.
class FairChain {
 public:
  // Bytes that a chain of lines lines takes, its PairCounts and the lines
  // its graph lets each give to aside.
  static size_t BytesFor(size_t lines);

  // How many lines, in all, the graph's people may give to, each of their
  // lines counted once for each: a chain with the graph holds two ints for
  // each, and one for each edge.
  static size_t Choices(const PartGraph& graph);

  // Takes in the receivers that pairing gives lines, the lines of a part.
  // graph, the part's, draws a line's new receiver from the pairs it may
  // make; without one (a dense part) the receiver is drawn from the part's
  // lines until one may be taken. slot_of: by line, room for every line of
  // the party. With --no-mutual, charges its PairCounts to budget
  // (std::bad_alloc when it is short). All must outlive this.
  FairChain(const Exclusions& exclusions, const LinePairing& pairing,
            std::span<const int32_t> lines, const PartGraph* graph,
            std::span<int32_t> slot_of, MemoryBudget& budget);

  // Gives the lines their receivers in a uniformly random order, then
  // repairs by random exchanges each line that breaks the pairing; false
  // (and the receivers as they were) when that fails. How many lines the
  // repair changed, if any, is repaired().
  bool Scramble();
  int64_t repaired() const { return repaired_; }

  // Makes moves that count, each a tour with chance one in tour_odds,
  // spending a step of budget for each move and each step of a tour; false
  // when budget ran out first (the pairing then keeps the exclusions, but
  // was not drawn fairly).
  bool Run(uint64_t moves, uint32_t tour_odds, SearchBudget& budget);

  // How many receivers a move that counts redraws on average, told by 64
  // moves that are then taken back (as Run makes them); nullopt when
  // budget ran out first.
  std::optional<double> Pilot(uint32_t tour_odds, SearchBudget& budget);

  // Puts the receivers into pairing.
  void WriteTo(LinePairing& pairing) const;

 private:
  struct Slot {
    int32_t giver;     // its person
    int32_t local;     // and that person in the graph
    int32_t line;      // its receiver line
    int32_t receiver;  // that line's person
    int32_t edge;      // with a graph: the edge from giver to receiver
    uint64_t shut;     // the giver's Exclusions::Shut, or all set
  };

  bool Rotate(const int32_t* at, int count, bool strict);
  void Turn(const int32_t* at, int count, int steps);
  void Move(const int32_t* at, int count);
  uint64_t Tour(int32_t first);
  void Untour(int32_t without);
  struct Choice {
    int32_t line;
    int32_t edge;  // with a graph, else PartGraph::kNone
  };

  void Give(int32_t at, Choice choice);
  void Receive(Slot& slot, int32_t line, int32_t edge = PartGraph::kNone);
  Choice Pick(const Slot& slot, uint64_t& steps);
  void Tally();
  bool Breaks(int32_t at) const;
  // Exclusions::Allowed, told by the slot's Shut word where it can.
  bool MayGive(const Slot& slot, int32_t receiver) const;
  void Count(const int32_t* at, int count, int32_t delta);
  bool Repair();

  const Exclusions& exclusions_;
  const People& people_;
  const PartGraph* graph_;
  MemoryBudget& budget_;
  std::span<const int32_t> lines_;
  std::span<int32_t> slot_of_;  // by receiver line
  std::vector<Slot> slots_;
  // With a graph, by local giver: where its lines to give to begin in
  // choices_ (one more at the end).
  std::vector<int32_t> choice_start_;
  std::vector<int32_t> choices_;
  std::vector<int32_t> choice_edges_;  // the edge of each
  std::vector<uint32_t> toured_;       // by slot: the tour that last moved it
  uint32_t tour_ = 0;
  struct Moved {
    int32_t at;
    int32_t line;  // its receiver before the tour
    int32_t edge;  // and the edge to it
  };
  std::vector<Moved> moved_;
  const bool no_mutual_;
  // With --no-mutual, how often each giver gives to each receiver: by
  // edge of the graph, else by pair of people.
  std::vector<int32_t> edge_counts_;
  std::optional<PairCounts> counts_;
  int64_t mutual_pairs_ = 0;  // pairs of people giving to each other
  int64_t repaired_ = 0;
  uint64_t redrawn_ = 0;  // receivers that kept moves changed
  const int32_t odds_;    // w: each pair giving back weighs 1/w
};

}  // namespace frostle

#endif  // FROSTLE_PAIRING_FAIR_CHAIN_H_
