// SPDX-License-Identifier: MIT
#include "names/name_census.h"

#include <algorithm>
#include <compare>
#include <cstring>
#include <utility>

#include "draw/names_file.h"
#include "names/look_alike.h"
#include "people/open_table.h"

namespace frostle {
namespace {

// A std::vector whose room is charged to a budget before it is taken.
template <typename T>
class ChargedVector {
 public:
  explicit ChargedVector(MemoryBudget& budget) : charged_(budget) {}

  void push_back(const T& item) {
    const size_t room = charged_.bytes() / sizeof(T);
    if (items_.size() == room) {
      const size_t more = std::max<size_t>(16, room);
      charged_.Add(more * sizeof(T));
      items_.reserve(room + more);
    }
    items_.push_back(item);
  }

  std::vector<T>& items() { return items_; }

 private:
  Charged charged_;
  std::vector<T> items_;
};

// The tag of hash in SeenHashes: its top bits with the lowest set, so that
// no used slot is zero.
uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32) | 1; }

// Stops a search of SeenHashes for hash at its tag or an empty slot.
auto SeekingTag(uint64_t hash) {
  return
      [tag = TagOf(hash)](uint32_t slot) { return slot == 0 || slot == tag; };
}

// Which hashes of look-alike keys have been seen: one 32-bit tag of the
// hash a slot (TagOf), the slot chosen by the low bits. At most half full:
// 8 bytes a name, where a table that also held each name's offset would
// take 16 and miss the cache twice as often.
class SeenHashes {
 public:
  SeenHashes(size_t names, MemoryBudget& budget)
      : table_(std::max<size_t>(16, 2 * names), budget) {}

  void Prefetch(uint64_t hash) const { table_.Prefetch(hash); }

  // True when hash, or one that shares its slot and tag, was added before;
  // else adds it.
  bool Add(uint64_t hash) {
    return std::exchange(table_.Find(hash, SeekingTag(hash)), TagOf(hash)) != 0;
  }

  // True when hash was added.
  bool Has(uint64_t hash) const {
    return table_.Find(hash, SeekingTag(hash)) != 0;
  }

 private:
  OpenTable<uint32_t> table_;
};

// A name's offset and the hash of its look-alike key.
struct Keyed {
  uint64_t hash;
  uint64_t offset;
  auto operator<=>(const Keyed&) const = default;
};

// Calls found(name, its offset, the hash of its key, whether the name is
// plain ASCII, which holds no tab) for every name of senders in order,
// hashing kAhead names ahead of the call so that found can fetch what it
// needs for the hash meanwhile (prefetch(hash)).
template <typename Prefetch, typename Found>
void HashEachName(const SenderList& senders, Prefetch prefetch, Found found) {
  constexpr int32_t kAhead = 16;
  struct Hashed {
    std::string_view name;
    uint64_t offset;
    uint64_t hash;
    bool plain;
  } ahead[kAhead];
  uint64_t offset = 0;
  const int32_t n = senders.size();
  for (int32_t i = 0; i - kAhead < n; ++i) {
    Hashed& next = ahead[i % kAhead];
    if (i >= kAhead) found(next.name, next.offset, next.hash, next.plain);
    if (i >= n) continue;
    const char* name = senders.FirstName() + offset;
    next = {std::string_view(name, NameLength(name)), offset, 0, true};
    next.plain = HashPlainName(name, next.name.size(), &next.hash);
    if (!next.plain) next.hash = HashKey(LookAlikeKey(next.name));
    prefetch(next.hash);
    offset += next.name.size() + 1;
  }
}

// Looks at each name in turn for signs that the file is no plain list of
// names: a header, comments, the columns of a spreadsheet.
class CarelessInput {
 public:
  void See(std::string_view name, uint64_t offset) {
    if (name.front() == '#') {
      Note(census_.comments, census_.more_comments, offset);
      return;
    }
    if (lines_++ == 0) {
      if (LooksLikeHeader(name)) census_.header = offset;
      for (size_t k = 0; k < 3; ++k) {
        columns_[k] = std::count(name.begin(), name.end(), kSeparators[k]) + 1;
      }
    } else {
      for (size_t k = 0; k < 3; ++k) {
        if (columns_[k] > 1 &&
            std::count(name.begin(), name.end(), kSeparators[k]) + 1 !=
                columns_[k]) {
          columns_[k] = 0;
        }
      }
    }
    if (census_.split.size() < NameCensus::kShown)
      census_.split.push_back(offset);
  }

  // Puts what was seen into census.
  void Into(NameCensus& census) {
    census.header = census_.header;
    census.comments = std::move(census_.comments);
    census.more_comments = census_.more_comments;
    for (size_t k = 0; k < 3 && lines_ > 1; ++k) {
      if (columns_[k] < 2) continue;
      census.separator = kSeparators[k];
      census.columns = columns_[k];
      census.split = std::move(census_.split);
      census.more_split = lines_ - static_cast<int64_t>(census.split.size());
      break;
    }
  }

