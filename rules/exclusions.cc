// SPDX-License-Identifier: MIT
#include "rules/exclusions.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string_view>
#include <utility>

#include "names/look_alike.h"
#include "names/name_checks.h"
#include "names/quote.h"

namespace frostle {
namespace {

// "\"A\"", "\"A\" and \"B\"", "\"A\", \"B\" and 3 more": names, each
// once, in their order.
std::string Listed(std::span<const std::string_view> names) {
  constexpr size_t kShown = 10;
  std::vector<std::string_view> once;
  for (const std::string_view name : names) {
    if (std::find(once.begin(), once.end(), name) == once.end()) {
      once.push_back(name);
    }
  }
  const size_t shown = std::min(once.size(), kShown);
  std::string text;
  for (size_t k = 0; k < shown; ++k) {
    if (k > 0) text += k + 1 == once.size() ? " and " : ", ";
    text += Quoted(once[k]);
  }
  if (shown < once.size()) {
    text += " and " + std::to_string(once.size() - shown) + " more";
  }
  return text;
}

// Reads the lines of an exclusion file of kind, with their numbers,
// keeping the tabs at their ends; why the file is refused, or "".
std::string ReadExclusionLines(NamesFile& file, FileKind kind,
                               SenderList& lines,
                               std::vector<int64_t>& numbers) {
  ReceiverList unused;
  const ReadEnd end =
      ReadNames(file, lines, unused, CarefulReading(kind, &numbers));
  if (std::string refusal = RefusalOf(end, kind, file.path());
      !refusal.empty()) {
    return refusal;
  }
  if (lines.size() == 0) return "";  // nothing to keep apart
  for (const NameRef line : lines) {
    if (lines.Name(line).find('\t') != std::string_view::npos) return "";
  }
  return Quoted(file.path()) +
         (kind == FileKind::kAvoid
              ? " is not an avoid file: no line holds a tab between a giver "
                "and a receiver"
              : " is not a households file: no line holds a tab between two "
                "members");
}

// The lines of an avoid file, kSize at a time, whose names are looked up
// together, so that People can ask for their memory ahead. Most givers are
// the giver of the line before or the person after it (a results file
// names its givers in the names file's order): those are told by their
// names alone, without a look-up.
class AvoidChunk {
 public:
  static constexpr size_t kSize = 64;

  // A line and what its names are: its giver's and receiver's people, if
  // any.
  struct Line {
    int64_t number;
    const char* fault;  // AvoidLineFault
    std::string_view names[2];
    std::optional<int32_t> giver, receiver;
  };

  // people must outlive this.
  explicit AvoidChunk(const People& people) : people_(people) {}

  bool full() const { return taken_ == kSize; }

  // Adds line, line number of its file.
  void Add(const AvoidLine& line, int64_t number) {
    Line& added = lines_[taken_++];
    added = {number,
             AvoidLineFault(line.giver, line.receiver, line.tab),
             {line.giver, line.receiver},
             Next(line.giver),
             std::nullopt};
    if (!added.giver) Ask(added.names[0], &added.giver);
    Ask(added.names[1], &added.receiver);
  }

  // Looks up the names not told yet, then calls take with each line in
  // turn, and starts a new chunk.
  template <typename Each>
  void Take(Each&& take) {
    people_.FindAll({asked_, asking_}, found_);
    for (size_t k = 0; k < asking_; ++k) *answer_[k] = found_[k];
    for (size_t k = 0; k < taken_; ++k) take(lines_[k]);
    if (taken_ > 0) last_giver_ = lines_[taken_ - 1].giver;
    taken_ = asking_ = 0;
  }

 private:
  // The person named giver when it is the last giver or the person after
  // it; nullopt when unknown.
  std::optional<int32_t> Next(std::string_view giver) {
    if (last_giver_) {
      for (int32_t person : {*last_giver_, *last_giver_ + 1}) {
        if (person < people_.size() && people_.Name(person) == giver) {
          return last_giver_ = person;
        }
      }
    }
    return last_giver_ = std::nullopt;
  }

  void Ask(std::string_view name, std::optional<int32_t>* answer) {
    asked_[asking_] = name;
    answer_[asking_++] = answer;
  }

