// SPDX-License-Identifier: MIT
#include "draw/publish.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "draw/io_error.h"
#include "draw/publish_util.h"

namespace frostle {

namespace {

// Whether a and b go into the same folder.
bool SameFolder(const PendingOutput& a, const PendingOutput& b) {
  Env& env = Env::Current();
  struct stat one, other;
  return env.Fstat(a.folder_fd(), &one) == 0 &&
         env.Fstat(b.folder_fd(), &other) == 0 && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

// Once the first placed of outputs are in place: syncs the folder of the
// last of them unless the next goes into the same one, so that no output
// reaches the disk before the ones put in place earlier. "" or why not.
std::string SyncBeforeTheNext(std::span<PendingOutput* const> outputs,
                              size_t placed) {
  PendingOutput& last = *outputs[placed - 1];
  if (placed == outputs.size() || SameFolder(last, *outputs[placed])) {
    return "";
  }
  const int error = last.SyncFolder();
  return error == 0
             ? ""
             : std::string(kFolderNotSynced) + ": " + std::strerror(error);
}

}  // namespace

Publishing PublishTogether(std::span<PendingOutput* const> outputs) {
  Publishing result;
  const SignalsHeld held;
  size_t placed = 0;
  while (placed < outputs.size() && !result.refused) {
    PendingOutput* output = outputs[placed];
    std::string reason = output->Publish();
    if (reason.empty()) reason = SyncBeforeTheNext(outputs, ++placed);
    if (!reason.empty()) {
      result.refused = output;
      result.reason = std::move(reason);
    }
  }
  if (result.refused) {
    while (placed > 0) {
      PendingOutput* output = outputs[--placed];
      if (!output->Unpublish()) result.stuck.push_back(output);
    }
    return result;
  }
  for (PendingOutput* output : outputs) output->Commit();
  for (PendingOutput* output : outputs) {
    if (const int error = output->SyncFolder()) {
      result.unsynced.emplace_back(output, error);
    }
  }
  return result;
}

std::string FolderLocks::Lock(int dir_fd) {
  Env& env = Env::Current();
  struct stat info;
  if (env.Fstat(dir_fd, &info) != 0) return "";
  const FileId id{info.st_dev, info.st_ino};
  // A second lock, through another open of the same folder, would keep
  // out the first.
  if (std::find(held_.begin(), held_.end(), id) != held_.end()) return "";
  if (env.Flock(dir_fd, LOCK_EX | LOCK_NB) != 0) {
    // Not locked, as over NFS without locks: what others left there may
    // be a live run's, on another machine or in another PID namespace, and
    // stays.
    return errno == EWOULDBLOCK ? std::string(kBusy) : "";
  }
  held_.push_back(id);
  // Any run that made temporaries here held the lock, and holds it no
  // more.
  RemoveLeftovers(dir_fd);
  return "";
}

PendingFile::~PendingFile() {
  Unpublish();
  if (!temporary_.empty()) {
    Env::Current().Unlinkat(folder_->fd(), temporary_.c_str(), 0);
  }
}

std::string PendingFile::Check(const std::string& path, bool no_clobber) {
  path_ = path;
  no_clobber_ = no_clobber;
  PathParts parts = SplitPath(path);
  if (path.empty()) return std::strerror(ENOENT);
  if (parts.name.empty()) return std::strerror(EISDIR);
  std::optional<struct stat> found;
  const std::string reason = LookAt(parts, folder_, found);
  name_ = std::move(parts.name);
  if (!reason.empty() || !found) return reason;
  if (no_clobber) return std::string(kExistsAlready);
  if (S_ISLNK(found->st_mode)) return kSymbolicLink;
  if (S_ISDIR(found->st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(found->st_mode)) return "Not a regular file";
  // The file is replaced, not written to; but a file that may not be
  // written is not to be replaced either.
  if (!PosixFile::Openat(folder_->fd(), name_,
                         O_WRONLY | O_NOFOLLOW | O_NONBLOCK)) {
    return std::strerror(errno);
  }
  earlier_ = found;
  return "";
}

std::optional<FileId> PendingFile::earlier() const {
  if (!earlier_) return std::nullopt;
  return FileId{earlier_->st_dev, earlier_->st_ino};
}

FileId PendingFile::folder() const {
  struct stat info {};
  folder_->Stat(&info);
  return {info.st_dev, info.st_ino};
}

std::string PendingFile::Create() {
  const int dir = folder_->fd();
  // An unnamed file leaves nothing behind whatever happens to the process;
  // where the file system cannot make one, a file under a temporary name.
  std::optional<PosixFile> file =
      PosixFile::Openat(dir, ".", O_WRONLY | O_TMPFILE, 0600);
  if (!file && (errno == EOPNOTSUPP || errno == EISDIR)) {
    temporary_ =
        MakeTemporary(registered_, dir, false, [&](const std::string& name) {
          file = PosixFile::Openat(
              dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
          return file.has_value();
        });
  }
  if (!file) return std::strerror(errno);
  // Whatever the umask; the earlier file's mode goes on only when the file
  // takes its place.
  if (Env::Current().Fchmod(file->fd(), 0600) != 0) {
    return std::strerror(errno);
  }
  file_.emplace(path_, std::move(*file));
  file_->BeforeClose([this](PosixFile& open) { Keep(open); });
  return "";
}

void PendingFile::Keep(PosixFile& file) {
  if (!file.Sync()) throw IoError("write", path_, errno);
  written_ = std::move(file);
}

void PendingFile::Stage(const OnProgress&) {
  if (!temporary_.empty()) return;
  const int dir = folder_->fd();
  temporary_ =
      MakeTemporary(registered_, dir, false, [&](const std::string& name) {
        return LinkUnnamed(written_->fd(), dir, name) == 0;
      });
  if (temporary_.empty()) throw IoError("write", path_, errno);
}

std::string PendingFile::Publish() {
  if (earlier_) {
    const std::string reason = TakeOnTheEarlier();
    if (!reason.empty()) return reason;
  }
  return no_clobber_ ? PlaceFree() : Swap();
}

std::string PendingFile::TakeOnTheEarlier() {
  Env& env = Env::Current();
  const int fd = written_->fd();
  // Only root may give a file away; anyone else keeps their own.
  if (env.Fchown(fd, earlier_->st_uid, earlier_->st_gid) != 0 &&
      errno != EPERM) {
    return std::strerror(errno);
  }
  // After the owner: a change of owner clears the set-user-ID bit.
  if (env.Fchmod(fd, earlier_->st_mode & 07777) != 0) {
    return std::strerror(errno);
  }
  // Before the rename: what a crash leaves at the path has them too.
  return written_->Sync() ? "" : std::strerror(errno);
}

std::string PendingFile::PlaceFree() {
  Env& env = Env::Current();
  const int dir = folder_->fd();
  const char* from = temporary_.c_str();
  const char* to = name_.c_str();
  if (env.Renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) {
    placed_ = Placed::kRenamed;
  } else if (errno == EINVAL && env.Linkat(dir, from, dir, to, 0) == 0) {
    // No RENAME_NOREPLACE on this file system; a link never replaces
    // either.
    placed_ = Placed::kLinked;
  } else {
    return errno == EEXIST ? std::string(kExistsAlready) : std::strerror(errno);
  }
  return "";
}

std::string PendingFile::Swap() {
  Env& env = Env::Current();
  const int dir = folder_->fd();
  const char* from = temporary_.c_str();
  const char* to = name_.c_str();
  // The earlier file is kept, under the temporary name, until Commit().
  for (int tries = 0; tries < 3; ++tries) {
    if (env.Renameat2(dir, from, dir, to, RENAME_EXCHANGE) == 0) {
      placed_ = Placed::kSwapped;
      struct stat swapped;
      if (env.Fstatat(dir, from, &swapped, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(swapped.st_mode)) {
        return "";
      }
      // Something else took the earlier file's place meanwhile.
      Unpublish();
      return "Not a regular file";
    }
    if (errno == EINVAL) {
      // The file system cannot swap: the earlier file is replaced.
      if (env.Renameat2(dir, from, dir, to, 0) != 0) break;
      placed_ = Placed::kReplaced;
      return "";
    }
    if (errno != ENOENT) break;
    if (env.Renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) {
      placed_ = Placed::kRenamed;
      return "";
    }
    if (errno != EEXIST) break;
  }
  return std::strerror(errno);
}

bool PendingFile::Unpublish() {
  if (placed_ == Placed::kNot) return true;
  Env& env = Env::Current();
  const int dir = folder_->fd();
  const char* from = temporary_.c_str();
  const char* to = name_.c_str();
  bool back = false;
  switch (placed_) {
    case Placed::kNot:
    case Placed::kReplaced:
      break;
    case Placed::kRenamed:
      back = env.Renameat2(dir, to, dir, from, RENAME_NOREPLACE) == 0 ||
             (errno == EINVAL && env.Renameat2(dir, to, dir, from, 0) == 0);
      break;
    case Placed::kSwapped:
      back = env.Renameat2(dir, from, dir, to, RENAME_EXCHANGE) == 0;
      break;
    case Placed::kLinked:
      back = env.Unlinkat(dir, to, 0) == 0;
      break;
  }
  if (!back && placed_ == Placed::kSwapped) {
    // The earlier file is under the temporary name: it is not removed.
    registered_.Forget();
    temporary_.clear();
  }
  placed_ = Placed::kNot;
  return back;
}

void PendingFile::Commit() {
  // The earlier file, or a second name of this one.
  if (placed_ == Placed::kSwapped || placed_ == Placed::kLinked) {
    Env::Current().Unlinkat(folder_->fd(), temporary_.c_str(), 0);
  }
  placed_ = Placed::kNot;
  registered_.Forget();
  temporary_.clear();
}

int PendingFile::SyncFolder() {
  return frostle::SyncFolder(folder_->fd()) == 0 ? 0 : errno;
}

}  // namespace frostle
