// SPDX-License-Identifier: MIT
#include "rules/party_settings.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "draw/env.h"
#include "draw/io_error.h"
#include "draw/name_lists.h"
#include "draw/names_file.h"
#include "names/name_checks.h"
#include "names/quote.h"
#include "rules/exclusions.h"
#include "rules/key_file_bytes.h"

namespace frostle {
namespace {

// path's name with prefix before it, in path's folder.
std::string Beside(std::string_view path, std::string_view prefix) {
  // Without a "/", rfind returns npos, and npos + 1 wraps to 0, so the whole path is the name. For
  // "/home/ann/party.txt" the name begins at 10.
  const size_t name = path.rfind('/') + 1;  // 0 without a folder
  std::string beside(path.substr(0, name));
  beside += prefix;
  beside += path.substr(name);
  return beside;
}

// The path that the settings in folder mean by kept.
std::string Resolved(const std::string& folder, const std::string& kept) {
  // folder is "" or ends with "/", so joining needs no separator. An empty kept would give the
  // folder itself, so the callers leave empty ones out first.
  return kept.starts_with('/') ? kept : folder + kept;
}

// The pairs of the avoid file at path into read: "" or why not.
std::string ReadKeptApart(const std::string& path, ReadSettings& read) {
  std::string reason;
  std::optional<NamesFile> file = OpenNamesFile(path, &reason);
  if (!file) {
    read.end = SettingsEnd::kCannotOpen;
    return Quoted(path) + ": " + reason;
  }
  SenderList lines;
  ReceiverList unused;
  // Runs parallel to lines: the file's line number of each entry, for the warnings below.
  std::vector<int64_t> numbers;
  const ReadEnd end = ReadNames(*file, lines, unused,
                                CarefulReading(FileKind::kAvoid, &numbers));
  if (std::string refusal = RefusalOf(end, FileKind::kAvoid, path);
      !refusal.empty()) {
    read.end = SettingsEnd::kRefused;
    return refusal;
  }
  size_t k = 0;
  for (const NameRef ref : lines) {
    const AvoidLine line = SplitAvoidLine(lines.Name(ref));
    // Only the first entry can be a header. k++ stands before the && so that it runs for every
    // entry.
    if (k++ == 0 && line.IsHeader()) continue;
    // A faulty line costs only itself: it becomes a warning, and the other pairs are still taken.
    if (const char* fault =
            AvoidLineFault(line.giver, line.receiver, line.tab)) {
      read.warnings.push_back(Quoted(path) + ", line " +
                              std::to_string(numbers[k - 1]) + ": " + fault);
    } else {
      read.settings.kept_apart.push_back(
          {std::string(line.giver), std::string(line.receiver)});
    }
  }
  return "";
}

// Reads the values of a key file; the first wrong one is kept in error.
class Values {
 public:
  // file is borrowed and must outlive this object; path only serves the messages.
  Values(GKeyFile* file, std::string path)
      : file_(file), path_(std::move(path)) {}

  // Stays "" until a value is wrong. A getter's result does not tell a wrong value from a missing
  // one, so check this after the last read.
  const std::string& error() const { return error_; }

  // The value of key in group, unescaped; nullopt when it is not there
  // or wrong.
  std::optional<std::string> Text(const char* group, const char* key) {
    const std::optional<std::string> raw = Raw(group, key);
    if (!raw) return std::nullopt;
    std::optional<std::string> text = UnescapedValue(*raw);
    if (!text)
      Wrong(key, *raw,
            "holds an escape that is not \\\\, \\s, "
            "\\t, \\n, \\r, \\; or \\xHH");
    return text;
  }

  // The items of key's list, unescaped. A missing key and a wrong escape both give an empty list,
  // but only the second sets the error.
  std::vector<std::string> List(const char* group, const char* key) {
    const std::optional<std::string> raw = Raw(group, key);
    if (!raw) return {};
    std::optional<std::vector<std::string>> items = UnescapedList(*raw);
    if (!items) {
      Wrong(key, *raw,
            "holds an escape that is not \\\\, \\s, \\t, \\n, "
            "\\r, \\; or \\xHH");
      return {};
    }
    return *items;
  }

  // Compares the raw value, so only the exact words count, and a key that is there with nothing
  // after its "=" is wrong. otherwise stands in for a missing key only; a wrong value gives false.
  bool Flag(const char* key, bool otherwise, const char* group = kPartyGroup) {
    const std::optional<std::string> raw = Raw(group, key);
    if (!raw) return otherwise;
    if (*raw != "true" && *raw != "false")
      Wrong(key, *raw, "not true or false");
    return *raw == "true";
  }

  // Notes that key's value raw is wrong, as what says.
  void Wrong(const char* key, const std::string& raw, const std::string& what) {
    // Later faults are dropped, so the order in which the values are read decides which one is
    // reported.
    if (error_.empty()) {
      error_ = Quoted(path_) + ": " + key + " is " + Quoted(raw) + ", " + what;
    }
  }

 private:
  std::optional<std::string> Raw(const char* group, const char* key) {
    // g_key_file_get_value leaves the value's escapes alone, so that UnescapedValue and
    // UnescapedList are the only ones to decode them. The result is a new string that must be
    // freed, or null when the group or key is missing.
    gchar* value = g_key_file_get_value(file_, group, key, nullptr);
    if (value == nullptr) return std::nullopt;
    std::string raw(value);
    g_free(value);
    return raw;
  }

