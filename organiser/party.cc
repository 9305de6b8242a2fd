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
#include "names/quote.h"
#include "organiser/household_labels.h"
#include "organiser/table_party.h"
#include "people/memory_budget.h"
#include "people/people.h"
#include "rules/households.h"
#include "rules/settings_files.h"

namespace frostle {
namespace {

// Reads a party from disk into an OpenedParty and writes one back. ReadParty takes either a party
// table, or a names file with the households and people files that may lie beside it; the settings
// are read separately in both cases. Failures travel as text for the user, with "" for success,
// and OpenParty, CheckAvoidFile and SaveParty turn exceptions into such text too. SaveParty
// prepares its outputs one by one and leaves it to PublishAll to put them in place together.
std::string CannotOpen(const std::string& path, std::string_view reason) {
  return "Cannot open " + Quoted(path) + ": " + std::string(reason);
}

// True when something is at path, a link not followed.
bool Exists(const std::string& path) {
  // A link that points nowhere counts as present. Any failure of the call counts as absent, also
  // one caused by a folder that may not be searched.
  struct stat info;
  return Env::Current().Fstatat(AT_FDCWD, path.c_str(), &info,
                                AT_SYMLINK_NOFOLLOW) == 0;
}

// Reads the households file at path, beside the names file of opened's
// party, labelling its households: "" or why not.
std::string ReadHouseholds(const std::string& names_path,
                           const std::string& path, const SenderList& names,
                           OpenedParty& opened) {
  MemoryBudget budget(names.MappedBytes());
  const People people(names, budget);
  Exclusions exclusions(people, false, budget);
  std::string refusal = ReadRulesFile(
      path, FileKind::kHouseholds, exclusions,
      [&](const std::string& text) { opened.warnings.push_back(text); });
  if (!refusal.empty()) return refusal;
  const std::vector<std::string>& labels = opened.settings.household_labels;
  // Saved labels are tried first, line by line. Without any, naming households by their first
  // members is the ordinary case and passes silently; labels that exist but do not fit are worth a
  // warning.
  if (labels.empty() || !LabelByLines(path, labels, opened.party)) {
    if (!labels.empty()) {
      opened.warnings.push_back(
          Quoted(SettingsPathFor(names_path)) + ": its " +
          std::to_string(labels.size()) +
          " household labels do not match the lines of " + Quoted(path) +
          " (edited by hand?); each household is labelled by its first "
          "member's name");
    }
    LabelByFirstMembers(exclusions, opened.party);
  }
  return "";
}

// Reads the settings of the party at path into opened: "" or why not.
std::string ReadSettingsOf(const std::string& path, OpenedParty& opened) {
  ReadSettings read = ReadPartySettings(path);
  if (!read.error.empty()) return read.error;
  opened.settings = std::move(read.settings);
  opened.warnings = std::move(read.warnings);
  return "";
}

// Reads the party table at path, in format, into opened with columns, and
// its settings: "" or why not.
std::string ReadTable(const std::string& path, TableFormat format,
                      const ColumnMap* columns, OpenedParty& opened) {
  std::optional<NamesFile> file;
  if (std::string error = OpenForWindow(path, file); !error.empty()) {
    return error;
  }
  const std::string text = ReadWholeFile(*file);
  if (!columns) {
    TableColumns found = ColumnsOfTable(text, format, path);
    if (std::ranges::find(found.header.guess, Column::kName) ==
        found.header.guess.end()) {
      // No column was recognised as the names. An empty error with columns set is a question to
      // the caller: OpenFile asks the user and opens the table again with the answer.
      opened.columns = std::move(found);
      return "";
    }
  }
  // columns is null here only if the header itself showed which column holds the names.
  opened.party = PartyOfTable(text, format, path, columns);
  return ReadSettingsOf(path, opened);
}

// Gives the people of opened their details from the file at path, if
// there is one: "" or why not.
std::string ReadDetails(const std::string& path, OpenedParty& opened) {
  // A party without this file is ordinary, not an error.
  if (!Exists(path)) return "";
  std::optional<NamesFile> file;
  if (std::string error = OpenForWindow(path, file); !error.empty()) {
    return error;
  }
  AddDetails(ReadWholeFile(*file), path, opened.party);
  return "";
}

// Reads the names file at path into party, its settings, and the
// households and people files beside it, if any; or the party table at
// path with columns: "" or why not.
std::string ReadParty(const std::string& path, const ColumnMap* columns,
                      OpenedParty& opened) {
  // The path alone decides between table and names file; columns has no effect on the latter.
  if (const auto format = TableFormatOf(path)) {
    return ReadTable(path, *format, columns, opened);
  }
  std::optional<NamesFile> file;
  if (std::string error = OpenForWindow(path, file); !error.empty()) {
    return error;
  }
  SenderList names;
  // ReadNames fills two lists, and a party needs only the first.
  ReceiverList unused;
  const ReadEnd end =
      ReadNames(*file, names, unused, CarefulReading(FileKind::kNames));
  if (std::string refusal = RefusalOfNames(end, names, path);
      !refusal.empty()) {
    return refusal;
  }
  opened.party.reserve(names.size());
  for (NameRef ref : names) {
    // The name is copied into a string because names and file end with this function, while the
    // party lives on.
    opened.party.push_back({.name = std::string(names.Name(ref))});
  }
  // Must come before the households: ReadHouseholds needs the labels found here, and this call
  // replaces opened.warnings, so warnings added earlier would be lost.
  if (std::string error = ReadSettingsOf(path, opened); !error.empty()) {
    return error;
  }
  const std::string households = HouseholdsFileBeside(path);
  if (!households.empty()) {
    std::string error = ReadHouseholds(path, households, names, opened);
    if (!error.empty()) return error;
  }
  // Comes last because the details are added to people who must already be in opened.party.
  return ReadDetails(PeoplePathFor(path), opened);
}

// "Cannot save PATH: REASON".
std::string Cannot(const std::string& path, const std::string& reason) {
  return "Cannot save " + Quoted(path) + ": " + reason;
}

// The names file's text: the names of party, one a line.
std::string NamesText(const Party& party) {
  std::string names;
  for (const Person& person : party) {
    // Rows without a name are left out, so lines and rows may differ: Anna, an empty row and Bert
    // give "Anna\nBert\n".
    if (!person.name.empty()) names += person.name + '\n';
  }
  return names;
}

// The households file's text: a line per household of HouseholdRows,
// its members' names separated by tabs; and their labels into labels.
std::string HouseholdsText(const Party& party,
                           std::vector<std::string>& labels) {
  std::string text;
  // Line i of the text and labels[i] describe the same household; LabelByLines depends on that
  // pairing when the party is opened again. Anna and Bert sharing a household give the line
  // "Anna\tBert\n" and one label.
  for (const std::vector<size_t>& rows : HouseholdRows(party, &labels)) {
    for (size_t k = 0; k < rows.size(); ++k) {
      text += k ? "\t" : "";
      text += party[rows[k]].name;
    }
    text += '\n';
  }
  return text;
}

}  // namespace

std::string Describe(const IoError& error) {
  return "Cannot " + error.verb() + " " + Quoted(error.path()) + ": " +
         std::strerror(error.error_number());
}

// Opens the file and refuses what the window cannot handle before any of it is read. Some refusals
// come after file has been set, so callers must go by the returned text, not by whether file holds
// a value.
std::string OpenForWindow(const std::string& path,
                          std::optional<NamesFile>& file) {
  std::string reason;
  file = OpenNamesFile(path, &reason);
  if (!file) return CannotOpen(path, reason);
  struct stat info;
  // Asks the open file, not the path, so the answers are about the very file that will be read.
  if (!file->file().Stat(&info)) return CannotOpen(path, std::strerror(errno));
  // A folder fails as frostle-draw's reading of it fails.
  if (S_ISDIR(info.st_mode)) return Describe(IoError("read", path, EISDIR));
  if (!S_ISREG(info.st_mode)) {
    return CannotOpen(path, "Not a regular file (a pipe or a device)");
  }
  if (info.st_size > kMaxPartyFileBytes) {
    // The shift turns bytes into whole MiB, rounding down: 314572800 bytes are shown as 300. A
    // file of exactly the limit is still accepted.
    return CannotOpen(path, "Too large for the window (" +
                                std::to_string(info.st_size >> 20) +
                                " MiB); draw it with frostle-draw");
  }
  return "";
}

// Groups the row numbers by household label, in the order the labels first appear; a person with
// several labels is in several groups. If rows 0, 1 and 2 carry the labels A, B and A, the result
// is {0, 2} and {1}, with the labels A and B. Rows without a name are skipped.
std::vector<std::vector<size_t>> HouseholdRows(
    const Party& party, std::vector<std::string>* labels) {
  std::vector<std::vector<size_t>> households;
  std::map<std::string, size_t> index;
  for (size_t row = 0; row < party.size(); ++row) {
    if (party[row].name.empty()) continue;
    for (const std::string& label : HouseholdLabels(party[row].household)) {
      // A new label gets the next free index; a known one keeps its own, and the size passed here
      // is ignored.
      const auto [at, added] = index.try_emplace(label, households.size());
      if (added) {
        households.emplace_back();
        if (labels) labels->push_back(label);
      }
      // Taken after the emplace_back above, which may move the groups and would leave an earlier
      // reference dangling.
      std::vector<size_t>& rows = households[at->second];
      const auto same = [&](size_t other) {
        return party[other].name == party[row].name;
      };
      // A name is listed once per household, by its first row, even if several rows repeat it.
      if (std::none_of(rows.begin(), rows.end(), same)) rows.push_back(row);
    }
  }
  return households;
}

std::vector<std::string> NamesInText(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    // Without a further line break the search gives npos, which min turns into the rest of the
    // text.
    const size_t end = std::min(text.find_first_of("\r\n"), text.size());
    const std::string_view name = TrimBlanks(text.substr(0, end));
    if (!name.empty()) names.emplace_back(name);
    // Skips the name and its line break, without running past the end after a last line that has
    // none. In "Cora\r\nDora" the stretch between \r and \n is an empty name, which is dropped
    // above.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return names;
}

OpenedParty OpenParty(const std::string& path, const ColumnMap* columns) {
  OpenedParty opened;
  try {
    opened.error = ReadParty(path, columns, opened);
  } catch (const TableError& error) {
    opened.error = "Cannot open " + std::string(error.what());
  } catch (const IoError& error) {
    opened.error = Describe(error);
  } catch (const std::bad_alloc&) {
    opened.error = Describe(IoError("read", path, ENOMEM));
  }
  // Reading may have filled part of the party before it failed; clearing it keeps a caller from
  // taking half a party for a whole one.
  if (!opened.error.empty()) {
    opened.party.clear();
    opened.warnings.clear();
  }
  return opened;
}

std::string ReadRulesFile(const std::string& path, FileKind kind,
                          Exclusions& exclusions,
                          const Exclusions::Warn& warn) {
  std::optional<NamesFile> file;
  if (std::string error = OpenForWindow(path, file); !error.empty()) {
    return error;
  }
  return kind == FileKind::kAvoid ? exclusions.ReadAvoidFile(*file, warn)
                                  : exclusions.ReadHouseholdsFile(*file, warn);
}

std::string CheckAvoidFile(const std::string& path) {
  try {
    // Reads the file against an empty list of people and drops the warnings, so that only a reason
    // to refuse the file itself comes back.
    const SenderList nobody;
    MemoryBudget budget(0);
    const People people(nobody, budget);
    Exclusions exclusions(people, false, budget);
    return ReadRulesFile(path, FileKind::kAvoid, exclusions,
                         [](const std::string&) {});
  } catch (const IoError& error) {
    return Describe(error);
  } catch (const std::bad_alloc&) {
    return Describe(IoError("read", path, ENOMEM));
  }
}

std::string PublishAll(std::span<PendingOutput* const> outputs) {
  // Declared outside the loops so that it lasts through staging and publishing. All folders are
  // locked before the first output is staged, so a lock that fails ends the save before any file
  // is replaced.
  FolderLocks locks;
  for (PendingOutput* output : outputs) {
    const std::string reason = locks.Lock(output->folder_fd());
    if (!reason.empty()) return Cannot(output->path(), reason);
  }
  for (PendingOutput* output : outputs) output->Stage({});
  const Publishing published = PublishTogether(outputs);
  if (!published.refused) return "";
  std::string text = Cannot(published.refused->path(), published.reason);
  // These outputs could not be undone after the refusal, so the message names them beside the one
  // that failed.
  for (const PendingOutput* output : published.stuck) {
    text += "; " + Quoted(output->path()) + " could not be taken back";
  }
  return text;
}

std::string SaveParty(const std::string& path, const Party& party,
                      const PartySettings& settings) {
  try {
    PartySettings labelled = settings;
    // HouseholdsText appends its labels, so the old ones must go first or they would no longer
    // match the lines. For a table the list stays empty.
    labelled.household_labels.clear();
    // All go in place together, or none.
    PendingFile names_file, households_file;
    SettingsFiles settings_files;
    std::vector<PendingOutput*> outputs{&names_file};
    std::string error;
    const auto format = TableFormatOf(path);
    if (format) {
      // The table holds the households, and the labels are its cells.
      error = PrepareToReplace(names_file, path,
                               PartyTableText(TableOf(party), *format, path));
    } else {
      error = PrepareToReplace(names_file, path, NamesText(party));
      const std::string households =
          HouseholdsText(party, labelled.household_labels);
      const std::string households_path = HouseholdsPathFor(path);
      // With no households left, an existing file is still overwritten with empty text; otherwise
      // its old households would return when the party is next opened.
      if (error.empty() && (!households.empty() || Exists(households_path))) {
        error = PrepareToReplace(households_file, households_path, households);
        outputs.push_back(&households_file);
      }
    }
    // Follows the households because labelled receives its labels from HouseholdsText.
    if (error.empty()) {
      error = WritePartySettings(path, labelled, settings_files);
    }
    // A table is itself written from TableOf(party), so only a names file needs the details in a
    // file beside it.
    if (error.empty() && !format) {
      error = WritePeopleDetails(path, TableOf(party), settings_files);
    }
    outputs.insert(outputs.end(), settings_files.outputs.begin(),
                   settings_files.outputs.end());
    // If any preparation failed, none of the outputs is published, not even those that were ready.
    return error.empty() ? PublishAll(outputs) : error;
  } catch (const TableError& error) {
    return "Cannot save " + std::string(error.what());
  } catch (const IoError& error) {
    return Describe(error);
  }
}

}  // namespace frostle
