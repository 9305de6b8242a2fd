// SPDX-License-Identifier: MIT
#include "draw/publish_util.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace frostle {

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

int SyncFolder(int dir_fd) {
  return Env::Current().Fsync(dir_fd) == 0 || errno == EBADF ? 0 : -1;
}

int LinkUnnamed(int fd, int dir_fd, const std::string& name) {
  Env& env = Env::Current();
  if (env.Linkat(fd, "", dir_fd, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return -1;
  // Linking by descriptor needs a privilege on older kernels; the link in
  // /proc does not.
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return env.Linkat(AT_FDCWD, proc.c_str(), dir_fd, name.c_str(),
                    AT_SYMLINK_FOLLOW);
}

}  // namespace frostle
