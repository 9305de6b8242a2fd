// SPDX-License-Identifier: MIT
#include "cli/name_census.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "cli/look_alike.h"
#include "draw/names_file.h"
#include "draw/page_array.h"

namespace frostle {
namespace {

// A std::vector whose room is charged to a budget before it is taken.
template <typename T>
class ChargedVector {
 public:
  explicit ChargedVector(MemoryBudget& budget) : budget_(budget) {}
  ChargedVector(const ChargedVector&) = delete;
  ChargedVector& operator=(const ChargedVector&) = delete;
  ~ChargedVector() { budget_.Release(charged_ * sizeof(T)); }

  void push_back(const T& item) {
    if (items_.size() == charged_) {
      const size_t room = std::max<size_t>(16, 2 * charged_);
      budget_.Charge((room - charged_) * sizeof(T));
      charged_ = room;
      items_.reserve(room);
    }
    items_.push_back(item);
  }

  std::vector<T>& items() { return items_; }

 private:
  MemoryBudget& budget_;
  std::vector<T> items_;
  size_t charged_ = 0;  // items
};

// The first name of each look-alike key, found by the key's hash: one word
// a slot, the top 23 bits of the hash above the name's 40-bit offset, and
// a set bit 40 so that no used slot is zero. Open addressing, at most half
// full.
class KeyTable {
 public:
  KeyTable(int32_t names, MemoryBudget& budget) : budget_(budget) {
    size_t slots = 16;
    while (slots < 2 * static_cast<size_t>(names)) slots *= 2;
    budget_.Charge(slots * sizeof(uint64_t));
    // Fresh pages, zero, and huge ones for fewer misses of the TLB.
    slots_.MakeRoom(slots);
    mask_ = slots - 1;
  }
  ~KeyTable() { budget_.Release((mask_ + 1) * sizeof(uint64_t)); }

  void Prefetch(uint64_t hash) const {
    __builtin_prefetch(&slots_[hash & mask_]);
  }

  // The offset of the first name whose key has hash and for which
  // same(offset) holds; else adds offset as that of a new key, giving -1.
  template <typename Same>
  int64_t FindOrAdd(uint64_t hash, uint64_t offset, Same same) {
    const uint64_t tag = (hash >> kOffsetBits | 1) << kOffsetBits;
    for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      const uint64_t entry = slots_[slot];
      if (entry == 0) {
        slots_[slot] = tag | offset;
        return -1;
      }
      const uint64_t first = entry & kOffsetMask;
      if ((entry & ~kOffsetMask) == tag && same(first)) {
        return static_cast<int64_t>(first);
      }
    }
  }

 private:
  static constexpr int kOffsetBits = 40;
  static constexpr uint64_t kOffsetMask = (uint64_t{1} << kOffsetBits) - 1;
  static_assert(NameRef::kMaxBytes <= kOffsetMask + 1);

