// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_PARTS_H_
#define FROSTLE_PAIRING_PARTS_H_

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "pairing/matching.h"
#include "rules/exclusions.h"

namespace frostle {

// The parts of a party that cannot give across: in every pairing each
// part's people give only to people of the same part.
//
// Given one perfect matching, a giver may give to a receiver in some
// pairing exactly when the two lie on a cycle of the matching's residual
// graph (giver to any receiver it may give to, receiver to the givers of
// its lines): when both are in one strongly connected component of it.
// Those pairs are the usable ones; the people joined by them make a part.
// Kosaraju's two depth-first searches find the components.
class Parts {
 public:
  // Bytes that the tables for people take.
  static size_t BytesFor(size_t people);

  // pairing: a perfect matching (Matching). exclusions must outlive this.
  Parts(const Exclusions& exclusions, const LinePairing& pairing);

  // Number of parts.
  int32_t count() const { return static_cast<int32_t>(start_.size()) - 1; }

  // The part of person.
  int32_t PartOf(int32_t person) const { return part_of_[person]; }

  // The people of part, in order.
  std::span<const int32_t> Members(int32_t part) const {
    return {members_.data() + start_[part], members_.data() + start_[part + 1]};
  }

  // The lines of the people of part.
  int64_t Lines(int32_t part) const { return lines_[part]; }

  // True when some pairing has giver give to receiver.
  bool Usable(int32_t giver, int32_t receiver) const {
    return giver_component_[giver] == receiver_component_[receiver] &&
           exclusions_.Allowed(giver, receiver);
  }

 private:
  void Join();

  const Exclusions& exclusions_;
  const People& people_;
  std::vector<int32_t> giver_component_;  // by person
  std::vector<int32_t> receiver_component_;
  int32_t components_ = 0;
  std::vector<int32_t> part_of_;  // by person
  std::vector<int32_t> start_;    // by part, into members_; one more
  std::vector<int32_t> members_;
  std::vector<int64_t> lines_;  // by part
};

// The usable pairs among the people of one part, numbered from 0 in the
// part's order, as a graph to search: edge e goes from From(e) to To(e);
// each person's edges out are numbered together, by receiver.
class PartGraph {
 public:
  static constexpr int32_t kNone = -1;

  // Bytes that the graph of a part of people people with at most edges
  // edges takes.
  static size_t BytesFor(size_t people, size_t edges);

  // True when the part is small enough to be held as a graph.
  static bool Fits(const Parts& parts, int32_t part);

  // The number of edges of the graph of part, which Fits.
  static int64_t Edges(const Parts& parts, int32_t part);

  PartGraph(const Exclusions& exclusions, const Parts& parts, int32_t part);

  int32_t size() const { return static_cast<int32_t>(people_.size()); }
  int32_t edges() const { return static_cast<int32_t>(to_.size()); }

  // The party's person for local, and the number of its lines.
  int32_t Person(int32_t local) const { return people_[local]; }
  // The local number of the party's person, one of the part.
  int32_t LocalOf(int32_t person) const {
    return static_cast<int32_t>(
        std::lower_bound(people_.begin(), people_.end(), person) -
        people_.begin());
  }
  int32_t Count(int32_t local) const { return counts_[local]; }

  // The edges out of giver, and into receiver.
  int32_t OutBegin(int32_t giver) const { return out_start_[giver]; }
  int32_t OutEnd(int32_t giver) const { return out_start_[giver + 1]; }
  std::span<const int32_t> In(int32_t receiver) const {
    return {in_.data() + in_start_[receiver],
            in_.data() + in_start_[receiver + 1]};
  }

  int32_t From(int32_t edge) const { return from_[edge]; }
  int32_t To(int32_t edge) const { return to_[edge]; }
  // The edge back, or kNone.
  int32_t Back(int32_t edge) const { return back_[edge]; }

 private:
  std::vector<int32_t> people_;
  std::vector<int32_t> counts_;
  std::vector<int32_t> out_start_;
  std::vector<int32_t> from_;
  std::vector<int32_t> to_;
  std::vector<int32_t> back_;
  std::vector<int32_t> in_start_;
  std::vector<int32_t> in_;
};

}  // namespace frostle

#endif  // FROSTLE_PAIRING_PARTS_H_
