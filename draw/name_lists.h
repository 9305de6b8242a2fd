#ifndef FROSTLE_DRAW_NAME_LISTS_H_
#define FROSTLE_DRAW_NAME_LISTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "draw/big_array_allocator.h"

namespace frostle {

// A vector for arrays of up to millions of entries.
template <typename T>
using BigArray = std::vector<T, BigArrayAllocator<T>>;

// The givers of a draw: names in file order, duplicates kept. Every name's
// bytes are stored here once; ReceiverList refers to them by position.
class SenderList {
 public:
  // Appends a copy of name and returns its position.
  int32_t Append(std::string_view name);

  // Reserves room for up to names names of bytes bytes in all.
  void Reserve(size_t names, size_t bytes);

  // Number of names.
  int32_t size() const { return static_cast<int32_t>(ends_.size()); }

  // The name at position i, valid until the next Append.
  std::string_view operator[](int32_t i) const {
    const size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }

  // Hints that the name at position i will be read soon: call with
  // prefetch_bytes false some steps ahead, then true some steps later.
  void Prefetch(int32_t i, bool prefetch_bytes) const {
    if (prefetch_bytes) {
      __builtin_prefetch(bytes_.data() + (i == 0 ? 0 : ends_[i - 1]));
    } else {
      __builtin_prefetch(&ends_[i]);
    }
  }

  // A hash of the name at position i; equal names have equal fingerprints.
  uint32_t fingerprint(int32_t i) const { return fingerprints_[i]; }

 private:
  std::basic_string<char, std::char_traits<char>, BigArrayAllocator<char>>
      bytes_;
  BigArray<size_t> ends_;
  BigArray<uint32_t> fingerprints_;
};

// The takers of a draw: position i holds the SenderList position of the name
// that the sender at position i gives to. Entries are only ever exchanged.
class ReceiverList {
 public:
  // Reserves room for names entries.
  void Reserve(size_t names) { entries_.reserve(names); }

  // Appends the name at position sender of senders.
  void Append(const SenderList& senders, int32_t sender) {
    entries_.push_back({sender, senders.fingerprint(sender)});
  }

  // Number of entries.
  int32_t size() const { return static_cast<int32_t>(entries_.size()); }

  // The SenderList position of the receiver at position i.
  int32_t operator[](int32_t i) const { return entries_[i].sender; }

  // Exchanges the entries at positions i and j.
  void Swap(int32_t i, int32_t j) { std::swap(entries_[i], entries_[j]); }

  // True when position i holds a name equal in every byte to senders[i].
  bool MatchesSender(const SenderList& senders, int32_t i) const {
    const Entry& entry = entries_[i];
    return entry.fingerprint == senders.fingerprint(i) &&
           (entry.sender == i || senders[entry.sender] == senders[i]);
  }

 private:
  struct Entry {
    int32_t sender;
    uint32_t fingerprint;
  };
  BigArray<Entry> entries_;
};

}  // namespace frostle

#endif  // FROSTLE_DRAW_NAME_LISTS_H_