 private:
  static constexpr char kSeparators[3] = {'\t', ',', ';'};

  static void Note(std::vector<uint64_t>& shown, int64_t& more,
                   uint64_t offset) {
    if (shown.size() < NameCensus::kShown) {
      shown.push_back(offset);
    } else {
      ++more;
    }
  }

  NameCensus census_;  // what has been seen so far
  int64_t lines_ = 0;  // not comments
  // The columns of every name so far at each separator, or 0.
  int64_t columns_[3] = {};
};

// The names whose key's hash another name has too, in order of hash and
// offset; notes names holding a tab, and what careless takes note of. Nearly
// always there are none, found in one pass over the names; only then a second
// pass finds who they are.
void FindSharedHashes(const SenderList& senders, MemoryBudget& budget,
                      ChargedVector<Keyed>& shared, NameCensus& census) {
  ChargedVector<uint64_t> again(budget);  // hashes met before
  {
    SeenHashes seen(senders.size(), budget);
    CarelessInput careless;
    const auto prefetch = [&](uint64_t hash) { seen.Prefetch(hash); };
    HashEachName(
        senders, prefetch,
        [&](std::string_view name, uint64_t offset, uint64_t hash, bool plain) {
          if (seen.Add(hash)) again.push_back(hash);
          careless.See(name, offset);
          if (plain || name.find('\t') == name.npos) return;
          if (census.tabs.size() < NameCensus::kShown) {
            census.tabs.push_back(offset);
          } else {
            ++census.more_tabs;
          }
        });
    careless.Into(census);
  }
  std::vector<uint64_t>& hashes = again.items();
  if (hashes.empty()) return;
  std::sort(hashes.begin(), hashes.end());
  hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
  SeenHashes twice(hashes.size(), budget);
  for (const uint64_t hash : hashes) twice.Add(hash);
  const auto nothing = [](uint64_t) {};
  HashEachName(senders, nothing,
               [&](std::string_view, uint64_t offset, uint64_t hash, bool) {
                 if (twice.Has(hash)) shared.push_back({hash, offset});
               });
  std::sort(shared.items().begin(), shared.items().end());
}

// Where the names of one key lie in a list sorted by hash: [begin, end),
// and the offset of the first.
struct Group {
  uint64_t first;
  size_t begin;
  size_t end;
};

// Sorts the names of one hash in [begin, end) of found by key, keeping the
// order of offsets within each key, and adds a group for each key on
// several lines. Two keys of one hash are so rare that this can afford to
// build the keys.
void SplitByKey(const SenderList& senders, std::vector<Keyed>& found,
                size_t begin, size_t end, MemoryBudget& budget,
                ChargedVector<Group>& groups) {
  std::vector<std::pair<std::string, uint64_t>> keys;
  size_t bytes = 0;
  for (size_t k = begin; k < end; ++k) {
    const std::string_view name = senders.Name(NameRef(found[k].offset, 0));
    bytes += name.size() + sizeof(keys[0]);
  }
  const Charged charged(budget, bytes);
  for (size_t k = begin; k < end; ++k) {
    keys.push_back({LookAlikeKey(senders.Name(NameRef(found[k].offset, 0))),
                    found[k].offset});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
    return a.first < b.first;
  });
  for (size_t k = 0; k < keys.size(); ++k)
    found[begin + k].offset = keys[k].second;
  for (size_t k = 0, next; k < keys.size(); k = next) {
    for (next = k + 1; next < keys.size() && keys[next].first == keys[k].first;
         ++next) {
    }
    if (next - k > 1)
      groups.push_back({keys[k].second, begin + k, begin + next});
  }
}

// True when the names in [begin, end) of found have one key.
bool OneKey(const SenderList& senders, const std::vector<Keyed>& found,
            size_t begin, size_t end) {
  const std::string_view first = senders.Name(NameRef(found[begin].offset, 0));
  std::string key;
  for (size_t k = begin + 1; k < end; ++k) {
    const std::string_view name = senders.Name(NameRef(found[k].offset, 0));
    if (name == first) continue;
    if (key.empty()) key = LookAlikeKey(first);
    if (LookAlikeKey(name) != key) return false;
  }
  return true;
}

