#include "draw/name_lists.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace frostle {
namespace {

// Up to eight bytes of text from p, as one number.
uint64_t Load(const char* p, size_t size) {
  uint64_t value = 0;
  std::memcpy(&value, p, std::min<size_t>(size, 8));
  return value;
}

// A quick hash of the length and the first and last eight bytes: names that
// differ there, as most do, are told apart without reading their bytes.
uint32_t Fingerprint(std::string_view name) {
  const size_t size = name.size();
  const uint64_t tail = size > 8 ? Load(name.data() + size - 8, 8) : 0;
  uint64_t h = (Load(name.data(), size) ^ size) * 0x9E3779B97F4A7C15u;
  h = (h ^ (h >> 29) ^ tail) * 0xBF58476D1CE4E5B9u;
  return static_cast<uint32_t>(h >> 32);
}

}  // namespace

void SenderList::Reserve(size_t names, size_t bytes) {
  bytes_.reserve(bytes);
  ends_.reserve(names);
  fingerprints_.reserve(names);
}

int32_t SenderList::Append(std::string_view name) {
  if (ends_.size() >=
      static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw std::length_error("Too many names to draw");
  }
  bytes_.append(name);
  ends_.push_back(bytes_.size());
  fingerprints_.push_back(Fingerprint(name));
  return static_cast<int32_t>(ends_.size() - 1);
}

}  // namespace frostle
