// SPDX-License-Identifier: MIT
#include "cli/slips.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "draw/io_error.h"
#include "draw/posix_file.h"

namespace frostle {
namespace {

// Turns a finished draw into one small text file for each giver. SlipFileNames makes a distinct
// file name for each position, PrepareSlipsFolder makes or accepts the folder and refuses it when
// one of those names is there, and WriteSlips then creates the files, matching senders, receivers
// and names by position. The calls go in that order, with the same names. Trouble found beforehand
// comes back as text, trouble while writing as an IoError.
constexpr size_t kMaxFileName = 255;

// Writes text to a new file at path. Throws IoError.
void WriteNewFile(const std::string& path, std::string_view text) {
  std::optional<PosixFile> file =
      PosixFile::Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (!file) throw IoError("create", path, errno);
  // A write may take only part of text, so the loop goes on with the rest; one that takes nothing
  // counts as a full disk, or the loop would not end.
  while (!text.empty()) {
    const ssize_t put = file->Write(text.data(), text.size());
    if (put <= 0) throw IoError("write", path, put < 0 ? errno : ENOSPC);
    text.remove_prefix(static_cast<size_t>(put));
  }
  if (const int error = file->Close()) throw IoError("close", path, error);
}

}  // namespace

std::string SlipFileName(std::string_view giver, std::string_view suffix) {
  std::string name;
  if (giver.starts_with('.') || giver.starts_with('-')) name = "_";
  for (char c : giver) name += c == '/' || c == '\0' ? '_' : c;
  name.resize(std::min(name.size(), kMaxFileName - suffix.size()));
  return name += suffix;
}

std::vector<std::string> SlipFileNames(const SenderList& senders) {
  std::vector<std::string> names;
  std::unordered_set<std::string> taken;
  for (NameRef sender : senders) {
    const std::string_view giver = senders.Name(sender);
    std::string name = SlipFileName(giver);
    // For Anna, Anna, "Anna (2)" the second becomes "Anna (2)", so the third, finding its own name
    // taken, becomes "Anna (2) (2)".
    for (int copy = 2; taken.contains(name); ++copy) {
      name = SlipFileName(giver, " (" + std::to_string(copy) + ")");
    }
    taken.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

std::string SlipText(std::string_view giver, std::string_view receiver) {
  return "Hello " + std::string(giver) + ", you are the Secret Santa of " +
         std::string(receiver) + "!\n";
}

std::string PrepareSlipsFolder(const std::string& folder,
                               const std::vector<std::string>& names) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return folder + ": " + std::strerror(errno);
  }
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0) {
    return folder + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) return folder + ": Not a directory";
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    // lstat also finds a link that leads nowhere, which O_EXCL would refuse later.
    if (::lstat(path.c_str(), &info) == 0) {
      return path +
             ": A slip of an earlier draw is there; give another "
             "folder";
    }
  }
  return "";
}

void WriteSlips(const std::string& folder,
                const std::vector<std::string>& names,
                const SenderList& senders, const ReceiverList& receivers) {
  int32_t i = 0;
  for (NameRef sender : senders) {
    WriteNewFile(folder + "/" + names[i],
                 SlipText(senders.Name(sender), senders.Name(receivers[i])));
    ++i;
  }
}

}  // namespace frostle