  MemoryBudget& budget_;
  PageArray<uint64_t> slots_;
  size_t mask_ = 0;
};

// A name met again: the offset of the first name of its key, and its own.
using Match = std::pair<uint64_t, uint64_t>;

// Finds every name whose key an earlier name has, in one pass over the
// names. Hashes names kAhead ahead of the table, whose slots are fetched
// meanwhile. Notes names holding a tab.
void FindMatches(const SenderList& senders, MemoryBudget& budget,
                 ChargedVector<Match>& matches, NameCensus& census) {
  KeyTable table(senders.size(), budget);
  struct Hashed {
    uint64_t hash;
    uint64_t offset;
    size_t size;
  };
  constexpr int32_t kAhead = 16;
  Hashed ahead[kAhead];
  uint64_t offset = 0;
  const int32_t n = senders.size();
  for (int32_t i = 0; i - kAhead < n; ++i) {
    Hashed& slot = ahead[i % kAhead];
    if (i >= kAhead) {
      const Hashed hashed = slot;
      const std::string_view name(senders.FirstName() + hashed.offset,
                                  hashed.size);
      const int64_t first =
          table.FindOrAdd(hashed.hash, hashed.offset, [&](uint64_t at) {
            const std::string_view other = senders.Name(NameRef(at, 0));
            return other == name || LookAlikeKey(other) == LookAlikeKey(name);
          });
      if (first >= 0) matches.push_back({uint64_t(first), hashed.offset});
    }
    if (i >= n) continue;
    const char* name = senders.FirstName() + offset;
    slot = {0, offset, NameLength(name)};
    if (!HashPlainName(name, slot.size, &slot.hash)) {
      const std::string_view text(name, slot.size);
      slot.hash = HashKey(LookAlikeKey(text));
      if (text.find('\t') != text.npos) {
        if (census.tabs.size() < NameCensus::kShown) {
          census.tabs.push_back(offset);
        } else {
          ++census.more_tabs;
        }
      }
    }
    table.Prefetch(slot.hash);
    offset += slot.size + 1;
  }
}

// Files the names of one key, offsets in increasing order, as the
// census's spellings.
void FileGroup(const SenderList& senders, std::vector<uint64_t>& members,
               NameCensus& census) {
  const auto name_at = [&](uint64_t offset) {
    return senders.Name(NameRef(offset, 0));
  };
  std::stable_sort(members.begin(), members.end(), [&](uint64_t a, uint64_t b) {
    return name_at(a) < name_at(b);
  });
  std::vector<Spelling> spellings;
  for (size_t k = 0; k < members.size(); ++k) {
    if (k == 0 || name_at(members[k]) != name_at(members[k - 1])) {
      spellings.push_back({name_at(members[k]), {}, 0});
    }
    Spelling& spelling = spellings.back();
    if (spelling.offsets.size() < NameCensus::kShown) {
      spelling.offsets.push_back(members[k]);
    }
    ++spelling.count;
  }
  std::sort(spellings.begin(), spellings.end(),
            [](const Spelling& a, const Spelling& b) {
              return a.offsets[0] < b.offsets[0];
            });
  for (const Spelling& spelling : spellings) {
    if (spelling.count < 2) continue;
    if (census.repeated.size() < NameCensus::kShown) {
      census.repeated.push_back(spelling);
    } else {
      ++census.more_repeated;
    }
  }
  if (spellings.size() < 2) return;
  if (census.look_alikes.size() < NameCensus::kShown) {
    census.look_alikes.push_back(std::move(spellings));
  } else {
    ++census.more_look_alikes;
  }
}

}  // namespace

std::vector<uint64_t> NameCensus::Offsets() const {
  std::vector<uint64_t> offsets = tabs;
  for (const Spelling& spelling : repeated) {
    offsets.insert(offsets.end(), spelling.offsets.begin(),
                   spelling.offsets.end());
  }
  for (const std::vector<Spelling>& group : look_alikes) {
    for (const Spelling& spelling : group) {
      offsets.insert(offsets.end(), spelling.offsets.begin(),
                     spelling.offsets.end());
    }
  }
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  return offsets;
}

NameCensus TakeNameCensus(const SenderList& senders, MemoryBudget& budget) {
  NameCensus census;
  ChargedVector<Match> matches(budget);
  FindMatches(senders, budget, matches, census);
  std::vector<Match>& found = matches.items();
  // By first name, and in file order within each key.
  std::sort(found.begin(), found.end());
  ChargedVector<uint64_t> members(budget);
  for (size_t k = 0; k < found.size();) {
    members.items().clear();
    members.push_back(found[k].first);
    for (const uint64_t first = found[k].first;
         k < found.size() && found[k].first == first; ++k) {
      members.push_back(found[k].second);
    }
    FileGroup(senders, members.items(), census);
  }
  return census;
}

std::vector<int64_t> FindLines(const std::string& path, FileId id,
                               const SenderList& senders,
                               const std::vector<uint64_t>& offsets,
                               MemoryBudget& budget) {
  if (offsets.empty()) return {};
  std::optional<NamesFile> file = OpenNamesFile(path);
  if (!file || !file->regular() || file->id() != id) return {};
  // The names once more, with their line numbers this time.
  const size_t room =
      senders.MappedBytes() +
      static_cast<size_t>(senders.size()) * (sizeof(NameRef) + sizeof(int64_t));
  budget.Charge(room);
  std::vector<int64_t> lines;
  {
    SenderList again;
    ReceiverList receivers;
    std::vector<int64_t> all_lines;
    all_lines.reserve(senders.size());
    ReadNames(*file, again, receivers, &all_lines);
    if (again.size() == senders.size() &&
        again.names_end() == senders.names_end() &&
        std::memcmp(again.FirstName(), senders.FirstName(),
                    senders.names_end()) == 0) {
      size_t next = 0, position = 0;
      for (auto name = again.begin();
           name != again.end() && next < offsets.size(); ++name, ++position) {
        if ((*name).begin() == offsets[next]) {
          lines.push_back(all_lines[position]);
          ++next;
        }
      }
    }
  }
  budget.Release(room);
  return lines;
}

}  // namespace frostle
