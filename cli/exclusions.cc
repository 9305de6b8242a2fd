// SPDX-License-Identifier: MIT
#include "cli/exclusions.h"

#include <optional>
#include <string_view>
#include <vector>

namespace frostle {
namespace {

// A blank is a byte below 0x21, so tabs and control characters go as well as spaces. The cast to
// unsigned char keeps the bytes of UTF-8 letters, 0x80 and up, from counting as negative and being
// cut.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) {
    return static_cast<unsigned char>(c) < 0x21;
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

void Exclusions::ReadAvoidFile(
    NamesFile& file, const std::function<void(const std::string&)>& warn) {
  SenderList lines;
  ReceiverList unused;
  std::vector<int64_t> numbers;
  ReadNames(file, lines, unused, &numbers);
  const std::string where = file.path() + ", line ";
  size_t k = 0;
  for (NameRef ref : lines) {
    // Counting on before the first continue keeps numbers in step with lines; from here k is 1 on
    // the first line read.
    const int64_t number = numbers[k++];
    const std::string_view line = lines.Name(ref);
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      warn(where + std::to_string(number) +
           ": no tab between a giver and a receiver; ignored");
      continue;
    }
    const std::string_view giver = Trim(line.substr(0, tab));
    const std::string_view receiver = Trim(line.substr(tab + 1));
    // A header is looked for on the first line read; further down the two words are looked up as
    // names.
    if (k == 1 && giver == "Sender" && receiver == "Receiver") continue;
    const std::optional<int32_t> giver_id = people_.Find(giver);
    const std::optional<int32_t> receiver_id = people_.Find(receiver);
    if (!giver_id || !receiver_id) {
      warn(where + std::to_string(number) + ": \"" +
           std::string(giver_id ? receiver : giver) +
           "\" is not in the names file; ignored");
      continue;
    }
    avoided_.insert(Pair(*giver_id, *receiver_id));
  }
}

bool Exclusions::Allows(const SenderList& senders,
                        const ReceiverList& receivers) const {
  std::unordered_set<uint64_t> drawn;
  for (int32_t i = 0; i < senders.size(); ++i) {
    const uint64_t pair = Pair(people_.At(i), people_.Of(receivers[i]));
    if (avoided_.contains(pair)) return false;
    if (no_mutual_) drawn.insert(pair);
  }
  for (uint64_t pair : drawn) {
    // Swapping the halves gives the mirrored pair: 1 to 2, 0x0000000100000002, becomes 2 to 1,
    // 0x0000000200000001. A person giving to themselves is their own mirror and is refused too.
    if (drawn.contains(pair << 32 | pair >> 32)) return false;
  }
  return true;
}

}  // namespace frostle
