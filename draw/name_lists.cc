#include "draw/name_lists.h"

#include <functional>
#include <limits>
#include <stdexcept>

namespace frostle {

int32_t SenderList::Append(std::string_view name) {
  if (ends_.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw std::length_error("Too many names to draw");
  }
  bytes_.append(name);
  ends_.push_back(bytes_.size());
  fingerprints_.push_back(
      static_cast<uint32_t>(std::hash<std::string_view>{}(name)));
  return static_cast<int32_t>(ends_.size() - 1);
}

}  // namespace frostle
