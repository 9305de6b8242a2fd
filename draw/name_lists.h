// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_NAME_LISTS_H_
#define FROSTLE_DRAW_NAME_LISTS_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "draw/byte_scan.h"
#include "draw/page_array.h"

namespace frostle {

// A quick hash of a name's length and its first and last eight bytes:
// names that differ there, as most do, are told apart without reading
// their bytes. Every bit of the result depends on every bit of those bytes,
// so any part of it makes a fingerprint. Reads at least 8 bytes from name,
// whatever its size.
constexpr uint32_t Fingerprint(const char* name, size_t size) {
  uint64_t head = LoadLittleEndian(name);
  if (size < 8) head &= (uint64_t{1} << (8 * size)) - 1;
  const uint64_t tail = size > 8 ? LoadLittleEndian(name + size - 8) : 0;
  // The multiplication spreads the head upwards; the two rounds of
  // SplitMix64's finalizer spread every bit both ways.
  uint64_t h = ((head ^ size) * 0x9E3779B97F4A7C15u) ^ tail;
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
  return static_cast<uint32_t>(h ^ (h >> 31));
}

// Fingerprint() of any name, however little can be read past it.
constexpr uint32_t FingerprintOf(std::string_view name) {
  if (name.size() >= 8) return Fingerprint(name.data(), name.size());
  char padded[8] = {};
  std::copy(name.begin(), name.end(), padded);
  return Fingerprint(padded, name.size());
}

// True for the bytes that are trimmed from both ends of every line of a
// names file, and so never begin or end a name: blanks and control bytes.
constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) < 0x21; }

// text without the blanks (IsBlank) at either end.
constexpr std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The length of the name at name, which a line feed ends, with
// SenderList::kSlack readable bytes after it.
inline size_t NameLength(const char* name) {
  for (size_t length = 0;; length += 16) {
    if (const unsigned found = Match16(name + length, '\n', '\n')) {
      return length + __builtin_ctz(found);
    }
  }
}

// Where one stored name's bytes begin in its SenderList, and a fingerprint
// of them, in one word: the draw moves names by moving words, and tells most
// names apart without reading their bytes.
class NameRef {
 public:
  NameRef() = default;
  constexpr NameRef(uint64_t begin, uint32_t fingerprint)
      : bits_(begin << kFingerprintBits | (fingerprint & kFingerprintMask)) {}

  constexpr uint64_t begin() const { return bits_ >> kFingerprintBits; }
  constexpr uint32_t fingerprint() const { return bits_ & kFingerprintMask; }

  // True for the same stored name, not merely an equal one.
  bool operator==(const NameRef&) const = default;

  // The most bytes of names that a list can hold.
  static constexpr uint64_t kMaxBytes = uint64_t{1} << 40;

 private:
  static constexpr int kFingerprintBits = 24;
  static constexpr uint64_t kFingerprintMask = (1u << kFingerprintBits) - 1;
  uint64_t bits_ = 0;
};

// The givers of a draw: names in file order, duplicates kept. It stores the
// bytes of every name of the draw one after the other, each followed by a
// line feed, which no name holds; NameRefs point into them, and walking
// them in order gives the senders.
class SenderList {
 public:
  // Bytes of readable room kept past the names, so that they can be
  // scanned and copied 64 bytes at a time.
  static constexpr size_t kSlack = 64;

  // Walks the names in order, finding their line feeds 64 bytes at a time.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = NameRef;
    using difference_type = std::ptrdiff_t;
    using pointer = const NameRef*;
    using reference = NameRef;
    NameRef operator*() const { return ref_; }
    Iterator& operator++() {
      begin_ += length_ + 1;
      Load();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(const Iterator& other) const {
      return begin_ == other.begin_;
    }

   private:
    friend class SenderList;
    Iterator(const SenderList& list, uint64_t begin)
        : text_(list.text_.data()),
          names_end_(list.names_end_),
          begin_(begin),
          chunk_(begin) {
      if (begin_ == names_end_) return;
      ends_ = Match64(text_ + chunk_, '\n', '\n');
      Load();
    }
    void Load() {
      if (begin_ == names_end_) return;
      while (ends_ == 0) {
        chunk_ += 64;
        ends_ = Match64(text_ + chunk_, '\n', '\n');
      }
      length_ = chunk_ + __builtin_ctzll(ends_) - begin_;
      ends_ &= ends_ - 1;
      ref_ = NameRef(begin_, Fingerprint(text_ + begin_, length_));
    }

    const char* text_;
    uint64_t names_end_;
    uint64_t begin_;
    uint64_t chunk_;
    uint64_t ends_ = 0;
    size_t length_ = 0;
    NameRef ref_;
  };

  // Appends a copy of name, which holds no line feed or carriage return,
  // and returns its reference.
  NameRef Append(std::string_view name);

  // Number of names.
  int32_t size() const { return size_; }

  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, names_end_); }

  // The bytes of the first name; each of the others follows the line feed
  // of the one before.
  const char* FirstName() const { return text_.data(); }

  // The bytes of the name ref points to, followed by a line feed.
  const char* Bytes(NameRef ref) const { return text_.data() + ref.begin(); }

  // The name ref points to.
  std::string_view Name(NameRef ref) const {
    return std::string_view(Bytes(ref), NameLength(Bytes(ref)));
  }

  // True when a and b hold the same bytes.
  bool SameName(NameRef a, NameRef b) const {
    return a == b || (a.fingerprint() == b.fingerprint() && Name(a) == Name(b));
  }

  // Bytes of address space the list takes.
  size_t MappedBytes() const { return text_.MappedBytes(); }

  // For the reader of a names file, which reads straight into the text and
  // moves each name down to the end of the names before it.
  PageArray<char>& text() { return text_; }
  uint64_t names_end() const { return names_end_; }
  // Makes the length bytes at names_end() the next name; throws
  // std::bad_alloc when the list cannot hold more.
  NameRef AddStored(size_t length) {
    if (size_ == kMaxNames || names_end_ + length + 1 > NameRef::kMaxBytes) {
      Overflow();
    }
    char* name = text_.data() + names_end_;
    name[length] = '\n';
    const NameRef ref(names_end_, Fingerprint(name, length));
    names_end_ += length + 1;
    if (text_.size() < names_end_) text_.Resize(names_end_);
    ++size_;
    return ref;
  }

 private:
  static constexpr int32_t kMaxNames = INT32_MAX;
  [[noreturn]] static void Overflow();

  PageArray<char> text_;
  uint64_t names_end_ = 0;
  int32_t size_ = 0;
};

// The takers of a draw: position i holds the name that the sender at
// position i gives to. Entries are only ever exchanged.
class ReceiverList {
 public:
  // Appends ref, a name of the senders.
  void Append(NameRef ref) { entries_.push_back(ref); }

  // Number of entries.
  int32_t size() const { return static_cast<int32_t>(entries_.size()); }

  // The receiver at position i.
  NameRef operator[](int32_t i) const { return entries_[i]; }

  // The entries, for the draw to exchange.
  NameRef* data() { return entries_.data(); }

  // Bytes of address space the list takes.
  size_t MappedBytes() const { return entries_.MappedBytes(); }

 private:
  PageArray<NameRef> entries_;
};

}  // namespace frostle

#endif  // FROSTLE_DRAW_NAME_LISTS_H_
