#ifndef FROSTLE_DRAW_POSIX_FILE_H_
#define FROSTLE_DRAW_POSIX_FILE_H_

#include <sys/types.h>

#include <optional>
#include <string>

namespace frostle {

// An open POSIX file descriptor that is closed when destroyed. Every call is
// repeated while the system reports it interrupted or not ready yet.
class PosixFile {
 public:
  // Opens path with open(2)'s flags and mode; nullopt when the system
  // refuses. A path holding a NUL byte names no file and is refused too.
  static std::optional<PosixFile> Open(const std::string& path, int flags,
                                       mode_t mode = 0);

  PosixFile(PosixFile&& other) noexcept;
  PosixFile& operator=(PosixFile&& other) noexcept;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  ~PosixFile();

  // read(2): bytes read, 0 at the end, -1 with errno set.
  ssize_t Read(char* buffer, size_t size);

  // write(2): bytes written, -1 with errno set.
  ssize_t Write(const char* data, size_t size);

  // Closes the file: 0, or the errno that close(2) reported. The descriptor
  // is released either way.
  int Close();

  // Size in bytes when this is a regular file, else 0.
  size_t RegularFileSize() const;

 private:
  explicit PosixFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace frostle

#endif  // FROSTLE_DRAW_POSIX_FILE_H_
