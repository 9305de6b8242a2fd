// SPDX-License-Identifier: MIT
#include "rules/settings_files.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>

#include "draw/env.h"
#include "draw/name_lists.h"
#include "names/quote.h"
#include "rules/key_file_bytes.h"

namespace frostle {
namespace {

// Turns a party's settings, its pairs kept apart and its people's details into the texts of files
// beside the names file. Each text goes through PrepareToReplace into a PendingFile of the
// caller's SettingsFiles, and a file prepared without error is listed in outputs. A failure comes
// back as a message, "" meaning success. Values are escaped on the way out and paths made relative
// to the party's folder, which ReadPartySettings undoes.
constexpr char kHeader[] =
    " The settings of a Secret Santa party, kept by frostle-organiser beside\n"
    " the names file (settings-party.txt for party.txt) and read by\n"
    " frostle-draw --party. EarlierResults and KeptApart name files relative\n"
    " to this folder, unless they begin with /. Labels name the lines of the\n"
    " households file, in order. Mail tells how the slips are e-mailed; no\n"
    " password is kept here.\n";

// True when path, relative, climbs out of its folder.
bool Climbs(std::string_view path) {
  // Goes through the parts between slashes; "<=" lets an empty path or last part end the loop
  // normally. "a/../b" gives "a", then "..", which climbs, while a name such as "..a" does not.
  for (size_t at = 0; at <= path.size();) {
    const size_t end = std::min(path.find('/', at), path.size());
    if (path.substr(at, end - at) == "..") return true;
    at = end + 1;
  }
  return false;
}

// path made absolute, if relative, from the working folder.
std::string Absolute(const std::string& path) {
  if (path.starts_with('/')) return path;
  // GLib allocates this string, so it is freed once copied.
  gchar* working = g_get_current_dir();
  std::string absolute = std::string(working) + '/' + path;
  g_free(working);
  return absolute;
}

// path as the settings in folder keep it: relative to folder when inside
// it, else absolute.
std::string Kept(const std::string& folder, const std::string& path) {
  const std::string absolute = Absolute(path);
  // An empty folder becomes the working folder with a "/" at its end. That slash keeps "/a/b/"
  // from matching "/a/bc/x".
  const std::string absolute_folder = Absolute(folder);
  if (absolute.starts_with(absolute_folder)) {
    const std::string relative = absolute.substr(absolute_folder.size());
    // With folder "/p/", "/p/old/x.txt" is kept as "old/x.txt", but "/p/../x.txt" stays absolute.
    // The folder itself would leave "", which reading skips.
    if (!relative.empty() && !Climbs(relative)) return relative;
  }
  return absolute;
}

// The settings file's text for settings of the names file at names_path.
std::string SettingsText(const std::string& names_path,
                         const PartySettings& settings) {
  const std::string folder = PartyFolder(names_path);
  const KeyFile keys(g_key_file_new());
  GKeyFile* file = keys.get();
  std::string header = kHeader;
  header += ' ';
  // Indents each line of the escapes by a space, as the lines of kHeader are.
  for (const char c : kKeyFileEscapes)
    header += c == '\n' ? "\n " : std::string(1, c);
  // Without a group and a key, the comment goes to the top of the file.
  g_key_file_set_comment(file, nullptr, nullptr, header.c_str(), nullptr);
  const auto set = [&](const char* group, const char* key,
                       const std::string& value) {
    // Stores value as it is, so it must be escaped already. c_str() cuts nothing off, as a zero
    // byte has become "\x00".
    g_key_file_set_value(file, group, key, value.c_str());
  };
  set(kPartyGroup, "NoMutualPairs", settings.no_mutual ? "true" : "false");
  set(kPartyGroup, "Note", EscapedValue(settings.note));
  set(kPartyGroup, "Paper", EscapedValue(settings.paper));
  set(kPartyGroup, "AvoidEarlierResults",
      settings.avoid_earlier_results ? "true" : "false");
  std::vector<std::string> kept;
  for (const std::string& path : settings.earlier_results) {
    kept.push_back(Kept(folder, path));
  }
  set(kPartyGroup, "EarlierResults", EscapedList(kept));
  // Without pairs the key is left out, so that reading looks for no avoid file.
  if (!settings.kept_apart.empty()) {
    // This path begins with folder, so cutting that off leaves "avoid-party.txt" for party.txt.
    const std::string path = KeptApartPathFor(names_path);
    set(kPartyGroup, "KeptApart", EscapedValue(path.substr(folder.size())));
  }
  set(kHouseholdsGroup, "Labels", EscapedList(settings.household_labels));
  // The group is written only when something in it is set; a missing one reads back as the same
  // defaults.
  if (const MailSettings& mail = settings.mail; mail != MailSettings{}) {
    set(kMailGroup, "Server", EscapedValue(mail.server));
    set(kMailGroup, "User", EscapedValue(mail.user));
    set(kMailGroup, "From", EscapedValue(mail.from));
    set(kMailGroup, "FromName", EscapedValue(mail.from_name));
    set(kMailGroup, "AttachSlip", mail.attach_slip ? "true" : "false");
    set(kMailGroup, "Sendmail", mail.sendmail ? "true" : "false");
  }
  gsize size = 0;
  gchar* data = g_key_file_to_data(file, &size, nullptr);
  std::string text(data, size);
  g_free(data);
  return text;
}

// Why name cannot stand on a line of an avoid file, or "".
std::string WhyNotInAnAvoidFile(std::string_view name) {
  // A tab would end the name early and a line end would begin another line.
  if (name.find_first_of("\t\r\n") != std::string_view::npos) {
    return Quoted(name) + " holds a tab or a line end";
  }
  // Reading trims blanks, so " Ann" would come back as "Ann", another name.
  if (name.empty() || TrimBlanks(name) != name) {
    return Quoted(name) + " is empty or has blanks at an end";
  }
  return "";
}

// The avoid file's text of pairs: a results file's header, then a line a
// pair. "" with why in error when a name cannot go there.
std::string KeptApartText(std::span<const KeptApart> pairs,
                          std::string& error) {
  std::string text = "Sender\tReceiver\n";
  for (const KeptApart& pair : pairs) {
    for (const std::string* name : {&pair.giver, &pair.receiver}) {
      // Overwritten for each name, so error is "" at the end only if every name passed.
      error = WhyNotInAnAvoidFile(*name);
      if (!error.empty()) return "";
    }
    text += pair.giver + '\t' + pair.receiver + '\n';
  }
  return text;
}

}  // namespace

std::string PrepareToReplace(PendingFile& pending, const std::string& path,
                             std::string_view text) {
  std::string reason = pending.Check(path, false);
  // Create runs only if Check found nothing against path.
  if (reason.empty()) reason = pending.Create();
  if (!reason.empty()) return "Cannot save " + Quoted(path) + ": " + reason;
  pending.file().Put(text);
  pending.file().Close();
  return "";
}

std::string WritePartySettings(const std::string& names_path,
                               const PartySettings& settings,
                               SettingsFiles& files) {
  const std::string path = SettingsPathFor(names_path);
  // Reading refuses such a note, so saving it would make the whole settings file unreadable.
  if (const std::string why = WhyNotANote(settings.note); !why.empty()) {
    return "Cannot save " + Quoted(path) + ": the note is " + why;
  }
  const std::string kept_path = KeptApartPathFor(names_path);
  std::string error;
  // Made before any file is prepared, so a name that cannot be saved stops everything early.
  const std::string kept_text = KeptApartText(settings.kept_apart, error);
  if (!error.empty()) {
    return "Cannot save " + Quoted(kept_path) + ": " + error +
           ", which an avoid file cannot hold";
  }
  error = PrepareToReplace(files.settings, path,
                           SettingsText(names_path, settings));
  if (!error.empty()) return error;
  // outputs points into files, which must therefore stay where it is while outputs is in use.
  files.outputs.push_back(&files.settings);
  struct stat info;
  // With no pairs and no avoid file there is nothing to do. One that exists is rewritten with its
  // header alone, so that old pairs do not linger. Not following links makes a dangling link count
  // as existing.
  if (settings.kept_apart.empty() &&
      Env::Current().Fstatat(AT_FDCWD, kept_path.c_str(), &info,
                             AT_SYMLINK_NOFOLLOW) != 0) {
    return "";
  }
  error = PrepareToReplace(files.kept_apart, kept_path, kept_text);
  // On failure the settings are already in outputs, so the returned error is what tells a caller
  // to stop.
  if (error.empty()) files.outputs.push_back(&files.kept_apart);
  return error;
}

std::string WritePeopleDetails(const std::string& names_path,
                               const PartyTable& people, SettingsFiles& files) {
  const std::string path = PeoplePathFor(names_path);
  PartyTable detailed;
  for (const PartyRow& row : people.rows) {
    // People with none of the three details are left out.
    if (!row.email.empty() || !row.wishes.empty() || !row.budget.empty()) {
      detailed.rows.push_back(row);
    }
  }
  struct stat info;
  // As for the avoid file, an existing file is rewritten even when no details are left.
  if (detailed.rows.empty() &&
      Env::Current().Fstatat(AT_FDCWD, path.c_str(), &info,
                             AT_SYMLINK_NOFOLLOW) != 0) {
    return "";
  }
  std::string text;
  try {
    // Throws TableError for rows that it cannot write, which becomes a message like the other
    // failures.
    text = PartyTableText(detailed, TableFormat::kTsv, path, kDetailColumns);
  } catch (const TableError& error) {
    return "Cannot save " + Quoted(path) + ", line " +
           std::to_string(error.line()) + ": " + error.cause();
  }
  const std::string error = PrepareToReplace(files.people, path, text);
  if (error.empty()) files.outputs.push_back(&files.people);
  return error;
}

}  // namespace frostle
