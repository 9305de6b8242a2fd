#include "draw/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace frostle {
namespace {

bool ShouldRepeat(int error_number) {
  return error_number == EINTR || error_number == EAGAIN ||
         error_number == EWOULDBLOCK;
}

}  // namespace

std::optional<PosixFile> PosixFile::Open(const std::string& path, int flags,
                                         mode_t mode) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  return PosixFile(fd);
}

PosixFile::PosixFile(PosixFile&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

PosixFile::~PosixFile() { Close(); }

ssize_t PosixFile::Read(char* buffer, size_t size) {
  ssize_t got;
  do {
    got = ::read(fd_, buffer, size);
  } while (got < 0 && ShouldRepeat(errno));
  return got;
}

ssize_t PosixFile::Write(const char* data, size_t size) {
  ssize_t put;
  do {
    put = ::write(fd_, data, size);
  } while (put < 0 && ShouldRepeat(errno));
  return put;
}

int PosixFile::Close() {
  if (fd_ < 0) return 0;
  // Linux releases the descriptor even when close(2) is interrupted, so it
  // is never repeated: a second call could close a descriptor reused since.
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 || errno == EINTR ? 0 : errno;
}

size_t PosixFile::RegularFileSize() const {
  struct stat info;
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<size_t>(info.st_size);
}

}  // namespace frostle
