// SPDX-License-Identifier: MIT
#include "pairing/mutual_search.h"

#include <algorithm>
#include <utility>

namespace frostle {
namespace {

// Conflicts before the first restart, and the unit of the later ones.
constexpr uint64_t kFailsPerRestart = 32;

// Luby's sequence 1, 1, 2, 1, 1, 2, 4, 1, ...: its i-th term, from 1.
uint64_t Luby(uint64_t i) {
  for (;;) {
    int k = 1;
    while ((uint64_t{1} << k) - 1 < i) ++k;
    if ((uint64_t{1} << k) - 1 == i) return uint64_t{1} << (k - 1);
    i -= (uint64_t{1} << (k - 1)) - 1;
  }
}

}  // namespace

size_t MutualSearch::BytesFor(const PartGraph& graph) {
  // Three tables by edge (one of bytes); fifteen by person, and Tarjan's
  // five by giver and receiver.
  return (1 + 2 * sizeof(int32_t)) * size_t(graph.edges()) +
         sizeof(int32_t) * 25 * size_t(graph.size());
}

MutualSearch::MutualSearch(const PartGraph& graph, SearchBudget& budget,
                           Mt19937& random)
    : graph_(graph),
      budget_(budget),
      size_(graph.size()),
      open_(graph.edges(), 1),
      flow_(graph.edges(), 0),
      gives_(size_, 0),
      gets_(size_, 0),
      out_open_(size_),
      in_open_(size_),
      weight_(size_, 0),
      random_(random),
      seen_giver_(size_, 0),
      seen_receiver_(size_, 0),
      via_giver_(size_),
      via_receiver_(size_),
      index_(2 * size_),
      low_(2 * size_),
      component_(2 * size_),
      on_stack_(2 * size_) {}

MutualSearch::Outcome MutualSearch::Run() {
  if (!Propagate()) return Outcome::kNone;
  const size_t root = trail_.size();
  for (uint64_t restart = 1;; ++restart) {
    switch (Dive(kFailsPerRestart * Luby(restart))) {
      case Ending::kFound:
        return Outcome::kFound;
      case Ending::kNone:
        return Outcome::kNone;
      case Ending::kOutOfBudget:
        return Outcome::kOutOfBudget;
      case Ending::kRestart:
        break;
    }
    Undo(root);
    choices_.clear();
    Propagate();  // as at the root, which held
  }
}

// Chooses and propagates until every pair is open one way at most (found),
// every branch failed (none), or most_fails conflicts passed (restart).
MutualSearch::Ending MutualSearch::Dive(uint64_t most_fails) {
  uint64_t fails = 0;
  for (;;) {
    if (!budget_.Spend(std::exchange(work_, 0))) return Ending::kOutOfBudget;
    const std::optional<Choice> choice = Choose();
    if (!choice) return Ending::kFound;
    choices_.push_back(*choice);
    TakeFirst(*choice);
    while (!Propagate()) {
      ++fails;
      while (!choices_.empty() && choices_.back().second) {
        Undo(choices_.back().mark);
        choices_.pop_back();
      }
      if (choices_.empty()) return Ending::kNone;
      if (fails >= most_fails) return Ending::kRestart;
      if (!budget_.Spend(std::exchange(work_, 0))) {
        return Ending::kOutOfBudget;
      }
      Choice& last = choices_.back();
      Undo(last.mark);
      last.second = true;
      Close(last.edge);
    }
  }
}

// Restores a full flow, closes the pairs no flow uses and the ways back
// of pairs every flow uses, until nothing changes. False when no flow is
// left.
bool MutualSearch::Propagate() {
  for (;;) {
    if (!Fill()) return false;
    FindComponents();
    const size_t before = trail_.size();
    for (int32_t edge = 0; edge < graph_.edges(); ++edge) {
      if (open_[edge] && component_[graph_.From(edge)] !=
                             component_[size_ + graph_.To(edge)]) {
        Close(edge);
      }
    }
    work_ += graph_.edges();
    if (!CloseOneWays() && trail_.size() == before) return true;
  }
}

// Counts the edges open at each person; where a giver has one left, or a
// receiver, every flow uses it: closes its way back. True when it closed
// any.
bool MutualSearch::CloseOneWays() {
  std::fill(out_open_.begin(), out_open_.end(), 0);
  std::fill(in_open_.begin(), in_open_.end(), 0);
  std::vector<int32_t>& only = queue_;  // edges every flow uses
  only.clear();
  for (int32_t edge = 0; edge < graph_.edges(); ++edge) {
    if (!open_[edge]) continue;
    ++out_open_[graph_.From(edge)];
    ++in_open_[graph_.To(edge)];
  }
  for (int32_t edge = 0; edge < graph_.edges(); ++edge) {
    if (open_[edge] &&
        (out_open_[graph_.From(edge)] == 1 || in_open_[graph_.To(edge)] == 1)) {
      only.push_back(edge);
    }
  }
  work_ += 2 * graph_.edges();
  bool closed = false;
  for (int32_t edge : only) {
    const int32_t back = graph_.Back(edge);
    if (back != PartGraph::kNone && open_[back]) {
      Close(back);
      closed = true;
    }
  }
  return closed;
}

bool MutualSearch::Fill() {
  for (int32_t giver = 0; giver < size_; ++giver) {
    while (gives_[giver] < graph_.Count(giver)) {
      if (!Augment(giver)) return false;
    }
  }
  return true;
}

// A breadth-first search for one more line from root: to an open edge's
// receiver, from a receiver back to those giving to it, up to a receiver
// with a line free. When there is none, everyone it reached could not be
// served: each is weighted for it.
bool MutualSearch::Augment(int32_t root) {
  ++stamp_;
  queue_.assign(1, root);
  seen_giver_[root] = stamp_;
  for (size_t head = 0; head < queue_.size(); ++head) {
    const int32_t giver = queue_[head];
    for (int32_t edge = graph_.OutBegin(giver); edge < graph_.OutEnd(giver);
         ++edge) {
      const int32_t receiver = graph_.To(edge);
      if (!open_[edge] || seen_receiver_[receiver] == stamp_) continue;
      seen_receiver_[receiver] = stamp_;
      via_receiver_[receiver] = edge;
      if (gets_[receiver] < graph_.Count(receiver)) {
        Push(root, receiver);
        return true;
      }
      for (int32_t in : graph_.In(receiver)) {
        const int32_t next = graph_.From(in);
        if (flow_[in] == 0 || seen_giver_[next] == stamp_) continue;
        seen_giver_[next] = stamp_;
        via_giver_[next] = in;
        queue_.push_back(next);
      }
      work_ += graph_.In(receiver).size();
    }
    work_ += graph_.OutEnd(giver) - graph_.OutBegin(giver);
  }
  for (int32_t giver : queue_) ++weight_[giver];
  return false;
}

void MutualSearch::Push(int32_t root, int32_t receiver) {
  ++gets_[receiver];
  for (;;) {
    const int32_t edge = via_receiver_[receiver];
    ++flow_[edge];
    const int32_t giver = graph_.From(edge);
    if (giver == root) break;
    const int32_t before = via_giver_[giver];
    --flow_[before];
    receiver = graph_.To(before);
  }
  ++gives_[root];
}

// Tarjan's components of the residual graph: a giver to the receivers of
// its open edges, a receiver to those who give to it.
void MutualSearch::FindComponents() {
  std::fill(index_.begin(), index_.end(), -1);
  int32_t counter = 0, components = 0;
  const auto enter = [&](int32_t node) {
    index_[node] = low_[node] = counter++;
    stack_.push_back(node);
    on_stack_[node] = 1;
    calls_.push_back({node, node < size_ ? graph_.OutBegin(node) : 0});
  };
  for (int32_t start = 0; start < 2 * size_; ++start) {
    if (index_[start] >= 0) continue;
    enter(start);
    while (!calls_.empty()) {
      auto& [node, cursor] = calls_.back();
      const int32_t next = NextNeighbour(node, cursor);
      if (next >= 0) {
        if (index_[next] < 0) {
          enter(next);
        } else if (on_stack_[next]) {
          low_[node] = std::min(low_[node], index_[next]);
        }
        continue;
      }
      const int32_t done = node;
      calls_.pop_back();
      if (!calls_.empty()) {
        int32_t& parent = low_[calls_.back().first];
        parent = std::min(parent, low_[done]);
      }
      if (low_[done] != index_[done]) continue;
      for (int32_t member = -1; member != done;) {
        member = stack_.back();
        stack_.pop_back();
        on_stack_[member] = 0;
        component_[member] = components;
      }
      ++components;
    }
  }
  work_ += 2 * size_t(size_) + 2 * size_t(graph_.edges());
}

int32_t MutualSearch::NextNeighbour(int32_t node, int32_t& cursor) {
  if (node < size_) {
    while (cursor < graph_.OutEnd(node)) {
      const int32_t edge = cursor++;
      if (open_[edge]) return size_ + graph_.To(edge);
    }
    return -1;
  }
  const std::span<const int32_t> in = graph_.In(node - size_);
  while (cursor < int32_t(in.size())) {
    const int32_t edge = in[cursor++];
    if (flow_[edge] > 0) return graph_.From(edge);
  }
  return -1;
}

// The person of an undecided pair (open both ways) with the fewest
// receivers open for its weight; nullopt when no pair is undecided.
std::optional<MutualSearch::Choice> MutualSearch::Choose() {
  int32_t best = -1;
  for (int32_t edge = 0; edge < graph_.edges(); ++edge) {
    const int32_t back = graph_.Back(edge);
    if (!open_[edge] || back == PartGraph::kNone || !open_[back]) continue;
    const int32_t giver = graph_.From(edge);
    if (best < 0 || uint64_t(out_open_[giver]) * (1 + weight_[best]) <
                        uint64_t(out_open_[best]) * (1 + weight_[giver])) {
      best = giver;
    }
  }
  work_ += graph_.edges();
  if (best < 0) return std::nullopt;
  // Receivers whose way back is closed first, then the others; one of the
  // first kind found at random.
  std::vector<int32_t>& safe = queue_;
  std::vector<int32_t> undecided;
  safe.clear();
  for (int32_t edge = graph_.OutBegin(best); edge < graph_.OutEnd(best);
       ++edge) {
    if (!open_[edge]) continue;
    const int32_t back = graph_.Back(edge);
    (back == PartGraph::kNone || !open_[back] ? safe : undecided)
        .push_back(edge);
  }
  const bool assign = graph_.Count(best) == 1;
  const std::vector<int32_t>& from = assign && !safe.empty() ? safe : undecided;
  const int32_t edge = from[random_() % from.size()];
  return Choice{trail_.size(), edge, assign, false};
}

// Assigns the giver of a one-line person to the receiver, or closes the
// way back of a pair.
void MutualSearch::TakeFirst(const Choice& choice) {
  if (!choice.assign) {
    Close(graph_.Back(choice.edge));
    return;
  }
  const int32_t giver = graph_.From(choice.edge);
  for (int32_t edge = graph_.OutBegin(giver); edge < graph_.OutEnd(giver);
       ++edge) {
    if (edge != choice.edge) Close(edge);
  }
}

void MutualSearch::Close(int32_t edge) {
  if (!open_[edge]) return;
  open_[edge] = 0;
  trail_.push_back(edge);
  if (const int32_t flow = std::exchange(flow_[edge], 0); flow > 0) {
    gives_[graph_.From(edge)] -= flow;
    gets_[graph_.To(edge)] -= flow;
  }
}

void MutualSearch::Undo(size_t mark) {
  while (trail_.size() > mark) {
    open_[trail_.back()] = 1;
    trail_.pop_back();
  }
}

void PairLines(const PartGraph& graph, const People& people,
               std::span<const int32_t> flow, LinePairing& pairing) {
  std::vector<int32_t> next_line(graph.size(), 0);
  for (int32_t giver = 0; giver < graph.size(); ++giver) {
    const auto lines = people.Positions(graph.Person(giver));
    size_t given = 0;
    for (int32_t edge = graph.OutBegin(giver); edge < graph.OutEnd(giver);
         ++edge) {
      const int32_t receiver = graph.To(edge);
      const auto targets = people.Positions(graph.Person(receiver));
      for (int32_t k = 0; k < flow[edge]; ++k) {
        pairing.Pair(lines[given++], targets[next_line[receiver]++]);
      }
    }
  }
}

}  // namespace frostle