// Files the names of one key, offsets in increasing order, as the
// census's spellings.
void FileGroup(const SenderList& senders, std::vector<uint64_t>& members,
               MemoryBudget& budget, NameCensus& census) {
  const auto name_at = [&](uint64_t offset) {
    return senders.Name(NameRef(offset, 0));
  };
  std::stable_sort(members.begin(), members.end(), [&](uint64_t a, uint64_t b) {
    return name_at(a) < name_at(b);
  });
  struct Run {  // of one spelling in members
    size_t begin;
    size_t count;
  };
  ChargedVector<Run> runs(budget);
  for (size_t k = 0; k < members.size(); ++k) {
    if (k == 0 || name_at(members[k]) != name_at(members[k - 1])) {
      runs.push_back({k, 0});
    }
    ++runs.items().back().count;
  }
  std::sort(runs.items().begin(), runs.items().end(),
            [&](const Run& a, const Run& b) {
              return members[a.begin] < members[b.begin];
            });
  const auto spelling_of = [&](const Run& run) {
    const auto first = members.begin() + run.begin;
    return Spelling{name_at(*first),
                    {first, first + std::min(run.count, NameCensus::kShown)},
                    static_cast<int64_t>(run.count)};
  };
  for (const Run& run : runs.items()) {
    if (run.count < 2) continue;
    if (census.repeated.size() < NameCensus::kShown) {
      census.repeated.push_back(spelling_of(run));
    } else {
      ++census.more_repeated;
    }
  }
  const size_t spellings = runs.items().size();
  if (spellings < 2) return;
  if (census.look_alikes.size() == NameCensus::kShown) {
    ++census.more_look_alikes;
    return;
  }
  LookAlikes& group = census.look_alikes.emplace_back();
  for (size_t k = 0; k < std::min(spellings, NameCensus::kShown); ++k) {
    group.spellings.push_back(spelling_of(runs.items()[k]));
  }
  group.more = static_cast<int64_t>(spellings - group.spellings.size());
}

}  // namespace

bool LooksLikeHeader(std::string_view name) {
  const std::string_view first =
      TrimBlanks(name.substr(0, name.find_first_of("\t,;")));
  for (const std::string_view word :
       {"name", "names", "participant", "person"}) {
    if (std::equal(first.begin(), first.end(), word.begin(), word.end(),
                   [](char a, char b) { return (a | 0x20) == b; })) {
      return true;
    }
  }
  return false;
}

std::vector<uint64_t> NameCensus::Offsets() const {
  std::vector<uint64_t> offsets = tabs;
  if (header) offsets.push_back(*header);
  offsets.insert(offsets.end(), comments.begin(), comments.end());
  offsets.insert(offsets.end(), split.begin(), split.end());
  for (const Spelling& spelling : repeated) {
    offsets.insert(offsets.end(), spelling.offsets.begin(),
                   spelling.offsets.end());
  }
  for (const LookAlikes& group : look_alikes) {
    for (const Spelling& spelling : group.spellings) {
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
  ChargedVector<Keyed> shared(budget);
  FindSharedHashes(senders, budget, shared, census);
  std::vector<Keyed>& found = shared.items();
  ChargedVector<Group> groups(budget);
  for (size_t begin = 0, end; begin < found.size(); begin = end) {
    for (end = begin + 1;
         end < found.size() && found[end].hash == found[begin].hash; ++end) {
    }
    if (OneKey(senders, found, begin, end)) {
      groups.push_back({found[begin].offset, begin, end});
    } else {
      SplitByKey(senders, found, begin, end, budget, groups);
    }
  }
  std::sort(groups.items().begin(), groups.items().end(),
            [](const Group& a, const Group& b) { return a.first < b.first; });
  ChargedVector<uint64_t> members(budget);
  for (const Group& group : groups.items()) {
    members.items().clear();
    for (size_t k = group.begin; k < group.end; ++k) {
      members.push_back(found[k].offset);
    }
    FileGroup(senders, members.items(), budget, census);
  }
  return census;
}

std::vector<int64_t> LinesAt(const SenderList& senders,
                             const std::vector<int64_t>& all_lines,
                             const std::vector<uint64_t>& offsets) {
  std::vector<int64_t> lines;
  size_t next = 0, position = 0;
  for (auto name = senders.begin();
       name != senders.end() && next < offsets.size(); ++name, ++position) {
    if ((*name).begin() == offsets[next]) {
      lines.push_back(all_lines[position]);
      ++next;
    }
  }
  return lines;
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
  const Charged charged(budget, room);
  std::vector<int64_t> lines;
  {
    SenderList again;
    ReceiverList receivers;
    std::vector<int64_t> all_lines;
    all_lines.reserve(senders.size());
    const ReadEnd end =
        ReadNames(*file, again, receivers,
                  {.line_numbers = &all_lines, .longest_line = kLongestLine});
    if (end.kind == ReadEnd::Kind::kRead && again.size() == senders.size() &&
        again.names_end() == senders.names_end() &&
        std::memcmp(again.FirstName(), senders.FirstName(),
                    senders.names_end()) == 0) {
      lines = LinesAt(again, all_lines, offsets);
    }
  }
  return lines;
}

}  // namespace frostle
