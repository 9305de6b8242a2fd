// SPDX-License-Identifier: MIT
#include "draw/name_lists.h"

#include <new>

namespace frostle {

// Appends names to the shared text; a full list throws.
void SenderList::Overflow() { throw std::bad_alloc(); }

NameRef SenderList::Append(std::string_view name) {
  // The 1 is for AddStored's line feed.
  text_.MakeRoom(name.size() + 1 + kSlack);
  std::memcpy(text_.data() + names_end_, name.data(), name.size());
  return AddStored(name.size());
}

}  // namespace frostle
