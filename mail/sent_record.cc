// SPDX-License-Identifier: MIT
#include "mail/sent_record.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "draw/env.h"
#include "draw/io_error.h"
#include "draw/names_file.h"
#include "draw/publish.h"
#include "names/quote.h"
#include "rules/key_file_bytes.h"
#include "rules/settings_files.h"

namespace frostle {
namespace {

// The letter that line of a record stands for, or nullopt.
std::optional<SentLetter> LetterOn(std::string_view line) {
  std::optional<std::string> fields[3];
  for (auto& field : fields) {
    // Without a tab the field runs to the end of the line. "A\tB" gives A, then B with nothing
    // left, so the third field is empty and the line is refused.
    const size_t tab = std::min(line.find('\t'), line.size());
    field = UnescapedValue(line.substr(0, tab));
    // Refuses an escape that cannot be undone as well as an empty field, so a SentLetter read from
    // a record has all three of its fields.
    if (!field || field->empty()) return std::nullopt;
    line.remove_prefix(std::min(tab + 1, line.size()));
  }
  // Text after the third tab would be a fourth field: "A\tB\tC\tD" leaves D here.
  if (!line.empty()) return std::nullopt;
  return SentLetter{*fields[0], *fields[1], *fields[2]};
}

// The letters of text, a record read from path, into record.
void TakeLetters(std::string_view text, const std::string& path,
                 SentRecord& record) {
  int64_t number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // A line counts only with its line feed, so a record that was cut off is refused even if the
    // part left looks like a whole letter.
    if (end == std::string_view::npos) {
      record.error = Quoted(path) + ": the last line is cut short";
      break;
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (++number == 1) {
      if (line != kSentHeader) {
        record.error = Quoted(path) + " is not a record of letters sent";
        break;
      }
      continue;
    }
    std::optional<SentLetter> letter = LetterOn(line);
    if (!letter) {
      record.error = Quoted(path) + ", line " + std::to_string(number) +
                     ": not a giver, an address and a Message-ID";
      break;
    }
    record.letters.push_back(std::move(*letter));
  }
  // Letters before a bad line are dropped as well: a caller gets the whole record or an error,
  // never a part that could pass for all of it.
  if (!record.error.empty()) record.letters.clear();
}

}  // namespace

std::string SentRecordPathFor(std::string_view results_path) {
  // Without a slash rfind() gives npos, and adding 1 wraps it to 0, so the whole path is the name.
  // In "/home/ann/x.txt" the last slash is at 9 and the name starts at 10.
  const size_t name = results_path.rfind('/') + 1;  // 0 without a folder
  return std::string(results_path.substr(0, name)) + std::string(kSentPrefix) +
         std::string(results_path.substr(name));
}

SentRecord ReadSentRecord(const std::string& path) {
  SentRecord record;
  struct stat info;
  // Only a missing file means that nothing was sent. Any other failure goes on to OpenNamesFile(),
  // so that a record that is there but cannot be reached is not taken for an empty one.
  if (Env::Current().Fstatat(AT_FDCWD, path.c_str(), &info, 0) != 0 &&
      errno == ENOENT) {
    return record;
  }
  std::string reason;
  std::optional<NamesFile> file = OpenNamesFile(path, &reason);
  if (!file) {
    record.error = Quoted(path) + ": " + reason;
    return record;
  }
  // Checked before reading, as a pipe or a device may have no end.
  if (!file->regular()) {
    record.error = Quoted(path) + ": Not a regular file (a pipe or a device)";
    return record;
  }
  TakeLetters(ReadWholeFile(*file), path, record);
  return record;
}

std::string SentRecordText(const std::vector<SentLetter>& letters) {
  std::string text(kSentHeader);
  text += '\n';
  for (const SentLetter& letter : letters) {
    // Escaping keeps tabs and line feeds out of the fields, which lets LetterOn() split at each
    // tab and TakeLetters() at each line feed.
    text += EscapedValue(letter.giver) + '\t' + EscapedValue(letter.address) +
            '\t' + EscapedValue(letter.id) + '\n';
  }
  return text;
}

std::string WriteSentRecord(const std::string& path,
                            const std::vector<SentLetter>& letters) {
  PendingFile pending;
  const std::string error =
      PrepareToReplace(pending, path, SentRecordText(letters));
  if (!error.empty()) return error;
  pending.Stage({});
  PendingOutput* outputs[] = {&pending};
  const Publishing published = PublishTogether(outputs);
  if (published.refused != nullptr) {
    return "Cannot save " + Quoted(path) + ": " + published.reason;
  }
  // Nothing was refused, but a sync failed. That is an error too, since "" promises a record that
  // is on the disk; second is an errno value.
  if (!published.unsynced.empty()) {
    return "Cannot save " + Quoted(path) + ": " +
           std::strerror(published.unsynced.front().second);
  }
  return "";
}

}  // namespace frostle
