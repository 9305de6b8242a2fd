// SPDX-License-Identifier: MIT
#ifndef FROSTLE_RULES_EXCLUSIONS_H_
#define FROSTLE_RULES_EXCLUSIONS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "draw/draw_pairs.h"
#include "draw/names_file.h"
#include "people/memory_budget.h"
#include "people/open_table.h"
#include "people/people.h"
#include "rules/households.h"

namespace frostle {

// One line of an avoid file: the giver before its tab and the receiver
// after it, each trimmed of blanks, and where its tab is (npos when it has
// none, and then no giver or receiver).
struct AvoidLine {
  std::string_view giver, receiver;
  size_t tab = std::string_view::npos;

  // True for the header of a results file, "Sender<tab>Receiver".
  bool IsHeader() const { return giver == "Sender" && receiver == "Receiver"; }
};

// Splits line, a line of an avoid file, at its first tab.
AvoidLine SplitAvoidLine(std::string_view line);

// What is wrong with a line of an avoid file whose tab is at tab (npos
// when it has none) between giver and receiver, each trimmed, in
// frostle-draw's words ("no giver before the tab; ignored"); nullptr when
// nothing is, as far as the line itself shows.
const char* AvoidLineFault(std::string_view giver, std::string_view receiver,
                           size_t tab);

// The pairs a draw must not make, between people: a giver kept from a
// receiver named in avoid files, anyone from themselves and from the
// members of their households, and, with no_mutual, any two people from
// giving to each other. As the draw's rule it checks a pass in one loop,
// without allocating: the passes exchange the receivers' first positions
// alongside the receivers.
class Exclusions : public PairRule {
 public:
  // Takes a warning about a line of a file.
  using Warn = std::function<void(const std::string&)>;

  // Charges budget for every table (throws std::bad_alloc when it is
  // short) and gives it back when destroyed. people and budget must
  // outlive this.
  Exclusions(const People& people, bool no_mutual, MemoryBudget& budget);

  // Reads the pairs of an open avoid file: one "giver<TAB>receiver" per
  // line, each trimmed as names are, such as a results file (whose header
  // is skipped). Says in warn why a line is of no use, naming its number.
  // Returns why the file is refused, in words that name it (a line longer
  // than kLongestLine, UTF-16 or UTF-32 text, binary data, no line with a
  // tab), or "" when it was read. Throws IoError as ReadNames.
  std::string ReadAvoidFile(NamesFile& file, const Warn& warn);

  // Reads the households of an open households file: one a line, its
  // members separated by tabs, each trimmed as names are; empty fields
  // are skipped. Says in warn which names of a line are not in the names
  // file (they are left out), naming its number. Refuses a file as
  // ReadAvoidFile does.
  std::string ReadHouseholdsFile(NamesFile& file, const Warn& warn);

  // Keeps giver from receiver, two people, as a line of an avoid file
  // does; nothing when they are one.
  void AddAvoided(int32_t giver, int32_t receiver);

  // Keeps the members, people, of a household from giving to each other.
  void AddHousehold(std::span<const int32_t> members) {
    households_.Add(members);
  }

  // Makes the tables for the draw; called once, after the last pair and
  // household.
  void Seal();

  // True when there is anything to keep apart beyond names themselves.
  bool any() const {
    return no_mutual_ || !pairs_.empty() || !households_.empty();
  }

  // True with --no-mutual.
  bool no_mutual() const { return no_mutual_; }

  // The people the pairs are between.
  const People& people() const { return people_; }

  // True when an avoid file keeps giver from receiver (two people).
  bool Avoided(int32_t giver, int32_t receiver) const;

  // True when giver may give to receiver, leaving --no-mutual aside.
  bool Allowed(int32_t giver, int32_t receiver) const {
    return giver != receiver && !Avoided(giver, receiver) &&
           !households_.Together(giver, receiver);
  }

  // A summary of the receivers that giver may not give to, leaving
  // --no-mutual aside, in one word: a receiver it leaves Clear is Allowed.
  uint64_t Shut(int32_t giver) const;

  // True when the summary shut (Shut) of a giver leaves receiver out, so
  // that the giver may give to it; false tells nothing.
  static bool Clear(uint64_t shut, int32_t receiver) {
    return (shut & ShutBits(receiver)) != ShutBits(receiver);
  }

  // The avoided pairs, giver << 32 | receiver, in order, each once; the
  // households' are not among them.
  std::span<const uint64_t> pairs() const { return pairs_; }

  // The households.
  const Households& households() const { return households_; }

  int32_t* Companions() override { return first_positions_.data(); }
  bool Allows(const SenderList& senders,
              const ReceiverList& receivers) const override;

 private:
  // The first person whose name looks like name (LookAlikeKey), if any.
  std::optional<int32_t> LookingLike(std::string_view name);
  // "\"Zed\" is not in the names file", naming the names that look
  // like them: unknown names, some of them perhaps the same.
  std::string NotInTheNames(std::span<const std::string_view> unknown);

  // Sorts pairs_, each once, and fills avoid_start_.
  void SortPairs();
  uint32_t SortByRow(uint32_t begin, uint32_t end, uint32_t kept,
                     std::vector<uint64_t>& row);
  void MakeRows();

  // A giver's pairs past this many are searched by halves, or in its row.
  static constexpr uint32_t kMostSearched = 8;
  static constexpr uint32_t kNoRow = UINT32_MAX;

  // True when a giver who avoids avoided receivers has a row of words
  // words (Avoided).
  static bool HasRow(uint32_t avoided, size_t words) {
    return avoided > kMostSearched && words <= avoided;
  }

  // The three bits (or fewer, where they meet) of a Shut word that stand
  // for person: a receiver is Clear unless all three are set, which few
  // others set by chance.
  static uint64_t ShutBits(int32_t person) {
    const uint64_t hash = uint64_t(uint32_t(person)) * 0x9E3779B97F4A7C15u;
    return uint64_t{1} << (hash >> 58) | uint64_t{1} << (hash >> 52 & 63) |
           uint64_t{1} << (hash >> 46 & 63);
  }

  // A pair drawn in a pass, which is none where pass is not pass_.
  struct Drawn {
    uint64_t pair;
    uint32_t pass;
  };

  const People& people_;
  const bool no_mutual_;
  MemoryBudget& budget_;
  Charged charged_;  // every table but households_ and drawn_
  Households households_;
  // The hash of each person's LookAlikeKey and the person, sorted; made
  // when the first name is not found.
  std::vector<std::pair<uint64_t, int32_t>> look_alikes_;
  std::vector<uint64_t> pairs_;
  std::vector<uint32_t> avoid_start_;  // by giver, into pairs_; one more
  // By giver, its row of rows_ (kNoRow for none), when any giver has one:
  // a bit for each receiver, set for those it avoids.
  std::vector<uint32_t> row_of_;
  std::vector<uint64_t> rows_;
  std::vector<int32_t> first_positions_;
  // With no_mutual: the pairs of people on several lines drawn so far in
  // one pass.
  mutable std::optional<OpenTable<Drawn>> drawn_;
  mutable uint32_t pass_ = 0;
};

}  // namespace frostle

#endif  // FROSTLE_RULES_EXCLUSIONS_H_
