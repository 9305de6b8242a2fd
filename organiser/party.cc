// SPDX-License-Identifier: MIT
#include "organiser/party.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "draw/io_error.h"
#include "draw/name_lists.h"
#include "draw/names_file.h"
#include "draw/publish.h"
#include "party/name_checks.h"
#include "party/quote.h"

namespace frostle {
namespace {

std::string CannotOpen(const std::string& path, std::string_view reason) {
  return "Cannot open " + Quoted(path) + ": " + std::string(reason);
}

// Opens path as a names file that the window may read whole: "" or why not.
std::string OpenForWindow(const std::string& path,
                          std::optional<NamesFile>& file) {
  std::string reason;
  file = OpenNamesFile(path, &reason);
  if (!file) return CannotOpen(path, reason);
  struct stat info;
  if (!file->file().Stat(&info)) return CannotOpen(path, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return CannotOpen(path, std::strerror(EISDIR));
  if (!S_ISREG(info.st_mode)) {
    return CannotOpen(path, "Not a regular file (a pipe or a device)");
  }
  if (info.st_size > kMaxPartyFileBytes) {
    return CannotOpen(path, "Too large for the window (" +
                                std::to_string(info.st_size >> 20) +
                                " MiB); draw it with frostle-draw");
  }
  return "";
}

// Reads the lines of path: "" or why they are no list of names (with
// results_file, a results file is one).
std::string ReadLines(const std::string& path, SenderList& lines,
                      bool results_file = false) {
  std::optional<NamesFile> file;
  if (std::string error = OpenForWindow(path, file); !error.empty()) {
    return error;
  }
  ReceiverList unused;
  ReadNames(*file, lines, unused);
  const bool results = lines.size() > 0 &&
                       lines.Name(*lines.begin()) == "Sender\tReceiver";
  if (!(results_file && results)) {
    if (std::string refusal = RefusalOf(lines, path); !refusal.empty()) {
      return refusal;
    }
  }
  // Text has no control bytes but tabs inside its lines.
  for (NameRef ref : lines) {
    for (const char c : lines.Name(ref)) {
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        return Quoted(path) + " is a binary file, not a list of names";
      }
    }
  }
  return "";
}

// Gives the people of the households file at path their labels.
std::string ReadHouseholds(const std::string& path, Party& party,
                           std::vector<std::string>& warnings) {
  SenderList lines;
  if (std::string error = ReadLines(path, lines); !error.empty()) return error;
  std::map<std::string_view, std::vector<size_t>> rows_of;
  for (size_t row = 0; row < party.size(); ++row) {
    rows_of[party[row].name].push_back(row);
  }
  int64_t number = 0;
  for (NameRef ref : lines) {
    ++number;
    std::string_view line = lines.Name(ref);
    std::string label;
    while (!line.empty()) {
      const size_t tab = std::min(line.find('\t'), line.size());
      const std::string_view member = TrimBlanks(line.substr(0, tab));
      line.remove_prefix(std::min(tab + 1, line.size()));
      if (member.empty()) continue;
      const auto found = rows_of.find(member);
      if (found == rows_of.end()) {
        warnings.push_back(Quoted(path) + ", line " + std::to_string(number) +
                           ": " + Quoted(member) +
                           " is not in the names file; ignored");
        continue;
      }
      if (label.empty()) label = member;
      for (size_t row : found->second) {
        std::string& cell = party[row].household;
        cell += (cell.empty() ? "" : ", ") + label;
      }
    }
  }
  return "";
}

// The households file's text: for each label in the order of its first
// row, its members' names separated by tabs.
std::string HouseholdsText(const Party& party) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::string_view>> members;
  for (const Person& person : party) {
    if (person.name.empty()) continue;
    for (const std::string& label : HouseholdLabels(person.household)) {
      auto& list = members[label];
      if (list.empty()) order.push_back(label);
      if (std::find(list.begin(), list.end(), person.name) == list.end()) {
        list.push_back(person.name);
      }
    }
  }
  std::string text;
  for (const std::string& label : order) {
    const auto& list = members[label];
    for (size_t k = 0; k < list.size(); ++k) {
      text += k ? "\t" : "";
      text += list[k];
    }
    text += '\n';
  }
  return text;
}

// Prepares text to replace the file at path: "" or why not.
std::string Prepare(PendingFile& pending, const std::string& path,
                    std::string_view text) {
  std::string reason = pending.Check(path, false);
  if (reason.empty()) reason = pending.Create();
  if (!reason.empty()) return "Cannot save " + Quoted(path) + ": " + reason;
  pending.file().Put(text);
  pending.file().Close();
  return "";
}

// Puts the prepared file in place: "" or why not.
std::string Publish(PendingFile& pending, const std::string& path) {
  const std::string reason = pending.Publish();
  return reason.empty() ? "" : "Cannot save " + Quoted(path) + ": " + reason;
}

}  // namespace

