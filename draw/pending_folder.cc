// SPDX-License-Identifier: MIT
// PendingFolder of draw/publish.h.
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "draw/io_error.h"
#include "draw/publish.h"
#include "draw/publish_util.h"

namespace frostle {
namespace {

// How many files are synced at once, between two reports of progress.
constexpr size_t kBatch = 256;

constexpr char kHoldsFiles[] =
    "Holds files already; the slips need a new or empty folder";

// Lets the process keep open as many files as it may.
void OpenAsManyAsAllowed() {
  Env& env = Env::Current();
  struct rlimit limit;
  if (env.Getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
      limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    env.Setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Why a folder cannot be renamed to the path, for its errno.
std::string Refusal(int error) {
  return error == ENOTEMPTY || error == EEXIST ? kHoldsFiles
                                               : std::strerror(error);
}

}  // namespace

PendingFolder::~PendingFolder() {
  if (committed_ || temporary_.empty()) return;
  if (!Unpublish()) return;
  written_.clear();
  RemoveFolder(parent_->fd(), temporary_);
}

std::string PendingFolder::Check(const std::string& path) {
  std::string_view trimmed = path;
  while (trimmed.size() > 1 && trimmed.ends_with('/')) trimmed.remove_suffix(1);
  path_ = trimmed;
  PathParts parts = SplitPath(trimmed);
  if (path.empty()) return std::strerror(ENOENT);
  if (parts.name.empty() || parts.name == "." || parts.name == "..") {
    return "Give the slips a new or empty folder by its name";
  }
  std::optional<struct stat> found;
  const std::string reason = LookAt(parts, parent_, found);
  name_ = std::move(parts.name);
  if (!reason.empty() || !found) return reason;
  if (S_ISLNK(found->st_mode)) return kSymbolicLink;
  if (!S_ISDIR(found->st_mode)) return std::strerror(ENOTDIR);
  std::optional<PosixFile> folder =
      OpenFolder(parent_->fd(), name_, O_NOFOLLOW);
  bool empty = true;
  if (!folder ||
      !ForEachEntry(folder->fd(), [&](const char*) { return empty = false; })) {
    return std::strerror(errno);
  }
  if (!empty) return kHoldsFiles;
  earlier_ = FileId{found->st_dev, found->st_ino};
  earlier_stat_ = *found;
  return "";
}

std::string PendingFolder::Create() {
  Env& env = Env::Current();
  const int dir = parent_->fd();
  OpenAsManyAsAllowed();
  temporary_ =
      MakeTemporary(registered_, dir, true, [&](const std::string& name) {
        return env.Mkdirat(dir, name.c_str(), 0700) == 0;
      });
  if (temporary_.empty()) return std::strerror(errno);
  folder_ = OpenFolder(dir, temporary_, O_NOFOLLOW);
  // Whatever the umask: the files must go in, and nobody else may look.
  if (!folder_ || env.Fchmod(folder_->fd(), 0700) != 0) {
    return std::strerror(errno);
  }
  return "";
}

void PendingFolder::Add(const std::string& name, std::string_view text) {
  const std::string path = path_ + "/" + name;
  std::optional<PosixFile> file = NewFile(name);
  if (!file && (errno == EMFILE || errno == ENFILE) && !written_.empty()) {
    // No more files may be open: those written go to the disk now.
    SyncAll({});
    file = NewFile(name);
  }
  if (!file) throw IoError("create", path, errno);
  MakePrivate(*file, path);
  while (!text.empty()) {
    const ssize_t put = file->Write(text.data(), text.size());
    if (put <= 0) throw IoError("write", path, put < 0 ? errno : ENOSPC);
    text.remove_prefix(static_cast<size_t>(put));
  }
  written_.push_back({std::move(*file), name, named_only_});
}

std::optional<PosixFile> PendingFolder::NewFile(const std::string& name) {
  const int dir = folder_->fd();
  if (!named_only_) {
    std::optional<PosixFile> file =
        PosixFile::Openat(dir, ".", O_WRONLY | O_TMPFILE, 0600);
    if (file || (errno != EOPNOTSUPP && errno != EISDIR)) return file;
    named_only_ = true;
  }
  return PosixFile::Openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                           0600);
}

void PendingFolder::MakePrivate(PosixFile& file, const std::string& path) {
  // The umask decides for every file alike: when the first comes out
  // rw-------, so do the others.
  if (umask_kept_) return;
  struct stat info;
  if (file.Stat(&info) && (info.st_mode & 07777) == 0600) {
    umask_kept_ = true;
  } else if (Env::Current().Fchmod(file.fd(), 0600) != 0) {
    throw IoError("create", path, errno);
  }
}

void PendingFolder::SyncAll(const OnProgress& progress) {
  const size_t total = written_.size();
  for (size_t from = 0; from < total; from += kBatch) {
    const size_t size = std::min(kBatch, total - from);
    SyncBatch(std::span(written_).subspan(from, size));
    if (progress) {
      progress(static_cast<int64_t>(from + size), static_cast<int64_t>(total));
    }
  }
  written_.clear();
}

void PendingFolder::SyncBatch(std::span<Written> batch) {
  const int dir = folder_->fd();
  std::vector<int> fds, errors(batch.size());
  for (Written& written : batch) {
    if (!written.named &&
        LinkUnnamed(written.file.fd(), dir, written.name) != 0) {
      throw IoError("write", path_ + "/" + written.name, errno);
    }
    fds.push_back(written.file.fd());
  }
  // Each file on its own, so that a failure names the file; a sync of the
  // whole file system would wait for every other file on it too.
  Env::Current().FsyncEach(fds, errors);
  for (size_t k = 0; k < batch.size(); ++k) {
    const std::string path = path_ + "/" + batch[k].name;
    if (errors[k] != 0) throw IoError("write", path, errors[k]);
    if (const int error = batch[k].file.Close()) {
      throw IoError("close", path, error);
    }
  }
}

void PendingFolder::Stage(const OnProgress& progress) {
  SyncAll(progress);
  // The names of the synced files.
  if (!folder_->Sync()) throw IoError("write", path_, errno);
}

std::string PendingFolder::Publish() {
  const std::string reason = SwapIn();
  if (reason.empty()) published_ = true;
  return reason;
}

std::string PendingFolder::SwapIn() {
  Env& env = Env::Current();
  const int dir = parent_->fd();
  const char* from = temporary_.c_str();
  const char* to = name_.c_str();
  int result;
  if (earlier_) {
    if (env.Renameat2(dir, from, dir, to, RENAME_EXCHANGE) == 0) {
      return RemoveSwapped();
    }
    // A file system that cannot swap still replaces an empty folder by a
    // plain rename, and nothing else.
    if (errno == EINVAL) {
      result = env.Renameat2(dir, from, dir, to, 0);
      earlier_removed_ = result == 0;
      return result == 0 ? "" : Refusal(errno);
    }
    if (errno != ENOENT) return std::strerror(errno);
  }
  result = env.Renameat2(dir, from, dir, to, RENAME_NOREPLACE);
  if (result != 0 && errno == EINVAL) {
    result = env.Renameat2(dir, from, dir, to, 0);
  }
  return result == 0 ? "" : Refusal(errno);
}

std::string PendingFolder::RemoveSwapped() {
  Env& env = Env::Current();
  const int dir = parent_->fd();
  const char* from = temporary_.c_str();
  const char* to = name_.c_str();
  // Removed at once: a folder that holds files by now is not, and the
  // folders are swapped back.
  if (env.Unlinkat(dir, from, AT_REMOVEDIR) == 0) {
    earlier_removed_ = true;
    return "";
  }
  const int error = errno;
  if (env.Renameat2(dir, from, dir, to, RENAME_EXCHANGE) != 0) {
    // Neither folder is where it should be: the earlier one, under the
    // temporary name, is at least not removed.
    registered_.Forget();
    temporary_.clear();
  }
  return Refusal(error);
}

bool PendingFolder::Unpublish() {
  if (!published_) return true;
  published_ = false;
  Env& env = Env::Current();
  const int dir = parent_->fd();
  const char* temporary = temporary_.c_str();
  const char* name = name_.c_str();
  if (env.Renameat2(dir, name, dir, temporary, RENAME_NOREPLACE) != 0 &&
      (errno != EINVAL || env.Renameat2(dir, name, dir, temporary, 0) != 0)) {
    return false;
  }
  if (earlier_removed_ && env.Mkdirat(dir, name, 0700) == 0) {
    // The earlier empty folder was removed: one like it takes its place.
    std::optional<PosixFile> earlier = OpenFolder(dir, name_, O_NOFOLLOW);
    if (earlier) {
      env.Fchown(earlier->fd(), earlier_stat_.st_uid, earlier_stat_.st_gid);
      env.Fchmod(earlier->fd(), earlier_stat_.st_mode & 07777);
    }
  }
  earlier_removed_ = false;
  return true;
}

void PendingFolder::Commit() {
  committed_ = true;
  registered_.Forget();
}

int PendingFolder::SyncFolder() {
  return frostle::SyncFolder(parent_->fd()) == 0 ? 0 : errno;
}

}  // namespace frostle
