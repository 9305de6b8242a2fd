// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_PAGE_ARRAY_H_
#define FROSTLE_DRAW_PAGE_ARRAY_H_

#include <cstddef>
#include <type_traits>
#include <utility>

namespace frostle {

// Maps bytes pages of fresh memory, or moves and grows the mapping at old
// (of old_bytes) to bytes without copying. Asks for huge pages when big.
// Throws std::bad_alloc when the system refuses.
void* MapPages(void* old, size_t old_bytes, size_t bytes);

// Asks for huge pages for the whole pages within the size bytes at bytes,
// memory of this process's own, for fewer page faults.
void AskForHugePages(void* bytes, size_t size);

// Unmaps what MapPages mapped.
void UnmapPages(void* pages, size_t bytes);

// An array of trivially copyable T that lives in pages of its own and grows
// geometrically by remapping them, never by copying: address space stays
// within twice what it holds, and pages that were never written cost no
// memory. New elements are zero until written.
template <typename T>
class PageArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PageArray() = default;
  PageArray(PageArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PageArray& operator=(PageArray&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~PageArray() {
    if (data_) UnmapPages(data_, capacity_ * sizeof(T));
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  size_t size() const { return size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

  // Bytes of address space taken.
  size_t MappedBytes() const { return capacity_ * sizeof(T); }

  // Makes room for at least count elements past size(); data() may move.
  void MakeRoom(size_t count) {
    if (capacity_ - size_ < count) Grow(size_ + count);
  }

  // Appends value; data() may move.
  void push_back(T value) {
    if (size_ == capacity_) Grow(size_ + 1);
    data_[size_++] = value;
  }

  // Sets size() to size, within the room made.
  void Resize(size_t size) { size_ = size; }

 private:
  void Grow(size_t least) {
    size_t capacity = capacity_ < kFirst ? kFirst : capacity_ * 2;
    while (capacity < least) capacity *= 2;
    data_ = static_cast<T*>(
        MapPages(data_, capacity_ * sizeof(T), capacity * sizeof(T)));
    capacity_ = capacity;
  }

  // 16 KiB of elements at first, or one element larger than that.
  static constexpr size_t kFirst = sizeof(T) < 16384 ? 16384 / sizeof(T) : 1;

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace frostle

#endif  // FROSTLE_DRAW_PAGE_ARRAY_H_
