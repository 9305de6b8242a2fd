// SPDX-License-Identifier: MIT
#include "pairing/parts.h"

#include <algorithm>
#include <numeric>

#include "pairing/remaining.h"

namespace frostle {
namespace {

// One of Kosaraju's depth-first searches, over the residual graph of a
// perfect matching or over its reverse. Nodes are the givers (0 to n - 1)
// and the receivers (n to 2n - 1). Forward, a giver goes to each receiver
// it may give to and a receiver to the givers of its lines; reversed, a
// giver goes to the receivers of its lines and a receiver to each giver
// who may give to it. The side that may go to anyone but a few exclusions
// is searched through a Remaining of the people it has not reached, so
// that the search costs the people, the lines and the exclusions.
class Search {
 public:
  Search(const Exclusions& exclusions, const LinePairing& pairing,
         bool reversed)
      : exclusions_(exclusions),
        people_(exclusions.people()),
        pairing_(pairing),
        reversed_(reversed),
        size_(people_.size()),
        unreached_(size_),
        reached_(2 * size_t(size_), 0) {}

  bool Reached(int32_t node) const { return reached_[node]; }

  // Searches from start, not reached yet; calls done with each node once
  // all it reaches are done.
  template <typename Done>
  void From(int32_t start, Done&& done) {
    Reach(start);
    stack_.push_back({start, 0});
    while (!stack_.empty()) {
      const int32_t next = NextNeighbour(stack_.back());
      if (next >= 0) {
        Reach(next);
        stack_.push_back({next, 0});
        continue;
      }
      done(stack_.back().node);
      stack_.pop_back();
    }
  }

 private:
  // A step of the search: a node and where its next neighbour is looked
  // for.
  struct Frame {
    int32_t node;
    int32_t next;
  };

  void Reach(int32_t node) {
    reached_[node] = 1;
    if ((node < size_) == reversed_) unreached_.Remove(node % size_);
  }

  // The next neighbour of the frame's node not reached yet, or -1.
  int32_t NextNeighbour(Frame& frame) {
    const bool giver = frame.node < size_;
    const int32_t person = frame.node % size_;
    if (giver == reversed_) {
      // To the other end of each of its lines.
      const auto lines = people_.Positions(person);
      while (frame.next < int32_t(lines.size())) {
        const int32_t line = lines[frame.next++];
        const int32_t other =
            giver ? size_ + people_.At(pairing_.receiver_of[line])
                  : people_.At(pairing_.giver_of[line]);
        if (!reached_[other]) return other;
      }
      return -1;
    }
    // To anyone who may be given to, or may give, not reached yet.
    for (int32_t other = unreached_.Next(frame.next); other < size_;
         other = unreached_.Next(other + 1)) {
      if (other != person && (giver ? exclusions_.Allowed(person, other)
                                    : exclusions_.Allowed(other, person))) {
        frame.next = other + 1;
        return giver ? size_ + other : other;
      }
    }
    return -1;
  }

