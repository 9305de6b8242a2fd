// SPDX-License-Identifier: MIT
#include "party/parts.h"

#include <algorithm>
#include <numeric>

#include "party/remaining.h"

namespace frostle {
namespace {

// A step of an iterative depth-first search: the node and where its next
// neighbour is looked for.
struct Frame {
  int32_t node;
  int32_t next;
};

// The most people a PartGraph holds.
constexpr size_t kMostGraphPeople = 4096;

}  // namespace

size_t Parts::BytesFor(size_t people) {
  // Six tables by person, the searches' four, the finishing order and the
  // joining of components (two each), and the lines of each part.
  return sizeof(int32_t) * (16 * people + 4) + sizeof(int64_t) * people;
}

Parts::Parts(const Exclusions& exclusions, const LinePairing& pairing)
    : exclusions_(exclusions), people_(exclusions.people()) {
  std::vector<int32_t> order;
  order.reserve(2 * size_t(people_.size()));
  FinishingOrder(pairing, order);
  Components(pairing, order);
  Join();
}

// Kosaraju's first search, on the residual graph: a giver goes to each
// receiver it may give to, a receiver to the givers of its lines. Puts the
// givers (as themselves) and receivers (as people.size() + themselves) in
// order, each after all it reaches.
void Parts::FinishingOrder(const LinePairing& pairing,
                           std::vector<int32_t>& order) {
  const int32_t size = people_.size();
  Remaining unreached(size);  // receivers
  std::vector<char> seen(size, 0);
  std::vector<Frame> stack;
  const auto search = [&](int32_t start) {
    stack.push_back({start, 0});
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.node < size) {
        const int32_t giver = top.node;
        int32_t receiver = unreached.Next(top.next);
        while (receiver < size &&
               (receiver == giver || !exclusions_.Allowed(giver, receiver))) {
          receiver = unreached.Next(receiver + 1);
        }
        if (receiver < size) {
          top.next = receiver + 1;
          unreached.Remove(receiver);
          stack.push_back({size + receiver, 0});
          continue;
        }
      } else {
        const auto lines = people_.Positions(top.node - size);
        int32_t giver = -1;
        while (giver < 0 && top.next < int32_t(lines.size())) {
          giver = people_.At(pairing.giver_of[lines[top.next++]]);
          if (seen[giver]) giver = -1;
        }
        if (giver >= 0) {
          seen[giver] = 1;
          stack.push_back({giver, 0});
          continue;
        }
      }
      order.push_back(top.node);
      stack.pop_back();
    }
  };
  for (int32_t giver = 0; giver < size; ++giver) {
    if (!seen[giver]) {
      seen[giver] = 1;
      search(giver);
    }
  }
  for (int32_t receiver; (receiver = unreached.Next(0)) < size;) {
    unreached.Remove(receiver);
    search(size + receiver);
  }
}

// Kosaraju's second search, on the reversed graph, in reverse finishing
// order: a giver goes to the receivers of its lines, a receiver to each
// giver who may give to it. Each search numbers one component.
void Parts::Components(const LinePairing& pairing,
                       const std::vector<int32_t>& order) {
  const int32_t size = people_.size();
  giver_component_.assign(size, -1);
  receiver_component_.assign(size, -1);
  Remaining unreached(size);  // givers
  std::vector<Frame> stack;
  for (size_t k = order.size(); k-- > 0;) {
    const int32_t start = order[k];
    int32_t& own = start < size ? giver_component_[start]
                                : receiver_component_[start - size];
    if (own >= 0) continue;
    const int32_t component = components_++;
    own = component;
    if (start < size) unreached.Remove(start);
    stack.push_back({start, 0});
    while (!stack.empty()) {
      Frame& top = stack.back();
      int32_t next = -1;
      if (top.node < size) {
        const auto lines = people_.Positions(top.node);
        while (next < 0 && top.next < int32_t(lines.size())) {
          next = people_.At(pairing.receiver_of[lines[top.next++]]);
          if (receiver_component_[next] >= 0) next = -1;
        }
        if (next >= 0) {
          receiver_component_[next] = component;
          next += size;
        }
      } else {
        const int32_t receiver = top.node - size;
        int32_t giver = unreached.Next(top.next);
        while (giver < size &&
               (giver == receiver || !exclusions_.Allowed(giver, receiver))) {
          giver = unreached.Next(giver + 1);
        }
        if (giver < size) {
          top.next = giver + 1;
          unreached.Remove(giver);
          giver_component_[giver] = component;
          next = giver;
        }
      }
      if (next >= 0) {
        stack.push_back({next, 0});
      } else {
        stack.pop_back();
      }
    }
  }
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
