// SPDX-License-Identifier: MIT
#include "draw/publish.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "draw/io_error.h"

namespace frostle {
namespace {

constexpr char kSymbolicLink[] = "A symbolic link, which is not followed";
constexpr char kHoldsFiles[] =
    "Holds files already; the slips need a new or empty folder";

// A path cut at its last '/': the folder ("." when there is none) and the
// name after it.
struct PathParts {
  std::string folder;
  std::string name;
};

PathParts SplitPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  return {std::string(path.substr(0, slash == 0 ? 1 : slash)),
          std::string(path.substr(slash + 1))};
}

std::optional<PosixFile> OpenFolder(int dir_fd, const std::string& path,
                                    int flags) {
  return PosixFile::Openat(dir_fd, path, O_RDONLY | O_DIRECTORY | flags);
}

// Opens parts.folder as folder and looks at parts.name in it, without
// following a link: what is there goes to found, if anything is. "" or why
// not.
std::string LookAt(const PathParts& parts, std::optional<PosixFile>& folder,
                   std::optional<struct stat>& found) {
  folder = OpenFolder(AT_FDCWD, parts.folder, 0);
  // A folder that may be written but not read is worked in all the same;
  // only syncing it is then out of reach.
  if (!folder && errno == EACCES) {
    folder = OpenFolder(AT_FDCWD, parts.folder, O_PATH);
  }
  if (!folder) return std::strerror(errno);
  struct stat info;
  if (Env::Current().Fstatat(folder->fd(), parts.name.c_str(), &info,
                             AT_SYMLINK_NOFOLLOW) == 0) {
    found = info;
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  return "";
}

// Syncs the folder open as dir_fd, after a rename in it: 0, or -1 with
// errno set. One open only to work in cannot be synced, and is not.
int SyncFolder(int dir_fd) {
  return Env::Current().Fsync(dir_fd) == 0 || errno == EBADF ? 0 : -1;
}

// Makes something under a new temporary name with make(name), which gives
// false with errno set when it fails; tries other names while the name is
// taken. The name, or "" with errno set.
template <typename Make>
std::string MakeUnique(Make make) {
  constexpr int kTries = 100;
  for (int k = 1; k <= kTries; ++k) {
    const std::string name =
        ".frostle-" + std::to_string(::getpid()) + "-" + std::to_string(k);
    if (make(name)) return name;
    if (errno != EEXIST) return "";
  }
  return "";
}

// Calls visit with the name of each entry of the folder open as fd but "."
// and "..", until it gives false. False when the folder cannot be read,
// with errno set.
template <typename Visit>
bool ForEachEntry(int fd, Visit visit) {
  alignas(dirent64) char buffer[4096];
  for (;;) {
    const ssize_t got = Env::Current().ReadDirectory(fd, buffer, sizeof buffer);
    if (got <= 0) return got == 0;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      const std::string_view name = entry->d_name;
      if (name != "." && name != ".." && !visit(entry->d_name)) return true;
      at += entry->d_reclen;
    }
  }
}

// Removes the folder name, under the folder open as dir_fd, with the files
// in it; what cannot be removed stays.
void RemoveFolder(int dir_fd, const std::string& name) {
  Env& env = Env::Current();
  // Entries removed while the folder is read may hide others: look again.
  for (int pass = 0; pass < 3; ++pass) {
    if (env.Unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) == 0 ||
        (errno != ENOTEMPTY && errno != EEXIST)) {
      return;
    }
    std::optional<PosixFile> folder = OpenFolder(dir_fd, name, O_NOFOLLOW);
    if (!folder) return;
    ForEachEntry(folder->fd(), [&](const char* entry) {
      env.Unlinkat(folder->fd(), entry, 0);
      return true;
    });
  }
}

}  // namespace

