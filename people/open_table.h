// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PEOPLE_OPEN_TABLE_H_
#define FROSTLE_PEOPLE_OPEN_TABLE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "draw/page_array.h"
#include "people/memory_budget.h"

namespace frostle {

// giver << 32 | receiver: a pair of people, or of lines, in one word.
constexpr uint64_t PairOf(int32_t giver, int32_t receiver) {
  return uint64_t(uint32_t(giver)) << 32 | uint32_t(receiver);
}

// pair (PairOf) the other way round.
constexpr uint64_t Reversed(uint64_t pair) { return pair << 32 | pair >> 32; }

// The hash of a pair (PairOf) for an OpenTable: the middle bits of a
// multiplication by 2^64 / golden ratio, which depend on every bit of
// both halves.
constexpr uint64_t HashOfPair(uint64_t pair) {
  return pair * 0x9E3779B97F4A7C15u >> 20;
}

// The slots of a hash table: open addressing with linear probing over a
// power of two of Slots, which the users fill as they like, with a hash
// whose low bits choose where a search begins. Every slot is Slot{} at
// first, which the users take as empty; the table never grows, so they
// make it large enough that an empty slot always ends a search. The slots
// are charged to a budget before they are made, for as long as the table
// lives. A large table lives in pages of its own, fresh from the system:
// zero without being written, and huge, for fewer misses of the TLB.
template <typename Slot>
class OpenTable {
  static_assert(std::is_trivially_copyable_v<Slot>);

 public:
  // Bytes that a table of at least least slots takes.
  static size_t BytesFor(size_t least) {
    return SlotsFor(least) * sizeof(Slot);
  }

  // A table of at least least slots, all empty; charges budget first
  // (std::bad_alloc when it is short).
  OpenTable(size_t least, MemoryBudget& budget)
      : charged_(budget, BytesFor(least)), mask_(SlotsFor(least) - 1) {
    if (BytesFor(least) < kPagedBytes) {
      small_.resize(mask_ + 1);
      slots_ = small_.data();
    } else {
      large_.MakeRoom(mask_ + 1);
      large_.Resize(mask_ + 1);
      slots_ = large_.data();
    }
  }
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;

  // Asks for the memory of the slot where a search for hash begins.
  void Prefetch(uint64_t hash) const {
    __builtin_prefetch(&slots_[hash & mask_]);
  }

  // The slot where a search for hash begins.
  const Slot& Home(uint64_t hash) const { return slots_[hash & mask_]; }

  // The first slot from the home of hash on for which stop is true: an
  // empty one, or the one sought.
  template <typename Stop>
  Slot& Find(uint64_t hash, Stop stop) {
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      if (stop(slots_[at])) return slots_[at];
    }
  }
  template <typename Stop>
  const Slot& Find(uint64_t hash, Stop stop) const {
    return const_cast<OpenTable*>(this)->Find(hash, stop);
  }

  // Empties slot, which Find gave, and moves back into the hole each
  // later slot of its run whose search passes it, so that every search
  // still finds its slot. empty(slot) tells an empty slot, hash_of(slot)
  // the hash of a full one.
  template <typename Empty, typename HashOf>
  void Erase(Slot& slot, Empty empty, HashOf hash_of) {
    size_t hole = static_cast<size_t>(&slot - slots_);
    for (size_t at = (hole + 1) & mask_; !empty(slots_[at]);
         at = (at + 1) & mask_) {
      if (((at - hash_of(slots_[at])) & mask_) >= ((at - hole) & mask_)) {
        slots_[hole] = slots_[at];
        hole = at;
      }
    }
    slots_[hole] = Slot{};
  }

 private:
  // Tables this large live in pages of their own.
  static constexpr size_t kPagedBytes = size_t{2} << 20;

  static size_t SlotsFor(size_t least) { return std::bit_ceil(least); }

  Charged charged_;
  std::vector<Slot> small_;
  PageArray<Slot> large_;
  Slot* slots_;
  size_t mask_;
};

}  // namespace frostle

#endif  // FROSTLE_PEOPLE_OPEN_TABLE_H_
