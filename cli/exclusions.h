// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_EXCLUSIONS_H_
#define FROSTLE_CLI_EXCLUSIONS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include "cli/people.h"
#include "draw/draw_pairs.h"
#include "draw/names_file.h"

namespace frostle {

// The pairs a draw must not make: givers kept from receivers named in avoid
// files, and, with no_mutual, any two people giving to each other.
class Exclusions : public PairRule {
 public:
  Exclusions(const People& people, bool no_mutual)
      : people_(people), no_mutual_(no_mutual) {}

  // Reads the pairs of an open avoid file: one "giver<TAB>receiver" per
  // line, each trimmed as names are, such as a results file (whose header
  // is skipped). Says in warn why a line is of no use, naming its number.
  // Throws IoError as ReadNames.
  void ReadAvoidFile(NamesFile& file,
                     const std::function<void(const std::string&)>& warn);

  // True when there is anything to keep apart.
  bool any() const { return no_mutual_ || !avoided_.empty(); }

  bool Allows(const SenderList& senders,
              const ReceiverList& receivers) const override;

 private:
  static uint64_t Pair(int32_t giver, int32_t receiver) {
    return uint64_t(uint32_t(giver)) << 32 | uint32_t(receiver);
  }

  const People& people_;
  const bool no_mutual_;
  std::unordered_set<uint64_t> avoided_;
};

}  // namespace frostle

#endif  // FROSTLE_CLI_EXCLUSIONS_H_