PendingFile::~PendingFile() {
  // Before Publish() the only name of the file; after a link and a failed
  // unlink, a second one.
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
  Env& env = Env::Current();
  const int dir = folder_->fd();
  // An unnamed file leaves nothing behind whatever happens to the process;
  // where the file system cannot make one, a file under a temporary name.
  std::optional<PosixFile> file =
      PosixFile::Openat(dir, ".", O_WRONLY | O_TMPFILE, 0600);
  if (!file && (errno == EOPNOTSUPP || errno == EISDIR)) {
    temporary_ = MakeUnique([&](const std::string& name) {
      file = PosixFile::Openat(dir, name,
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
      return file.has_value();
    });
  }
  if (!file) return std::strerror(errno);
  if (earlier_ &&
      env.Fchown(file->fd(), earlier_->st_uid, earlier_->st_gid) != 0 &&
      errno != EPERM) {
    return std::strerror(errno);
  }
  // After the owner: a change of owner clears the set-user-ID bit.
  const mode_t mode = earlier_ ? earlier_->st_mode & 07777 : 0600;
  if (env.Fchmod(file->fd(), mode) != 0) return std::strerror(errno);
  file_.emplace(path_, std::move(*file));
  file_->BeforeClose([this](PosixFile& open) { Name(open); });
  return "";
}

void PendingFile::Name(PosixFile& file) {
  Env& env = Env::Current();
  if (env.Fsync(file.fd()) != 0) throw IoError("write", path_, errno);
  if (!temporary_.empty()) return;
  // Linking by descriptor needs a privilege on older kernels; the link in
  // /proc does not.
  const std::string proc = "/proc/self/fd/" + std::to_string(file.fd());
  const int dir = folder_->fd();
  temporary_ = MakeUnique([&](const std::string& name) {
    return env.Linkat(file.fd(), "", dir, name.c_str(), AT_EMPTY_PATH) == 0 ||
           (errno != EEXIST &&
            env.Linkat(AT_FDCWD, proc.c_str(), dir, name.c_str(),
                       AT_SYMLINK_FOLLOW) == 0);
  });
  if (temporary_.empty()) throw IoError("write", path_, errno);
}

std::string PendingFile::Publish() {
  Env& env = Env::Current();
  const int dir = folder_->fd();
  const char* from = temporary_.c_str();
  int result = env.Renameat2(dir, from, dir, name_.c_str(),
                             no_clobber_ ? RENAME_NOREPLACE : 0);
  if (result != 0 && no_clobber_ && errno == EINVAL) {
    // No RENAME_NOREPLACE on this file system; a link never replaces
    // either. The temporary name then goes with the destructor.
    result = env.Linkat(dir, from, dir, name_.c_str(), 0);
  } else if (result == 0) {
    temporary_.clear();
  }
  if (result != 0) {
    return no_clobber_ && errno == EEXIST ? std::string(kExistsAlready)
                                          : std::strerror(errno);
  }
  if (SyncFolder(dir) != 0) throw IoError("write", path_, errno);
  return "";
}

PendingFolder::~PendingFolder() {
  if (committed_ || temporary_.empty()) return;
  if (published_ && !Unpublish()) return;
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
  earlier_mode_ = found->st_mode & 07777;
  return "";
}

std::string PendingFolder::Create() {
  Env& env = Env::Current();
  const int dir = parent_->fd();
  temporary_ = MakeUnique([&](const std::string& name) {
    return env.Mkdirat(dir, name.c_str(), 0700) == 0;
  });
  if (temporary_.empty()) return std::strerror(errno);
  folder_ = OpenFolder(dir, temporary_, O_NOFOLLOW);
  // Whatever the umask: the slips must go in, and nobody else may look.
  if (!folder_ || env.Fchmod(folder_->fd(), 0700) != 0) {
    return std::strerror(errno);
  }
  return "";
}

void PendingFolder::Add(const std::string& name, std::string_view text) {
  const std::string path = path_ + "/" + name;
  std::optional<PosixFile> file = PosixFile::Openat(
      folder_->fd(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (!file) throw IoError("create", path, errno);
  if (Env::Current().Fchmod(file->fd(), 0600) != 0) {
    throw IoError("create", path, errno);
  }
  while (!text.empty()) {
    const ssize_t put = file->Write(text.data(), text.size());
    if (put <= 0) throw IoError("write", path, put < 0 ? errno : ENOSPC);
    text.remove_prefix(static_cast<size_t>(put));
  }
  if (Env::Current().Fsync(file->fd()) != 0) {
    throw IoError("write", path, errno);
  }
  if (const int error = file->Close()) throw IoError("close", path, error);
}

std::string PendingFolder::Publish() {
  Env& env = Env::Current();
  const int dir = parent_->fd();
  if (env.Fsync(folder_->fd()) != 0) throw IoError("write", path_, errno);
  const char* from = temporary_.c_str();
  // An earlier empty folder is swapped, to be put back if need be; else
  // nothing may appear at the path meanwhile.
  int result = env.Renameat2(dir, from, dir, name_.c_str(),
                             earlier_ ? RENAME_EXCHANGE : RENAME_NOREPLACE);
  exchanged_ = result == 0 && earlier_;
  if (result != 0 && errno == EINVAL) {
    // The file system cannot swap or refuse: a plain rename still replaces
    // nothing but an empty folder.
    result = env.Renameat2(dir, from, dir, name_.c_str(), 0);
  }
  if (result != 0) {
    return errno == ENOTEMPTY || errno == EEXIST ? kHoldsFiles
                                                 : std::strerror(errno);
  }
  published_ = true;
  if (SyncFolder(dir) != 0) throw IoError("write", path_, errno);
  return "";
}

bool PendingFolder::Unpublish() {
  Env& env = Env::Current();
  const int dir = parent_->fd();
  const char* temporary = temporary_.c_str();
  const char* name = name_.c_str();
  if (exchanged_) {
    return env.Renameat2(dir, temporary, dir, name, RENAME_EXCHANGE) == 0;
  }
  if (env.Renameat2(dir, name, dir, temporary, RENAME_NOREPLACE) != 0 &&
      (errno != EINVAL || env.Renameat2(dir, name, dir, temporary, 0) != 0)) {
    return false;
  }
  if (earlier_ && env.Mkdirat(dir, name, 0700) == 0) {
    // The earlier empty folder was replaced: one like it takes its place.
    std::optional<PosixFile> earlier = OpenFolder(dir, name_, O_NOFOLLOW);
    if (earlier) env.Fchmod(earlier->fd(), earlier_mode_);
  }
  return true;
}

void PendingFolder::Commit() {
  committed_ = true;
  if (exchanged_) {
    Env::Current().Unlinkat(parent_->fd(), temporary_.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace frostle
