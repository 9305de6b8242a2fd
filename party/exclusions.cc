// SPDX-License-Identifier: MIT
#include "party/exclusions.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string_view>

#include "party/quote.h"

namespace frostle {
namespace {

// The giver fills the high half, so sorting pairs orders them by giver, then receiver, which
// Seal() and Avoided() rely on.
uint64_t Pair(int32_t giver, int32_t receiver) {
  return uint64_t(uint32_t(giver)) << 32 | uint32_t(receiver);
}

uint64_t Reversed(uint64_t pair) { return pair << 32 | pair >> 32; }

// Where pair's search begins in a table of mask + 1 slots.
size_t Home(uint64_t pair, size_t mask) {
  return (pair * 0x9E3779B97F4A7C15u) >> 20 & mask;
}

}  // namespace

Exclusions::Exclusions(const People& people, bool no_mutual,
                       MemoryBudget& budget)
    : people_(people), no_mutual_(no_mutual), budget_(budget) {}

// The budget is asked first: if it throws, charged_ still counts only what was granted.
void Exclusions::Charge(size_t bytes) {
  budget_.Charge(bytes);
  charged_ += bytes;
}

void Exclusions::ReadAvoidFile(
    NamesFile& file, const std::function<void(const std::string&)>& warn) {
  SenderList lines;
  ReceiverList unused;
  std::vector<int64_t> numbers;
  ReadNames(file, lines, unused, &numbers);
  Charge(sizeof(uint64_t) * lines.size());
  pairs_.reserve(pairs_.size() + lines.size());
  const std::string where = Quoted(file.path()) + ", line ";
  // Lines are taken kChunk at a time, so that People can look up all
  // their names together, asking for their memory ahead.
  constexpr size_t kChunk = 64;
  std::string_view names[2 * kChunk];
  std::optional<int32_t> persons[2 * kChunk];
  int64_t chunk_numbers[kChunk];
  size_t k = 0, taken = 0;
  const auto take_chunk = [&] {
    people_.FindAll({names, 2 * taken}, persons);
    for (size_t j = 0; j < taken; ++j) {
      const int64_t number = chunk_numbers[j];
      const std::optional<int32_t> giver = persons[2 * j];
      const std::optional<int32_t> receiver = persons[2 * j + 1];
      // Tested before the lookups, so that a line without a tab gets its own warning whatever they
      // gave.
      if (names[2 * j].data() == nullptr) {
        warn(where + std::to_string(number) +
             ": no tab between a giver and a receiver; ignored");
      } else if (!giver || !receiver) {
        // When both names are unknown, only the giver is reported.
        warn(where + std::to_string(number) + ": " +
             Quoted(names[2 * j + (giver ? 1 : 0)]) +
             " is not in the names file; ignored");
      } else {
        pairs_.push_back(Pair(*giver, *receiver));
      }
    }
    taken = 0;
  };
  for (NameRef ref : lines) {
    const std::string_view line = lines.Name(ref);
    const size_t tab = line.find('\t');
    std::string_view giver, receiver;  // null without a tab
    if (tab != std::string_view::npos) {
      giver = TrimBlanks(line.substr(0, tab));
      receiver = TrimBlanks(line.substr(tab + 1));
    }
    // k counts the heading too, so that numbers[k - 1] stays in step with the line being read.
    // Only the first line can be a heading.
    if (k++ == 0 && giver == "Sender" && receiver == "Receiver") continue;
    chunk_numbers[taken] = numbers[k - 1];
    names[2 * taken] = giver;
    names[2 * taken + 1] = receiver;
    if (++taken == kChunk) take_chunk();
  }
  // Takes the lines left over: 130 pairs go as 64, 64 and 2. With none left the loop does nothing.
  take_chunk();
}

void Exclusions::Avoid(int32_t giver, int32_t receiver) {
  Charge(sizeof(uint64_t));
  pairs_.push_back(Pair(giver, receiver));
}

// Must run after the last pair is added and before Avoided() or Allows(), which need the sorted
// pairs and the tables built here.
void Exclusions::Seal() {
  std::sort(pairs_.begin(), pairs_.end());
  pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
  if (!pairs_.empty()) {
    // Where each giver's pairs begin: a pass, which meets the givers in
    // order, then reads them in order too.
    Charge(sizeof(uint32_t) * (people_.size() + 1));
    avoid_start_.assign(people_.size() + 1, 0);
    // Counts go one place up, so that the running sum turns them into starts. With three people,
    // two pairs for giver 0 and one for giver 2, {0, 2, 0, 1} becomes {0, 2, 2, 3}; giver 1 has
    // the empty range from 2 to 2.
    for (uint64_t pair : pairs_) ++avoid_start_[(pair >> 32) + 1];
    for (int32_t person = 0; person < people_.size(); ++person) {
      avoid_start_[person + 1] += avoid_start_[person];
    }
  }
  size_t positions = 0, shared = 0;
  for (int32_t person = 0; person < people_.size(); ++person) {
    const size_t count = people_.Count(person);
    positions += count;
    if (count > 1) shared += count;
  }
  Charge(sizeof(int32_t) * positions);
  first_positions_.resize(positions);
  for (size_t i = 0; i < positions; ++i) first_positions_[i] = int32_t(i);
  if (no_mutual_ && shared > 0) {
    // A pass draws at most two pairs for each line of a shared name.
    const size_t size = std::bit_ceil(4 * shared + 2);
    // The table is at most half full, so every probe meets a free slot and ends: 2 shared lines
    // draw at most 4 pairs into 16 slots.
    Charge((sizeof(uint64_t) + sizeof(uint32_t)) * size);
    drawn_.resize(size);
    drawn_pass_.assign(size, 0);
  }
}

bool Exclusions::Avoided(int32_t giver, int32_t receiver) const {
  // Without pairs Seal() builds no avoid_start_, so it must not be read.
  if (pairs_.empty()) return false;
  const uint64_t pair = Pair(giver, receiver);
  const uint64_t* begin = pairs_.data() + avoid_start_[giver];
  const uint64_t* end = pairs_.data() + avoid_start_[giver + 1];
  // Short ranges are scanned; longer ones are halved, which needs the order Seal() gave them.
  if (end - begin > 8) return std::binary_search(begin, end, pair);
  return std::find(begin, end, pair) != end;
}

bool Exclusions::Allows(const SenderList&, const ReceiverList&) const {
  // A new pass number frees every slot marked by earlier passes without clearing the table. Though
  // const, this changes shared marks, so calls on one object must not overlap.
  ++pass_;
  const int32_t n = static_cast<int32_t>(first_positions_.size());
  const int32_t* first = first_positions_.data();
  for (int32_t i = 0; i < n; ++i) {
    const int32_t giver = people_.At(i);
    const int32_t receiver = people_.At(first[i]);
    if (Avoided(giver, receiver)) return false;
    if (!no_mutual_) continue;
    // Two people on one line each need no table. When no name is shared, each pair ends here and
    // the table, then never built, is not touched.
    if (people_.Count(giver) == 1 && people_.Count(receiver) == 1) {
      // The receiver's one line is first[i]; the giver's is i.
      if (first[first[i]] == i) return false;
      continue;
    }
    // Mark the pair and look for its reverse, drawn before or after it.
    const uint64_t pair = Pair(giver, receiver);
    const size_t mask = drawn_.size() - 1;
    // Whichever of two opposite pairs comes second finds the first. Nothing leaves the table
    // during a pass, so a slot without this pass's mark proves the reverse absent so far.
    for (size_t at = Home(Reversed(pair), mask); drawn_pass_[at] == pass_;
         at = (at + 1) & mask) {
      if (drawn_[at] == Reversed(pair)) return false;
    }
    // Stopping at an equal pair lets one drawn again between shared names reuse its slot.
    size_t at = Home(pair, mask);
    while (drawn_pass_[at] == pass_ && drawn_[at] != pair) at = (at + 1) & mask;
    drawn_[at] = pair;
    drawn_pass_[at] = pass_;
  }
  return true;
}

}  // namespace frostle