  const Exclusions& exclusions_;
  const People& people_;
  const LinePairing& pairing_;
  const bool reversed_;
  const int32_t size_;
  Remaining unreached_;  // of the side that goes to nearly everyone
  std::vector<char> reached_;
  std::vector<Frame> stack_;
};

// The most people a PartGraph holds.
constexpr size_t kMostGraphPeople = 4096;

}  // namespace

size_t Parts::BytesFor(size_t people) {
  // Two tables by person and part, the finishing order (two a person), a
  // search's four, and the joining of components.
  return sizeof(int32_t) * (14 * people + 4) + sizeof(int64_t) * people;
}

Parts::Parts(const Exclusions& exclusions, const LinePairing& pairing)
    : exclusions_(exclusions), people_(exclusions.people()) {
  const int32_t size = people_.size();
  std::vector<int32_t> order;
  order.reserve(2 * size_t(size));
  {
    Search forward(exclusions, pairing, /*reversed=*/false);
    for (int32_t node = 0; node < 2 * size; ++node) {
      if (forward.Reached(node)) continue;
      forward.From(node, [&](int32_t done) { order.push_back(done); });
    }
  }
  giver_component_.assign(size, -1);
  receiver_component_.assign(size, -1);
  Search backward(exclusions, pairing, /*reversed=*/true);
  for (size_t k = order.size(); k-- > 0;) {
    if (backward.Reached(order[k])) continue;
    const int32_t component = components_++;
    backward.From(order[k], [&](int32_t done) {
      (done < size ? giver_component_[done]
                   : receiver_component_[done - size]) = component;
    });
  }
  Join();
}

// A person gives in one component and receives in another: the two belong
// to one part. Numbers the parts in the order of their first people.
void Parts::Join() {
  std::vector<int32_t> parent(components_);
  std::iota(parent.begin(), parent.end(), 0);
  const auto root = [&](int32_t c) {
    while (parent[c] != c) c = parent[c] = parent[parent[c]];
    return c;
  };
  const int32_t size = people_.size();
  for (int32_t person = 0; person < size; ++person) {
    parent[root(giver_component_[person])] = root(receiver_component_[person]);
  }
  std::vector<int32_t> label(components_, -1);
  part_of_.resize(size);
  int32_t parts = 0;
  for (int32_t person = 0; person < size; ++person) {
    int32_t& part = label[root(giver_component_[person])];
    if (part < 0) part = parts++;
    part_of_[person] = part;
  }
  start_.assign(parts + 1, 0);
  lines_.assign(parts, 0);
  for (int32_t person = 0; person < size; ++person) {
    ++start_[part_of_[person] + 1];
    lines_[part_of_[person]] += people_.Count(person);
  }
  std::partial_sum(start_.begin(), start_.end(), start_.begin());
  members_.resize(size);
  std::vector<int32_t> at(start_.begin(), start_.end() - 1);
  for (int32_t person = 0; person < size; ++person) {
    members_[at[part_of_[person]]++] = person;
  }
}

size_t PartGraph::BytesFor(size_t people, size_t edges) {
  return sizeof(int32_t) * (4 * people + 2 + 5 * edges);
}

bool PartGraph::Fits(const Parts& parts, int32_t part) {
  return parts.Members(part).size() <= kMostGraphPeople;
}

int64_t PartGraph::Edges(const Parts& parts, int32_t part) {
  const std::span<const int32_t> members = parts.Members(part);
  int64_t edges = 0;
  for (int32_t giver : members) {
    for (int32_t receiver : members) edges += parts.Usable(giver, receiver);
  }
  return edges;
}

PartGraph::PartGraph(const Exclusions& exclusions, const Parts& parts,
                     int32_t part) {
  const std::span<const int32_t> members = parts.Members(part);
  people_.assign(members.begin(), members.end());
  const int32_t size = static_cast<int32_t>(people_.size());
  out_start_.push_back(0);
  for (int32_t giver = 0; giver < size; ++giver) {
    counts_.push_back(exclusions.people().Count(people_[giver]));
    for (int32_t receiver = 0; receiver < size; ++receiver) {
      if (parts.Usable(people_[giver], people_[receiver])) {
        from_.push_back(giver);
        to_.push_back(receiver);
      }
    }
    out_start_.push_back(static_cast<int32_t>(to_.size()));
  }
  back_.assign(to_.size(), kNone);
  in_start_.assign(size + 1, 0);
  for (int32_t edge = 0; edge < edges(); ++edge) {
    const int32_t* begin = to_.data() + OutBegin(to_[edge]);
    const int32_t* end = to_.data() + OutEnd(to_[edge]);
    const int32_t* found = std::lower_bound(begin, end, from_[edge]);
    if (found != end && *found == from_[edge]) back_[edge] = found - to_.data();
    ++in_start_[to_[edge] + 1];
  }
  std::partial_sum(in_start_.begin(), in_start_.end(), in_start_.begin());
  in_.resize(to_.size());
  std::vector<int32_t> at(in_start_.begin(), in_start_.end() - 1);
  for (int32_t edge = 0; edge < edges(); ++edge) in_[at[to_[edge]]++] = edge;
}

}  // namespace frostle
