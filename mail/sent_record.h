// SPDX-License-Identifier: MIT
#ifndef FROSTLE_MAIL_SENT_RECORD_H_
#define FROSTLE_MAIL_SENT_RECORD_H_

#include <string>
#include <string_view>
#include <vector>

namespace frostle {

// What goes before the results file's name to name the record of the
// letters sent for it: frostled-party.txt gives sent-frostled-party.txt.
inline constexpr std::string_view kSentPrefix = "sent-";

// The first line of a record.
inline constexpr std::string_view kSentHeader = "Giver\tAddress\tMessage-ID";

// A letter handed over: to which giver, at which address, and its
// Message-ID. Never whom the giver gives to.
struct SentLetter {
  std::string giver;
  std::string address;
  std::string id;
  bool operator==(const SentLetter&) const = default;
};

// Where the record of the results file at results_path is kept, beside it.
// A string operation.
std::string SentRecordPathFor(std::string_view results_path);

// The letters sent, in the order they went, as read from a record.
struct SentRecord {
  std::vector<SentLetter> letters;
  std::string error;  // naming the file and the cause; "" when read
};

// Reads the record at path: none sent when there is no file. A record is
// kSentHeader, then a line a letter, its three fields tab-separated and
// escaped as the party's settings are (\t a tab, \xHH a byte...). Throws
// IoError when a read fails.
SentRecord ReadSentRecord(const std::string& path);

// The text of a record of letters.
std::string SentRecordText(const std::vector<SentLetter>& letters);

// Replaces the record at path with one of letters, whole or not at all, and
// synced to the disk; a new record is private. "" or why not, naming the
// file. Throws IoError when a write fails.
std::string WriteSentRecord(const std::string& path,
                            const std::vector<SentLetter>& letters);

}  // namespace frostle

#endif  // FROSTLE_MAIL_SENT_RECORD_H_