std::string Describe(const IoError& error) {
  return "Cannot " + error.verb() + " " + Quoted(error.path()) + ": " +
         std::strerror(error.error_number());
}

std::string HouseholdsPathFor(std::string_view names_path) {
  const size_t slash = names_path.rfind('/');
  const size_t name = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(names_path.substr(0, name)) + "households-" +
         std::string(names_path.substr(name));
}

std::vector<std::string> HouseholdLabels(std::string_view cell) {
  std::vector<std::string> labels;
  while (!cell.empty()) {
    const size_t comma = std::min(cell.find(','), cell.size());
    const std::string_view label = TrimBlanks(cell.substr(0, comma));
    if (!label.empty()) labels.emplace_back(label);
    cell.remove_prefix(std::min(comma + 1, cell.size()));
  }
  return labels;
}

std::vector<std::string> NamesInText(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const size_t end = std::min(text.find_first_of("\r\n"), text.size());
    const std::string_view name = TrimBlanks(text.substr(0, end));
    if (!name.empty()) names.emplace_back(name);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return names;
}

OpenedParty OpenParty(const std::string& path) {
  OpenedParty opened;
  try {
    SenderList names;
    opened.error = ReadLines(path, names);
    if (!opened.error.empty()) return opened;
    opened.party.reserve(names.size());
    for (NameRef ref : names) opened.party.push_back({std::string(names.Name(ref)), ""});
    const std::string households = HouseholdsPathFor(path);
    struct stat info;
    if (Env::Current().Fstatat(AT_FDCWD, households.c_str(), &info, 0) == 0) {
      opened.error = ReadHouseholds(households, opened.party, opened.warnings);
    }
  } catch (const IoError& error) {
    opened.error = Describe(error);
  }
  if (!opened.error.empty()) opened.party.clear();
  return opened;
}

std::string CheckAvoidFile(const std::string& path) {
  try {
    SenderList lines;
    return ReadLines(path, lines, true);
  } catch (const IoError& error) {
    return Describe(error);
  }
}

std::string SaveParty(const std::string& path, const Party& party) {
  try {
    std::string names;
    for (const Person& person : party) {
      if (!person.name.empty()) names += person.name + '\n';
    }
    const std::string households_path = HouseholdsPathFor(path);
    const std::string households = HouseholdsText(party);
    struct stat info;
    const bool with_households =
        !households.empty() ||
        Env::Current().Fstatat(AT_FDCWD, households_path.c_str(), &info,
                               AT_SYMLINK_NOFOLLOW) == 0;
    // Both are written whole before either is put in place.
    PendingFile names_file, households_file;
    std::string error = Prepare(names_file, path, names);
    if (error.empty() && with_households) {
      error = Prepare(households_file, households_path, households);
    }
    if (error.empty()) error = Publish(names_file, path);
    if (error.empty() && with_households) {
      error = Publish(households_file, households_path);
    }
    return error;
  } catch (const IoError& error) {
    return Describe(error);
  }
}

}  // namespace frostle
