// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_PUBLISH_UTIL_H_
#define FROSTLE_DRAW_PUBLISH_UTIL_H_

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "draw/posix_file.h"
#include "draw/temporaries.h"

// The steps that the outputs of draw/publish.h share. Every call goes
// through Env::Current().
namespace frostle {

// Why a path is not followed.
inline constexpr char kSymbolicLink[] =
    "A symbolic link, which is not followed";

// A path cut at its last '/': the folder ("." when there is none) and the
// name after it.
struct PathParts {
  std::string folder;
  std::string name;
};
PathParts SplitPath(std::string_view path);

// Opens the folder path, under the folder open as dir_fd, to read; flags
// are added.
std::optional<PosixFile> OpenFolder(int dir_fd, const std::string& path,
                                    int flags);

// Opens parts.folder as folder and looks at parts.name in it, without
// following a link: what is there goes to found, if anything is. "" or why
// not.
std::string LookAt(const PathParts& parts, std::optional<PosixFile>& folder,
                   std::optional<struct stat>& found);

// Syncs the folder open as dir_fd: 0, or -1 with errno set. One open only
// to work in (of a folder that may not be read) cannot be synced, and is
// not.
int SyncFolder(int dir_fd);

// Registers a NewTemporaryName() as registered and makes it with
// make(name), which gives false with errno set when it fails; tries other
// names while the name is taken. The name, or "" with errno set.
template <typename Make>
std::string MakeTemporary(TemporaryName& registered, int dir_fd, bool folder,
                          Make make) {
  constexpr int kTries = 100;
  for (int k = 0; k < kTries; ++k) {
    std::string name = NewTemporaryName();
    registered.Register(dir_fd, name, folder);
    if (make(name)) return name;
    registered.Forget();
    if (errno != EEXIST) return "";
  }
  return "";
}

// Gives the unnamed file open as fd the name under the folder open as
// dir_fd: 0, or -1 with errno set.
int LinkUnnamed(int fd, int dir_fd, const std::string& name);

}  // namespace frostle

#endif  // FROSTLE_DRAW_PUBLISH_UTIL_H_
