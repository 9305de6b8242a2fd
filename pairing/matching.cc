// SPDX-License-Identifier: MIT
#include "pairing/matching.h"

#include <algorithm>

namespace frostle {
namespace {

// Stops a search of PairCounts for pair at its slot or an empty one.
auto Seeking(uint64_t pair) {
  return
      [pair](const auto& slot) { return slot.count == 0 || slot.pair == pair; };
}

}  // namespace

int32_t PairCounts::Get(int32_t giver, int32_t receiver) const {
  const uint64_t pair = PairOf(giver, receiver);
  return table_.Find(HashOfPair(pair), Seeking(pair)).count;
}

void PairCounts::Add(int32_t giver, int32_t receiver, int32_t delta) {
  const uint64_t pair = PairOf(giver, receiver);
  Count& slot = table_.Find(HashOfPair(pair), Seeking(pair));
  slot.pair = pair;
  if ((slot.count += delta) != 0) return;
  // A pair no longer drawn leaves the table, so that it never fills.
  table_.Erase(
      slot, [](const Count& count) { return count.count == 0; },
      [](const Count& count) { return HashOfPair(count.pair); });
}

size_t Matching::BytesFor(size_t lines, size_t people) {
  // The pairing, eleven tables by person, two Remainings and the path.
  return sizeof(int32_t) * (2 * lines + 15 * people + 4);
}

Matching::Matching(const Exclusions& exclusions)
    : exclusions_(exclusions),
      people_(exclusions.people()),
      size_(people_.size()),
      free_givers_(size_),
      free_receivers_(size_),
      giver_cursor_(size_, 0),
      receiver_cursor_(size_, 0) {
  for (int32_t person = 0; person < size_; ++person) {
    free_givers_[person] = free_receivers_[person] = people_.Count(person);
    unpaired_ += people_.Count(person);
  }
  pairing_ = LinePairing(static_cast<size_t>(unpaired_));
}

int32_t Matching::NextFreeGiver(int32_t person) {
  const std::span<const int32_t> lines = people_.Positions(person);
  int32_t& at = giver_cursor_[person];
  while (pairing_.receiver_of[lines[at]] != LinePairing::kNone) ++at;
  return lines[at];
}

int32_t Matching::NextFreeReceiver(int32_t person) {
  const std::span<const int32_t> lines = people_.Positions(person);
  int32_t& at = receiver_cursor_[person];
  while (pairing_.giver_of[lines[at]] != LinePairing::kNone) ++at;
  return lines[at];
}

void Matching::Pair(int32_t giver_line, int32_t receiver_line) {
  pairing_.Pair(giver_line, receiver_line);
  --free_givers_[PersonOf(giver_line)];
  --free_receivers_[PersonOf(receiver_line)];
  --unpaired_;
}

// Each person's lines take the free receivers of the next people on, in
// turn, as far as they may: everyone giving to the next but for the
// exclusions, so that hardly anyone is left.
void Matching::MatchGreedily() {
  Remaining with_free(size_);
  for (int32_t giver = 0; giver < size_; ++giver) {
    const int32_t start = giver + 1 == size_ ? 0 : giver + 1;
    bool wrapped = start == 0;
    for (int32_t receiver = with_free.Next(start); free_givers_[giver] > 0;
         receiver = with_free.Next(receiver + 1)) {
      if (receiver == size_) {
        if (wrapped) break;
        wrapped = true;
        receiver = -1;  // on from 0
        continue;
      }
      if (wrapped && receiver >= start && start > 0) break;
      if (receiver == giver || !Allowed(giver, receiver)) continue;
      while (free_givers_[giver] > 0 && free_receivers_[receiver] > 0) {
        Pair(NextFreeGiver(giver), NextFreeReceiver(receiver));
      }
      if (free_receivers_[receiver] == 0) with_free.Remove(receiver);
    }
  }
}

// The tables of the phases, once a phase is needed: the greedy matching
// seldom leaves one to do.
void Matching::MakePhaseTables() {
  if (!layer_.empty()) return;
  layer_.resize(size_);
  try_next_.resize(size_);
  offer_next_.resize(size_);
  dead_.resize(size_);
}

// Layers from every person with a line left to give: the receivers they
// may give to, the givers of those receivers' lines, and so on, up to the
// first layer of receivers with a free line. False when none is reached.
bool Matching::FindLayers() {
  MakePhaseTables();
  std::fill(layer_.begin(), layer_.end(), -1);
  queue_.clear();
  reached_.clear();
  layer_start_.clear();
  unreached_.Reset(size_);
  for (int32_t person = 0; person < size_; ++person) {
    if (free_givers_[person] > 0) {
      layer_[person] = 0;
      queue_.push_back(person);
    }
  }
  int32_t sink_layer = -1;
  for (size_t head = 0; head < queue_.size(); ++head) {
    const int32_t giver = queue_[head];
    const int32_t layer = layer_[giver];
    if (sink_layer >= 0 && layer > sink_layer) break;
    while (layer_start_.size() <= size_t(layer / 2)) {
      layer_start_.push_back(static_cast<int32_t>(reached_.size()));
    }
    for (int32_t receiver = unreached_.Next(0); receiver < size_;
         receiver = unreached_.Next(receiver + 1)) {
      if (receiver == giver || !Allowed(giver, receiver)) continue;
      unreached_.Remove(receiver);
      reached_.push_back(receiver);
      if (free_receivers_[receiver] > 0) sink_layer = layer + 1;
      if (sink_layer >= 0) continue;
      for (int32_t line : people_.Positions(receiver)) {
        const int32_t next = PersonOf(pairing_.giver_of[line]);
        if (layer_[next] < 0) {
          layer_[next] = layer + 2;
          queue_.push_back(next);
        }
      }
    }
  }
  layer_start_.push_back(static_cast<int32_t>(reached_.size()));
  return sink_layer >= 0;
}

void Matching::StartPhase() {
  const int32_t bands = static_cast<int32_t>(layer_start_.size()) - 1;
  for (int32_t giver : queue_) {
    const int32_t band = layer_[giver] / 2;
    dead_[giver] = band >= bands;
    try_next_[giver] = band < bands ? layer_start_[band] : 0;
  }
  for (int32_t receiver : reached_) offer_next_[receiver] = 0;
  alive_.Reset(static_cast<int32_t>(reached_.size()));
}

// A depth-first search from a free line of root along the layers: from a
// giver to a receiver of the next layer that it may give to, from there to
// the giver of one of its lines, and so on to a free receiver line; then
// each giver on the way takes the receiver after it. False when root leads
// nowhere any more this phase. Givers and receivers found to lead nowhere
// are passed over for the rest of the phase.
bool Matching::ShiftAlongLayers(int32_t root) {
  path_.assign(1, Step{NextFreeGiver(root), LinePairing::kNone});
  while (!path_.empty()) {
    const int32_t giver = PersonOf(path_.back().giver);
    const int32_t layer = layer_[giver];
    const int32_t end = dead_[giver] ? 0 : layer_start_[layer / 2 + 1];
    bool deeper = false;
    for (int32_t at = alive_.Next(try_next_[giver]); at < end;
         at = alive_.Next(at + 1)) {
      try_next_[giver] = at;
      const int32_t receiver = reached_[at];
      if (receiver == giver || !Allowed(giver, receiver)) continue;
      if (free_receivers_[receiver] > 0) {
        ShiftPath(NextFreeReceiver(receiver));
        return true;
      }
      const std::span<const int32_t> lines = people_.Positions(receiver);
      for (int32_t& k = offer_next_[receiver]; k < int32_t(lines.size()); ++k) {
        const int32_t holder = pairing_.giver_of[lines[k]];
        const int32_t next = PersonOf(holder);
        if (layer_[next] == layer + 2 && !dead_[next]) {
          path_.push_back(Step{holder, lines[k]});
          deeper = true;
          break;
        }
      }
      if (deeper) break;
      alive_.Remove(at);
    }
    if (deeper) continue;
    dead_[giver] = 1;
    path_.pop_back();
  }
  return false;
}

void Matching::ShiftPath(int32_t free_receiver) {
  --free_givers_[PersonOf(path_.front().giver)];
  --free_receivers_[PersonOf(free_receiver)];
  --unpaired_;
  int32_t take = free_receiver;
  for (size_t k = path_.size(); k-- > 0;) {
    pairing_.Pair(path_[k].giver, take);
    take = path_[k].held;
  }
  path_.clear();
}

bool Matching::MatchAll() {
  MatchGreedily();
  while (unpaired_ > 0) {
    if (!FindLayers()) return false;
    StartPhase();
    for (size_t k = 0; k < queue_.size() && layer_[queue_[k]] == 0; ++k) {
      const int32_t root = queue_[k];
      while (free_givers_[root] > 0 && ShiftAlongLayers(root)) {
      }
    }
  }
  return true;
}

void Matching::Shortfall(std::vector<int32_t>* group,
                         std::vector<int32_t>* reach) {
  const int32_t root = static_cast<int32_t>(
      std::find_if(free_givers_.begin(), free_givers_.end(),
                   [](int32_t free) { return free > 0; }) -
      free_givers_.begin());
  MakePhaseTables();
  std::fill(layer_.begin(), layer_.end(), -1);
  unreached_.Reset(size_);
  queue_.assign(1, root);
  layer_[root] = 0;
  for (size_t head = 0; head < queue_.size(); ++head) {
    const int32_t giver = queue_[head];
    for (int32_t receiver = unreached_.Next(0); receiver < size_;
         receiver = unreached_.Next(receiver + 1)) {
      if (receiver == giver || !Allowed(giver, receiver)) continue;
      unreached_.Remove(receiver);
      reach->push_back(receiver);
      for (int32_t line : people_.Positions(receiver)) {
        const int32_t next = PersonOf(pairing_.giver_of[line]);
        if (layer_[next] < 0) {
          layer_[next] = 0;
          queue_.push_back(next);
        }
      }
    }
  }
  group->insert(group->end(), queue_.begin(), queue_.end());
}

}  // namespace frostle