  const People& people_;
  Line lines_[kSize];
  size_t taken_ = 0;
  std::string_view asked_[2 * kSize];
  std::optional<int32_t>* answer_[2 * kSize];
  std::optional<int32_t> found_[2 * kSize];
  size_t asking_ = 0;
  // The giver of the line before, once known.
  std::optional<int32_t> last_giver_;
};

}  // namespace

AvoidLine SplitAvoidLine(std::string_view line) {
  AvoidLine split;
  split.tab = line.find('\t');
  if (split.tab != std::string_view::npos) {
    split.giver = TrimBlanks(line.substr(0, split.tab));
    split.receiver = TrimBlanks(line.substr(split.tab + 1));
  }
  return split;
}

const char* AvoidLineFault(std::string_view giver, std::string_view receiver,
                           size_t tab) {
  if (tab == std::string_view::npos) {
    return "no tab between a giver and a receiver; ignored";
  }
  if (giver.empty()) {
    return receiver.empty() ? "no giver or receiver around the tab; ignored"
                            : "no giver before the tab; ignored";
  }
  if (receiver.empty()) return "no receiver after the tab; ignored";
  return nullptr;
}

Exclusions::Exclusions(const People& people, bool no_mutual,
                       MemoryBudget& budget)
    : people_(people),
      no_mutual_(no_mutual),
      budget_(budget),
      charged_(budget),
      households_(people, budget) {}

std::optional<int32_t> Exclusions::LookingLike(std::string_view name) {
  if (look_alikes_.empty() && people_.size() > 0) {
    charged_.Add(sizeof(look_alikes_[0]) * people_.size());
    look_alikes_.reserve(people_.size());
    for (int32_t person = 0; person < people_.size(); ++person) {
      // A name of the people can be read past its end.
      const std::string_view known = people_.Name(person);
      uint64_t hash;
      if (!HashPlainName(known.data(), known.size(), &hash)) {
        hash = HashKey(LookAlikeKey(known));
      }
      look_alikes_.push_back({hash, person});
    }
    std::sort(look_alikes_.begin(), look_alikes_.end());
  }
  const std::string key = LookAlikeKey(name);
  const uint64_t hash = HashKey(key);
  for (auto at = std::lower_bound(look_alikes_.begin(), look_alikes_.end(),
                                  std::pair<uint64_t, int32_t>(hash, 0));
       at != look_alikes_.end() && at->first == hash; ++at) {
    if (LookAlikeKey(people_.Name(at->second)) == key) return at->second;
  }
  return std::nullopt;
}

std::string Exclusions::NotInTheNames(
    std::span<const std::string_view> unknown) {
  std::vector<std::string_view> names, like;
  for (const std::string_view name : unknown) {
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
    if (const std::optional<int32_t> person = LookingLike(name)) {
      like.push_back(people_.Name(*person));
    }
  }
  std::string text = Listed(names) + (names.size() == 1 ? " is" : " are") +
                     " not in the names file";
  if (!like.empty()) {
    text += ", though " + Listed(like) + (like.size() == 1 ? " is" : " are");
  }
  return text;
}

std::string Exclusions::ReadAvoidFile(NamesFile& file, const Warn& warn) {
  SenderList lines;
  std::vector<int64_t> numbers;
  if (std::string refusal =
          ReadExclusionLines(file, FileKind::kAvoid, lines, numbers);
      !refusal.empty()) {
    return refusal;
  }
  charged_.Add(sizeof(uint64_t) * lines.size());
  pairs_.reserve(pairs_.size() + lines.size());
  const std::string where = Quoted(file.path()) + ", line ";
  const auto take = [&](const AvoidChunk::Line& line) {
    const auto said = [&] {
      return where + std::to_string(line.number) + ": ";
    };
    if (line.fault != nullptr) {
      warn(said() + line.fault);
    } else if (!line.giver || !line.receiver) {
      std::vector<std::string_view> unknown;
      if (!line.giver) unknown.push_back(line.names[0]);
      if (!line.receiver) unknown.push_back(line.names[1]);
      warn(said() + NotInTheNames(unknown) + "; ignored");
    } else if (*line.giver == *line.receiver) {
      warn(said() + Quoted(line.names[0]) +
           " is both giver and receiver; ignored");
    } else {
      pairs_.push_back(PairOf(*line.giver, *line.receiver));
    }
  };
  AvoidChunk chunk(people_);
  // Each line follows the line feed of the one before.
  const char* text = lines.FirstName();
  for (int32_t k = 0; k < lines.size(); ++k) {
    const size_t length = NameLength(text);
    const AvoidLine line = SplitAvoidLine({text, length});
    text += length + 1;
    if (k == 0 && line.IsHeader()) continue;
    chunk.Add(line, numbers[k]);
    if (chunk.full()) chunk.Take(take);
  }
  chunk.Take(take);
  return "";
}

std::string Exclusions::ReadHouseholdsFile(NamesFile& file, const Warn& warn) {
  SenderList lines;
  std::vector<int64_t> numbers;
  if (std::string refusal =
          ReadExclusionLines(file, FileKind::kHouseholds, lines, numbers);
      !refusal.empty()) {
    return refusal;
  }
  const std::string where = Quoted(file.path()) + ", line ";
  std::vector<std::string_view> fields, unknown;
  std::vector<std::optional<int32_t>> persons;
  std::vector<int32_t> members;
  size_t position = 0;
  for (NameRef ref : lines) {
    const std::string_view line = lines.Name(ref);
    fields.clear();
    for (size_t start = 0; start <= line.size();) {
      const size_t tab = std::min(line.find('\t', start), line.size());
      const std::string_view field =
          TrimBlanks(line.substr(start, tab - start));
      if (!field.empty()) fields.push_back(field);
      start = tab + 1;
    }
    persons.resize(fields.size());
    people_.FindAll(fields, persons.data());
    members.clear();
    unknown.clear();
    for (size_t k = 0; k < fields.size(); ++k) {
      if (persons[k]) {
        members.push_back(*persons[k]);
      } else {
        unknown.push_back(fields[k]);
      }
    }
    if (!unknown.empty()) {
      warn(where + std::to_string(numbers[position]) + ": " +
           NotInTheNames(unknown) + "; left out of the household");
    }
    households_.Add(members);
    ++position;
  }
  return "";
}

void Exclusions::AddAvoided(int32_t giver, int32_t receiver) {
  if (giver == receiver) return;
  charged_.Add(sizeof(uint64_t));
  pairs_.push_back(PairOf(giver, receiver));
}

void Exclusions::Seal() {
  households_.Seal();
  if (!pairs_.empty()) SortPairs();
  size_t positions = 0, shared = 0;
  for (int32_t person = 0; person < people_.size(); ++person) {
    const size_t count = people_.Count(person);
    positions += count;
    if (count > 1) shared += count;
  }
  charged_.Add(sizeof(int32_t) * positions);
  first_positions_.resize(positions);
  for (size_t i = 0; i < positions; ++i) first_positions_[i] = int32_t(i);
  if (no_mutual_ && shared > 0) {
    // A pass draws at most two pairs for each line of a shared name.
    drawn_.emplace(4 * shared + 2, budget_);
  }
}

// Puts the pairs in order, each once, and notes where each giver's begin:
// a pass, which meets the givers in order, then reads them in order too.
// The pairs go to their givers first, counted, then each giver's few are
// sorted: far faster than sorting them all.
void Exclusions::SortPairs() {
  const size_t people = static_cast<size_t>(people_.size());
  charged_.Add(sizeof(uint32_t) * (people + 1));
  avoid_start_.assign(people + 1, 0);
  for (uint64_t pair : pairs_) ++avoid_start_[(pair >> 32) + 1];
  for (size_t person = 0; person < people; ++person) {
    avoid_start_[person + 1] += avoid_start_[person];
  }
  {
    const Charged copy(budget_, sizeof(uint64_t) * pairs_.size());
    std::vector<uint64_t> by_giver(pairs_.size());
    // Each giver's start moves to its end as its pairs go in.
    for (uint64_t pair : pairs_) by_giver[avoid_start_[pair >> 32]++] = pair;
    pairs_.swap(by_giver);
  }
  // A giver with many pairs has them sorted by a row of bits, each once.
  const size_t words = (people + 63) / 64;
  const Charged row_bytes(budget_, sizeof(uint64_t) * words);
  std::vector<uint64_t> row(words, 0);
  uint32_t kept = 0, begin = 0;
  for (size_t person = 0; person < people; ++person) {
    const uint32_t end = avoid_start_[person];
    avoid_start_[person] = kept;
    if (HasRow(end - begin, words)) {
      kept = SortByRow(begin, end, kept, row);
    } else {
      std::sort(pairs_.begin() + begin, pairs_.begin() + end);
      const uint32_t first = kept;
      for (uint32_t at = begin; at < end; ++at) {
        if (kept == first || pairs_[kept - 1] != pairs_[at]) {
          pairs_[kept++] = pairs_[at];
        }
      }
    }
    begin = end;
  }
  avoid_start_[people] = kept;
  pairs_.resize(kept);
  MakeRows();
}

// Puts the pairs from begin to end, one giver's, in order, each once, from
// kept on (at most begin); gives where they end. row: all clear, as it is
// left.
uint32_t Exclusions::SortByRow(uint32_t begin, uint32_t end, uint32_t kept,
                               std::vector<uint64_t>& row) {
  const uint64_t giver = pairs_[begin] >> 32 << 32;
  for (uint32_t at = begin; at < end; ++at) {
    const uint32_t receiver = uint32_t(pairs_[at]);
    row[receiver / 64] |= uint64_t{1} << (receiver % 64);
  }
  for (size_t word = 0; word < row.size(); ++word) {
    for (uint64_t bits = std::exchange(row[word], 0); bits != 0;
         bits &= bits - 1) {
      pairs_[kept++] = giver | (64 * word + std::countr_zero(bits));
    }
  }
  return kept;
}

// Gives a row of bits to each giver who avoids so many that the row takes
// no more than its pairs: the pairs of all rows together at most.
void Exclusions::MakeRows() {
  const size_t people = static_cast<size_t>(people_.size());
  const size_t words = (people + 63) / 64;
  size_t rows = 0;
  for (size_t giver = 0; giver < people; ++giver) {
    rows += HasRow(avoid_start_[giver + 1] - avoid_start_[giver], words);
  }
  if (rows == 0) return;
  charged_.Add(sizeof(uint32_t) * people + sizeof(uint64_t) * words * rows);
  row_of_.assign(people, kNoRow);
  rows_.assign(words * rows, 0);
  uint32_t row = 0;
  for (size_t giver = 0; giver < people; ++giver) {
    const uint32_t begin = avoid_start_[giver], end = avoid_start_[giver + 1];
    if (!HasRow(end - begin, words)) continue;
    row_of_[giver] = row;
    uint64_t* bits = rows_.data() + size_t(row++) * words;
    for (uint32_t at = begin; at < end; ++at) {
      const uint32_t receiver = uint32_t(pairs_[at]);
      bits[receiver / 64] |= uint64_t{1} << (receiver % 64);
    }
  }
}

bool Exclusions::Avoided(int32_t giver, int32_t receiver) const {
  if (pairs_.empty()) return false;
  const uint64_t pair = PairOf(giver, receiver);
  const uint64_t* begin = pairs_.data() + avoid_start_[giver];
  const uint64_t* end = pairs_.data() + avoid_start_[giver + 1];
  if (end - begin > kMostSearched) {
    if (!row_of_.empty() && row_of_[giver] != kNoRow) {
      const size_t words = (size_t(people_.size()) + 63) / 64;
      const uint64_t word =
          rows_[size_t(row_of_[giver]) * words + uint32_t(receiver) / 64];
      return word >> (uint32_t(receiver) % 64) & 1;
    }
    return std::binary_search(begin, end, pair);
  }
  return std::find(begin, end, pair) != end;
}

uint64_t Exclusions::Shut(int32_t giver) const {
  if (households_.Housed(giver)) return ~uint64_t{0};
  uint64_t shut = ShutBits(giver);
  if (pairs_.empty()) return shut;
  for (uint32_t at = avoid_start_[giver]; at < avoid_start_[giver + 1]; ++at) {
    shut |= ShutBits(int32_t(uint32_t(pairs_[at])));
  }
  return shut;
}

bool Exclusions::Allows(const SenderList&, const ReceiverList&) const {
  ++pass_;
  const int32_t n = static_cast<int32_t>(first_positions_.size());
  const int32_t* first = first_positions_.data();
  // Stops a search of drawn_ at pair or at a slot not drawn in this pass.
  const auto seeking = [pass = pass_](uint64_t pair) {
    return [pair, pass](const Drawn& slot) {
      return slot.pass != pass || slot.pair == pair;
    };
  };
  // The receivers are read at random: each kAhead lines early.
  constexpr int32_t kAhead = 16;
  for (int32_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      people_.PrefetchAt(first[i + kAhead]);
      if (no_mutual_) __builtin_prefetch(&first[first[i + kAhead]]);
    }
    const int32_t giver = people_.At(i);
    const int32_t receiver = people_.At(first[i]);
    if (Avoided(giver, receiver) || households_.Together(giver, receiver)) {
      return false;
    }
    if (!no_mutual_) continue;
    if (people_.Count(giver) == 1 && people_.Count(receiver) == 1) {
      // The receiver's one line is first[i]; the giver's is i.
      if (first[first[i]] == i) return false;
      continue;
    }
    // Mark the pair and look for its reverse, drawn before or after it.
    const uint64_t pair = PairOf(giver, receiver);
    const uint64_t back = Reversed(pair);
    if (drawn_->Find(HashOfPair(back), seeking(back)).pass == pass_) {
      return false;
    }
    drawn_->Find(HashOfPair(pair), seeking(pair)) = {pair, pass_};
  }
  return true;
}

}  // namespace frostle
