// SPDX-License-Identifier: MIT
#include "pairing/fair_chain.h"

#include <algorithm>
#include <utility>

#include "draw/random_source.h"

namespace frostle {

bool KeepsMove(int64_t more, int32_t odds) {
  // Past this many, the chance is nil.
  constexpr int64_t kMostWeighed = 15;
  if (more <= 0) return true;
  if (more > kMostWeighed) return false;
  for (int64_t pair = 0; pair < more; ++pair) {
    if (RandomBelow(odds) != 0) return false;
  }
  return true;
}

namespace {

// Moves drawn ahead of the one made, so that the memory of their slots is
// asked for before it is needed.
constexpr uint64_t kAhead = 32;

// Exchanges tried for each line of a random start that breaks the pairing,
// and rounds over them.
constexpr int kRepairTries = 64;
constexpr int kRepairRounds = 8;

// Steps spent between two looks at the budget.
constexpr uint64_t kStepsBetweenLooks = 4096;

}  // namespace

size_t FairChain::Choices(const PartGraph& graph) {
  size_t choices = 0;
  for (int32_t edge = 0; edge < graph.edges(); ++edge) {
    choices += size_t(graph.Count(graph.To(edge)));
  }
  return choices;
}

size_t FairChain::BytesFor(size_t lines) {
  // The slots, a copy of them and the broken ones; by slot its last tour
  // and what a tour moved.
  return (3 * sizeof(Slot) + sizeof(uint32_t) + sizeof(Moved)) * lines;
}

FairChain::FairChain(const Exclusions& exclusions, const LinePairing& pairing,
                     std::span<const int32_t> lines, const PartGraph* graph,
                     std::span<int32_t> slot_of, MemoryBudget& budget)
    : exclusions_(exclusions),
      people_(exclusions.people()),
      graph_(graph),
      budget_(budget),
      lines_(lines),
      slot_of_(slot_of),
      toured_(lines.size(), 0),
      no_mutual_(exclusions.no_mutual()),
      odds_(static_cast<int32_t>(std::max<size_t>(4, lines.size()))) {
  slots_.reserve(lines.size());
  for (int32_t line : lines) {
    const int32_t receiver = pairing.receiver_of[line];
    const int32_t giver = people_.At(line);
    slot_of_[receiver] = static_cast<int32_t>(slots_.size());
    // A walk with a graph seldom meets a pair it may not make.
    const uint64_t shut = graph ? ~uint64_t{0} : exclusions_.Shut(giver);
    slots_.push_back(
        {giver, graph ? graph->LocalOf(giver) : -1, 0, 0, 0, shut});
    Receive(slots_.back(), receiver);
  }
  if (graph) {
    choices_.reserve(Choices(*graph));
    choice_edges_.reserve(choices_.capacity());
    for (int32_t giver = 0; giver < graph->size(); ++giver) {
      choice_start_.push_back(static_cast<int32_t>(choices_.size()));
      for (int32_t edge = graph->OutBegin(giver); edge < graph->OutEnd(giver);
           ++edge) {
        const auto lines = people_.Positions(graph->Person(graph->To(edge)));
        choices_.insert(choices_.end(), lines.begin(), lines.end());
        choice_edges_.insert(choice_edges_.end(), lines.size(), edge);
      }
    }
    choice_start_.push_back(static_cast<int32_t>(choices_.size()));
  }
  if (no_mutual_) Tally();
}

// Counts the pairs of people of the slots afresh: by edge of the graph,
// else in a PairCounts.
void FairChain::Tally() {
  if (graph_) {
    edge_counts_.assign(graph_->edges(), 0);
  } else {
    counts_.reset();
    counts_.emplace(slots_.size(), budget_);
  }
  mutual_pairs_ = 0;
  for (int32_t at = 0; at < int32_t(slots_.size()); ++at) Count(&at, 1, 1);
}

void FairChain::Count(const int32_t* at, int count, int32_t delta) {
  if (graph_) {
    for (int k = 0; k < count; ++k) {
      const int32_t edge = slots_[at[k]].edge;
      const int32_t before = edge_counts_[edge];
      edge_counts_[edge] += delta;
      const int32_t back = graph_->Back(edge);
      if ((before == 0) != (before + delta == 0) && back != PartGraph::kNone &&
          edge_counts_[back] > 0) {
        mutual_pairs_ += before == 0 ? 1 : -1;
      }
    }
    return;
  }
  PairCounts& counts = *counts_;
  for (int k = 0; k < count; ++k) {
    const Slot& slot = slots_[at[k]];
    const int32_t before = counts.Get(slot.giver, slot.receiver);
    counts.Add(slot.giver, slot.receiver, delta);
    if (slot.giver != slot.receiver && (before == 0) != (before + delta == 0) &&
        counts.Get(slot.receiver, slot.giver) > 0) {
      mutual_pairs_ += before == 0 ? 1 : -1;
    }
  }
}

bool FairChain::Breaks(int32_t at) const {
  const Slot& slot = slots_[at];
  if (!MayGive(slot, slot.receiver)) return true;
  if (!no_mutual_) return false;
  if (!graph_) return counts_->Get(slot.receiver, slot.giver) > 0;
  const int32_t back = graph_->Back(slot.edge);
  return back != PartGraph::kNone && edge_counts_[back] > 0;
}

bool FairChain::MayGive(const Slot& slot, int32_t receiver) const {
  return Exclusions::Clear(slot.shut, receiver) ||
         exclusions_.Allowed(slot.giver, receiver);
}

// slot gives to line from now on, along edge when known.
void FairChain::Receive(Slot& slot, int32_t line, int32_t edge) {
  slot.line = line;
  slot.receiver = people_.At(line);
  if (!graph_) return;
  if (edge != PartGraph::kNone) {
    slot.edge = edge;
    return;
  }
  const int32_t receiver = graph_->LocalOf(slot.receiver);
  slot.edge = PartGraph::kNone;
  for (int32_t edge = graph_->OutBegin(slot.local);
       edge < graph_->OutEnd(slot.local); ++edge) {
    if (graph_->To(edge) == receiver) slot.edge = edge;
  }
}

// Each slot of at takes the receiver of the next, steps times over.
void FairChain::Turn(const int32_t* at, int count, int steps) {
  if (no_mutual_) Count(at, count, -1);
  for (int step = 0; step < steps; ++step) {
    const int32_t first = slots_[at[0]].line;
    for (int k = 0; k + 1 < count; ++k) {
      Receive(slots_[at[k]], slots_[at[k + 1]].line);
    }
    Receive(slots_[at[count - 1]], first);
  }
  for (int k = 0; k < count; ++k) slot_of_[slots_[at[k]].line] = at[k];
  if (no_mutual_) Count(at, count, 1);
}

// Each slot of at takes the receiver of the next, the last the first's,
// when every new pair may be made and, if strict, none gives back.
bool FairChain::Rotate(const int32_t* at, int count, bool strict) {
  for (int k = 0; k < count; ++k) {
    const Slot& next = slots_[at[(k + 1) % count]];
    if (!MayGive(slots_[at[k]], next.receiver)) return false;
  }
  Turn(at, count, 1);
  if (!strict || !no_mutual_) return true;
  for (int k = 0; k < count; ++k) {
    if (Breaks(at[k])) {
      Turn(at, count, count - 1);  // back
      return false;
    }
  }
  return true;
}

// A swap or a turn of three: with --no-mutual, one that makes k more pairs
// of people giving to each other is kept with chance 1/w^k.
void FairChain::Move(const int32_t* at, int count) {
  const int64_t before = mutual_pairs_;
  if (!Rotate(at, count, /*strict=*/false)) return;
  if (!KeepsMove(mutual_pairs_ - before, odds_)) {
    Turn(at, count, count - 1);
    return;
  }
  redrawn_ += count;
}

// Slot at takes the choice's line, which nobody else holds then.
void FairChain::Give(int32_t at, Choice choice) {
  Receive(slots_[at], choice.line, choice.edge);
  slot_of_[choice.line] = at;
  if (no_mutual_) Count(&at, 1, 1);
}

// A line that slot's giver may give to, each equally likely; steps counts
// the lines looked at.
FairChain::Choice FairChain::Pick(const Slot& slot, uint64_t& steps) {
  if (!graph_) {
    const int32_t size = static_cast<int32_t>(lines_.size());
    for (;; ++steps) {
      const int32_t line = lines_[RandomBelow(size)];
      if (MayGive(slot, people_.At(line))) {
        return {line, PartGraph::kNone};
      }
    }
  }
  const int32_t begin = choice_start_[slot.local];
  const int32_t at = begin + RandomBelow(choice_start_[slot.local + 1] - begin);
  return {choices_[at], choice_edges_[at]};
}

// A tour from slot first (see the class), taken back when it takes more
// than a bound of hops (a tour and its reverse take as many, so that stays
// fair). With --no-mutual each step that makes k more pairs of people
// giving to each other is kept with chance 1/w^k, else the giver without
// a receiver draws again: the steps keep the weights of the pairings
// between which the tour passes, and so does the tour. Gives the steps it
// took.
uint64_t FairChain::Tour(int32_t first) {
  ++tour_;
  moved_.clear();
  const int32_t given_up = slots_[first].line;
  toured_[first] = tour_;
  moved_.push_back({first, given_up, slots_[first].edge});
  if (no_mutual_) Count(&first, 1, -1);
  const uint64_t most = 16 * uint64_t(slots_.size()) + 1024;
  int32_t taker = first;
  uint64_t steps = 0;  // and the lines Pick looked at, for the budget
  for (uint64_t hop = 0; hop < most; ++hop) {
    ++steps;
    const int64_t before = mutual_pairs_;
    const Choice choice = Pick(slots_[taker], steps);
    const int32_t line = choice.line;
    if (line == given_up) {
      Give(taker, choice);
      if (KeepsMove(mutual_pairs_ - before, odds_)) {
        redrawn_ += moved_.size();
        return steps;
      }
      if (no_mutual_) Count(&taker, 1, -1);
      slot_of_[line] = -1;
      continue;
    }
    const int32_t holder = slot_of_[line];
    if (toured_[holder] != tour_) {
      toured_[holder] = tour_;
      moved_.push_back({holder, line, slots_[holder].edge});
    }
    if (no_mutual_) Count(&holder, 1, -1);
    Give(taker, choice);
    if (KeepsMove(mutual_pairs_ - before, odds_)) {
      taker = holder;
      continue;
    }
    // Back: the holder keeps its line.
    if (no_mutual_) Count(&taker, 1, -1);
    slot_of_[line] = holder;
    if (no_mutual_) Count(&holder, 1, 1);
  }
  Untour(taker);
  return steps;
}

// Gives every slot the tour moved its receiver back; without is the one
// left without a receiver, or -1.
void FairChain::Untour(int32_t without) {
  if (no_mutual_) {
    for (const Moved& moved : moved_) {
      if (moved.at != without) Count(&moved.at, 1, -1);
    }
  }
  for (const Moved& moved : moved_) {
    Receive(slots_[moved.at], moved.line, moved.edge);
    slot_of_[moved.line] = moved.at;
  }
  if (no_mutual_) {
    for (const Moved& moved : moved_) Count(&moved.at, 1, 1);
  }
}

bool FairChain::Scramble() {
  const std::vector<Slot> before = slots_;
  for (size_t k = slots_.size(); k > 1; --k) {
    Slot& a = slots_[k - 1];
    Slot& b = slots_[RandomBelow(int32_t(k))];
    std::swap(a.line, b.line);
    std::swap(a.receiver, b.receiver);
  }
  for (size_t k = 0; k < slots_.size(); ++k) {
    slot_of_[slots_[k].line] = static_cast<int32_t>(k);
  }
  if (no_mutual_) Tally();
  if (Repair()) return true;
  slots_ = before;
  for (size_t k = 0; k < slots_.size(); ++k) {
    slot_of_[slots_[k].line] = static_cast<int32_t>(k);
  }
  if (no_mutual_) Tally();
  return false;
}

// Swaps each slot that breaks the pairing with random others until it
// does not, going over them again while that helps.
bool FairChain::Repair() {
  const int32_t size = static_cast<int32_t>(slots_.size());
  std::vector<int32_t> broken;
  for (int32_t at = 0; at < size; ++at) {
    if (Breaks(at)) broken.push_back(at);
  }
  repaired_ = static_cast<int64_t>(broken.size());
  for (int round = 0; round < kRepairRounds && !broken.empty(); ++round) {
    for (int32_t at : broken) {
      for (int tried = 0; tried < kRepairTries && Breaks(at); ++tried) {
        const int32_t two[] = {at, RandomBelow(size)};
        if (two[0] != two[1]) Rotate(two, 2, /*strict=*/true);
      }
    }
    broken.clear();
    for (int32_t at = 0; at < size; ++at) {
      if (Breaks(at)) broken.push_back(at);
    }
  }
  return broken.empty();
}

// Each move is drawn kAhead moves before it is made.
bool FairChain::Run(uint64_t moves, uint32_t tour_odds, SearchBudget& budget) {
  const int32_t size = static_cast<int32_t>(slots_.size());
  struct Plan {
    int count;  // 1: a tour
    int32_t at[3];
  } plans[kAhead];
  const auto plan = [&](uint64_t move) {
    Plan& next = plans[move % kAhead];
    if (tour_odds > 0 && RandomBelow(int32_t(tour_odds)) == 0) {
      next.count = 1;
    } else {
      next.count = RandomBelow(3) < 2 ? 2 : 3;
    }
    for (int k = 0; k < next.count; ++k) {
      next.at[k] = RandomBelow(size);
      __builtin_prefetch(&slots_[next.at[k]], 1);
    }
  };
  for (uint64_t move = 0; move < kAhead; ++move) plan(move);
  uint64_t spent = 0;
  for (uint64_t move = 0, counted = 0; counted < moves; ++move) {
    const Plan now = plans[move % kAhead];
    plan(move + kAhead);
    const int32_t* at = now.at;
    ++spent;
    if (now.count == 1) {
      spent += Tour(at[0]);
    } else if (at[0] != at[1] &&
               (now.count == 2 || (at[2] != at[0] && at[2] != at[1]))) {
      Move(at, now.count);
    }
    if (mutual_pairs_ == 0) ++counted;
    if (spent >= kStepsBetweenLooks) {
      if (!budget.Spend(spent) && counted < moves) return false;
      spent = 0;
    }
  }
  budget.Spend(spent);
  return true;
}

std::optional<double> FairChain::Pilot(uint32_t tour_odds,
                                       SearchBudget& budget) {
  constexpr uint64_t kPilotMoves = 64;
  const std::vector<Slot> start = slots_;
  redrawn_ = 0;
  const bool ran = Run(kPilotMoves, tour_odds, budget);
  const double redrawn = double(std::max<uint64_t>(redrawn_, 1)) / kPilotMoves;
  slots_ = start;
  for (size_t k = 0; k < slots_.size(); ++k) {
    slot_of_[slots_[k].line] = static_cast<int32_t>(k);
  }
  if (no_mutual_) Tally();
  if (!ran) return std::nullopt;
  return redrawn;
}

void FairChain::WriteTo(LinePairing& pairing) const {
  for (size_t k = 0; k < slots_.size(); ++k) {
    pairing.Pair(lines_[k], slots_[k].line);
  }
}

}  // namespace frostle