  GKeyFile* file_;
  std::string path_;
  std::string error_;
};

// Takes the mail settings out of values into mail.
void TakeMail(Values& values, MailSettings& mail) {
  // A missing key, or a missing group, leaves "" or false, as in a default MailSettings.
  mail.server = values.Text(kMailGroup, "Server").value_or("");
  mail.user = values.Text(kMailGroup, "User").value_or("");
  mail.from = values.Text(kMailGroup, "From").value_or("");
  mail.from_name = values.Text(kMailGroup, "FromName").value_or("");
  mail.attach_slip = values.Flag("AttachSlip", false, kMailGroup);
  mail.sendmail = values.Flag("Sendmail", false, kMailGroup);
}

// Takes the settings out of file, from path, into read: "" or why not.
std::string TakeSettings(GKeyFile* file, const std::string& path,
                         const std::string& folder, ReadSettings& read) {
  PartySettings& settings = read.settings;
  Values values(file, path);
  settings.no_mutual = values.Flag("NoMutualPairs", false);
  settings.note = values.Text(kPartyGroup, "Note").value_or("");
  // Checked after unescaping, since "two\nlines" typed with its backslash holds a line end only
  // then.
  if (const std::string why = WhyNotANote(settings.note); !why.empty()) {
    values.Wrong("Note", settings.note, why);
  }
  settings.paper = values.Text(kPartyGroup, "Paper").value_or("");
  // Printing checks that it knows the paper, as it checks --paper.
  if (!std::all_of(settings.paper.begin(), settings.paper.end(), [](char c) {
        // An empty name passes, as all_of is true of nothing. The cast is needed because isalnum
        // is undefined for negative chars.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' ||
               c == '_' || c == '.';
      })) {
    values.Wrong("Paper", settings.paper, "not the name of a paper");
  }
  settings.avoid_earlier_results = values.Flag("AvoidEarlierResults", false);
  // Empty items, as between the semicolons of "a;;b", are skipped.
  for (const std::string& kept : values.List(kPartyGroup, "EarlierResults")) {
    if (!kept.empty())
      settings.earlier_results.push_back(Resolved(folder, kept));
  }
  settings.household_labels = values.List(kHouseholdsGroup, "Labels");
  TakeMail(values, settings.mail);
  // Read before the error check so that a wrong escape here is reported too, while the avoid file
  // is opened only once every value is right.
  const std::string kept_apart =
      values.Text(kPartyGroup, "KeptApart").value_or("");
  if (!values.error().empty()) {
    read.end = SettingsEnd::kRefused;
    return values.error();
  }
  if (kept_apart.empty()) return "";
  read.kept_apart_path = Resolved(folder, kept_apart);
  return ReadKeptApart(read.kept_apart_path, read);
}

// Reads the settings file at path, there and open as file, into read: ""
// or why not.
std::string ReadSettingsFile(NamesFile& file, const std::string& folder,
                             ReadSettings& read) {
  const std::string& path = file.path();
  // Comes before the read, which could wait on a pipe for as long as its writer likes.
  if (!file.regular()) {
    read.end = SettingsEnd::kRefused;
    return Quoted(path) + ": Not a regular file (a pipe or a device)";
  }
  const std::string bytes = ReadWholeFile(file);
  const KeyFile keys(g_key_file_new());
  GError* error = nullptr;
  // G_KEY_FILE_NONE drops the file's comments, which is no loss as keys is only read from. On
  // failure GLib allocates error, to be freed here; keys frees itself.
  if (!g_key_file_load_from_data(keys.get(), bytes.data(), bytes.size(),
                                 G_KEY_FILE_NONE, &error)) {
    // GLib's message can quote the file's own text, so it is escaped to keep control bytes out of
    // ours.
    std::string why = Quoted(path) + " is not a settings file: " +
                      EscapedValue(error->message);
    g_error_free(error);
    read.end = SettingsEnd::kRefused;
    return why;
  }
  return TakeSettings(keys.get(), path, folder, read);
}

}  // namespace

std::string PartyFolder(std::string_view names_path) {
  // As in Beside, npos wraps to a length of 0 when there is no "/".
  return std::string(names_path.substr(0, names_path.rfind('/') + 1));
}

// Defined here because the header only forward-declares GKeyFile and does not include GLib.
void KeyFileFree::operator()(GKeyFile* file) const { g_key_file_free(file); }

std::string SettingsPathFor(std::string_view names_path) {
  return Beside(names_path, kSettingsPrefix);
}

std::string KeptApartPathFor(std::string_view names_path) {
  return Beside(names_path, kKeptApartPrefix);
}

std::string PeoplePathFor(std::string_view names_path) {
  return Beside(names_path, kPeoplePrefix);
}

ReadSettings ReadPartySettings(const std::string& names_path) {
  ReadSettings read;
  const std::string path = SettingsPathFor(names_path);
  struct stat info;
  // Only ENOENT means that there are no settings. Any other failure goes on to the open below,
  // which can say what is wrong.
  if (Env::Current().Fstatat(AT_FDCWD, path.c_str(), &info, 0) != 0 &&
      errno == ENOENT) {
    return read;
  }
  std::string reason;
  std::optional<NamesFile> file = OpenNamesFile(path, &reason);
  if (!file) {
    read.end = SettingsEnd::kCannotOpen;
    read.error = Quoted(path) + ": " + reason;
    return read;
  }
  read.error = ReadSettingsFile(*file, PartyFolder(names_path), read);
  // All or nothing: a failure may come after some values or pairs were stored, so they go back to
  // the defaults. end and error stay to tell why.
  if (!read.error.empty()) {
    read.settings = {};
    read.kept_apart_path.clear();
    read.warnings.clear();
  }
  return read;
}

std::string WhyNotANote(std::string_view note) {
  const auto control = [](char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters, refusing any UTF-8 note with an accent. A tab is refused too.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  };
  if (std::any_of(note.begin(), note.end(), control)) {
    return "not one line without control characters";
  }
  return "";
}

}  // namespace frostle
