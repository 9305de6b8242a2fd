// SPDX-License-Identifier: MIT
#include "pairing/listing.h"

#include <algorithm>
#include <cstdint>

namespace frostle {

Listing::Listing(const PartGraph& graph, const People& people,
                 const LinePairing& pairing, bool no_mutual)
    : graph_(graph),
      people_(people),
      no_mutual_(no_mutual),
      used_(graph.edges(), 0),
      via_(graph.size()),
      via_edge_(graph.size()),
      holding_(graph.size()) {
  for (int32_t giver = 0; giver < graph.size(); ++giver) {
    for (int32_t line : people.Positions(graph.Person(giver))) {
      giver_.push_back(giver);
      line_.push_back(line);
      const int32_t receiver =
          graph.LocalOf(people.At(pairing.receiver_of[line]));
      start_.push_back(EdgeTo(giver, receiver));
    }
  }
}

int32_t Listing::EdgeTo(int32_t giver, int32_t receiver) const {
  for (int32_t edge = graph_.OutBegin(giver); edge < graph_.OutEnd(giver);
       ++edge) {
    if (graph_.To(edge) == receiver) return edge;
  }
  return PartGraph::kNone;
}

std::optional<int64_t> Listing::Count(int64_t most, int64_t most_steps) {
  assign_ = start_;
  found_ = 0;
  stop_at_ = most + 1;
  steps_left_ = most_steps;
  if (!Visit(0)) return std::nullopt;
  return found_;
}

void Listing::Take(int64_t index, LinePairing& pairing) {
  assign_ = start_;
  found_ = 0;
  stop_at_ = index + 1;
  steps_left_ = INT64_MAX;
  Visit(0);
  std::vector<int32_t> next_line(graph_.size(), 0);
  for (size_t slot = 0; slot < line_.size(); ++slot) {
    const int32_t receiver = graph_.To(assign_[slot]);
    pairing.Pair(line_[slot], people_.Positions(graph_.Person(
                                  receiver))[next_line[receiver]++]);
  }
}

// Every way on from slot, the slots before it given; false once stop_at_
// pairings are found or the steps are spent. assign_ is a whole pairing
// that keeps the slots before slot, and stays one.
bool Listing::Visit(size_t slot) {
  if (--steps_left_ < 0) return false;
  if (slot == line_.size()) return ++found_ < stop_at_;
  const int32_t giver = giver_[slot];
  for (int32_t edge = graph_.OutBegin(giver); edge < graph_.OutEnd(giver);
       ++edge) {
    const int32_t back = graph_.Back(edge);
    if (no_mutual_ && back != PartGraph::kNone && used_[back] > 0) continue;
    if (assign_[slot] != edge &&
        !Reroute(slot + 1, graph_.To(edge), graph_.To(assign_[slot]))) {
      if (steps_left_ < 0) return false;
      continue;
    }
    assign_[slot] = edge;
    ++used_[edge];
    const bool go_on = Visit(slot + 1);
    --used_[edge];
    if (!go_on) return false;
  }
  return true;
}

// Once a slot before from gives to over instead of under: moves one of the
// slots from on that gives to over to another receiver, and so on along
// the shortest way, until one moves to under. False when there is none.
bool Listing::Reroute(size_t from, int32_t over, int32_t under) {
  for (auto& slots : holding_) slots.clear();
  for (size_t slot = from; slot < line_.size(); ++slot) {
    holding_[graph_.To(assign_[slot])].push_back(static_cast<int32_t>(slot));
  }
  steps_left_ -= static_cast<int64_t>(line_.size() - from) + graph_.size();
  std::fill(via_.begin(), via_.end(), PartGraph::kNone);
  queue_.assign(1, over);
  via_[over] = INT32_MAX;  // reached, where the way starts
  for (size_t next = 0; next < queue_.size(); ++next) {
    for (int32_t slot : holding_[queue_[next]]) {
      const int32_t giver = giver_[slot];
      steps_left_ -= graph_.OutEnd(giver) - graph_.OutBegin(giver);
      for (int32_t edge = graph_.OutBegin(giver); edge < graph_.OutEnd(giver);
           ++edge) {
        const int32_t to = graph_.To(edge);
        if (via_[to] != PartGraph::kNone) continue;
        via_[to] = slot;
        via_edge_[to] = edge;
        if (to != under) {
          queue_.push_back(to);
          continue;
        }
        for (int32_t at = under; at != over;) {
          const int32_t mover = via_[at];
          const int32_t left = graph_.To(assign_[mover]);
          assign_[mover] = via_edge_[at];
          at = left;
        }
        return true;
      }
    }
  }
  return false;
}

}  // namespace frostle
