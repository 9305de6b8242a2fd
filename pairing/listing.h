// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_LISTING_H_
#define FROSTLE_PAIRING_LISTING_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "pairing/matching.h"
#include "pairing/parts.h"
#include "people/people.h"

namespace frostle {

// The pairings of one part, listed in a fixed order, so that one of them
// can be taken by its number: a draw that takes a uniformly random number
// is exactly fair.
//
// The part's lines give in turn, each to a person with a line left to
// receive. Along the way the listing keeps a whole pairing of the lines
// not yet given, repaired by one augmenting path at each choice, so that
// it never follows a choice that no pairing completes: without
// --no-mutual its cost is bounded by the number of pairings times the
// lines and pairs of the part, not by the number of arrangements. With
// --no-mutual a choice may still end without a pairing, and the steps
// given bound the listing.
class Listing {
 public:
  // graph: the part's, of which pairing (a perfect matching) pairs every
  // line. people, graph and pairing must outlive this.
  Listing(const PartGraph& graph, const People& people,
          const LinePairing& pairing, bool no_mutual);

  // The number of pairings; nullopt when there are more than most, or
  // when most_steps steps did not list them all.
  std::optional<int64_t> Count(int64_t most, int64_t most_steps);

  // Gives the part's lines the index-th pairing (index < Count()).
  void Take(int64_t index, LinePairing& pairing);

 private:
  bool Visit(size_t slot);
  bool Reroute(size_t from, int32_t over, int32_t under);
  int32_t EdgeTo(int32_t giver, int32_t receiver) const;

  const PartGraph& graph_;
  const People& people_;
  const bool no_mutual_;
  std::vector<int32_t> giver_;    // by slot: the local giver
  std::vector<int32_t> line_;     // by slot: its line
  std::vector<int32_t> start_;    // by slot: the edge it gives along at first
  std::vector<int32_t> assign_;   // by slot: the edge it gives along now
  std::vector<int32_t> used_;     // by edge: slots before the current one
  std::vector<int32_t> via_;      // by local receiver: the slot moving in
  std::vector<int32_t> via_edge_; // and along which edge
  std::vector<int32_t> queue_;
  std::vector<std::vector<int32_t>> holding_;  // by local receiver: slots
  int64_t found_ = 0, stop_at_ = 0, steps_left_ = 0;
};

}  // namespace frostle

#endif  // FROSTLE_PAIRING_LISTING_H_
