// SPDX-License-Identifier: MIT
#include "rules/households.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "draw/env.h"
#include "names/quote.h"

namespace frostle {
namespace {

// Grows vector to hold more items, charging the room it takes first.
template <typename T>
void MakeRoom(std::vector<T>& vector, size_t more, Charged& charged) {
  // Growth at least doubles the capacity, so repeated small additions don't reallocate each time:
  // a full vector of 8 asked for 1 more goes to 16 and charges 8 items. Charging comes before
  // reserve, so a short budget throws with the vector unchanged.
  const size_t needed = vector.size() + more;
  if (needed <= vector.capacity()) return;
  const size_t room = std::max(needed, 2 * vector.capacity());
  charged.Add((room - vector.capacity()) * sizeof(T));
  vector.reserve(room);
}

}  // namespace

std::string HouseholdsPathFor(std::string_view names_path) {
  const size_t separator = names_path.find_last_of("/\\");
  const size_t name_start =
      separator == std::string_view::npos ? 0 : separator + 1;
  std::string path(names_path.substr(0, name_start));
  path += kHouseholdsPrefix;
  path += names_path.substr(name_start);
  return path;
}

std::string HouseholdsFileBeside(std::string_view names_path) {
  std::string path = HouseholdsPathFor(names_path);
  struct stat info;
  // Any failure of the lookup, not just a missing file, gives "".
  if (Env::Current().Fstatat(AT_FDCWD, path.c_str(), &info, 0) != 0) return "";
  return path;
}

std::vector<std::string> HouseholdLabels(std::string_view cell) {
  std::vector<std::string> labels;
  while (!cell.empty()) {
    // Without a comma, find gives npos; the minimum makes the rest of the cell the last label, and
    // the one below keeps remove_prefix within the cell.
    const size_t comma = std::min(cell.find(','), cell.size());
    const std::string_view label = TrimBlanks(cell.substr(0, comma));
    if (!label.empty()) labels.emplace_back(label);
    cell.remove_prefix(std::min(comma + 1, cell.size()));
  }
  return labels;
}

void Households::Add(std::span<const int32_t> members) {
  if (added_to_.empty()) {
    charged_.Add(sizeof(uint32_t) * people_.size());
    added_to_.assign(people_.size(), 0);
  }
  MakeRoom(members_, members.size(), charged_);
  const size_t start = members_.size();
  // A fresh stamp for each call marks who was already taken, so added_to_ needs no clearing
  // between households. Stamps start at 1, as 0 means never added.
  const uint32_t stamp = ++adds_;
  for (const int32_t person : members) {
    if (std::exchange(added_to_[person], stamp) != stamp) {
      members_.push_back(person);
    }
  }
  // Counted after duplicates are dropped: {4, 4} leaves one person, so members_ is cut back and
  // starts_ stays as it was.
  if (members_.size() - start < 2) {
    members_.resize(start);
    return;
  }
  MakeRoom(starts_, 1, charged_);
  starts_.push_back(members_.size());
}

void Households::Seal() {
  // of_start_ stays empty here, which Housed takes to mean that nobody is housed.
  if (empty()) return;
  const size_t people = static_cast<size_t>(people_.size());
  charged_.Add(sizeof(size_t) * (people + 1) +
               sizeof(int32_t) * members_.size());
  of_start_.assign(people + 1, 0);
  // Counts go one place up so that the sums below become starts: households {1, 2} and {2, 3}
  // among four people count 0 0 1 2 1, then sum to 0 0 1 3 4, giving person 2 the places 1 and 2.
  for (const int32_t person : members_) ++of_start_[person + 1];
  for (size_t person = 0; person < people; ++person) {
    of_start_[person + 1] += of_start_[person];
  }
  // Households in increasing order, so each person's list is sorted.
  of_.resize(members_.size());
  std::vector<size_t> next(of_start_.begin(), of_start_.end() - 1);
  for (size_t household = 0; household + 1 < starts_.size(); ++household) {
    for (size_t k = starts_[household]; k < starts_[household + 1]; ++k) {
      of_[next[members_[k]]++] = static_cast<int32_t>(household);
    }
  }
}

// Walks both sorted lists at once, advancing the smaller: {0, 3} and {2, 3} meet at 3. Reads
// of_start_, so Together asks Housed first.
bool Households::Share(int32_t a, int32_t b) const {
  const int32_t* x = of_.data() + of_start_[a];
  const int32_t* x_end = of_.data() + of_start_[a + 1];
  const int32_t* y = of_.data() + of_start_[b];
  const int32_t* y_end = of_.data() + of_start_[b + 1];
  while (x != x_end && y != y_end) {
    if (*x == *y) return true;
    if (*x < *y) {
      ++x;
    } else {
      ++y;
    }
  }
  return false;
}

std::string Households::TooLarge() const {
  constexpr size_t kShown = 10;
  int64_t lines = 0;
  for (int32_t person = 0; person < people_.size(); ++person) {
    lines += people_.Count(person);
  }
  for (size_t household = 0; household + 1 < starts_.size(); ++household) {
    const auto begin = members_.begin() + starts_[household];
    const auto end = members_.begin() + starts_[household + 1];
    int64_t inside = 0;
    for (auto member = begin; member != end; ++member) {
      inside += people_.Count(*member);
    }
    // Members need as many receivers outside as they have lines: 6 of 12 can work, but 7 would
    // have only 5.
    if (2 * inside <= lines) continue;
    const size_t count = static_cast<size_t>(end - begin);
    std::string text = "the household ";
    for (size_t k = 0; k < std::min(count, kShown); ++k) {
      if (k > 0) text += ", ";
      text += Quoted(people_.Name(begin[k]));
    }
    if (count > kShown) {
      text += " and " + std::to_string(count - kShown) + " more";
    }
    return text + " holds " + std::to_string(inside) + " of " +
           std::to_string(lines) +
           " names: split the household, or invite more people";
  }
  return "";
}

}  // namespace frostle
