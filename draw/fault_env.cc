// SPDX-License-Identifier: MIT
#include "draw/fault_env.h"

#include <cerrno>

namespace frostle {

// Every file call passes first through Next(), which counts it and looks for a fault, and last
// through Note(), which records the outcome and hands it back. Between the two, a fault sets errno
// in place of the real call; without one the call goes on to Env. Closes and short writes reach
// Env even under a fault.
std::vector<FaultEnv::Record> FaultEnv::CallsOf(Call call) const {
  std::vector<Record> found;
  for (const Record& record : calls_) {
    if (record.call == call) found.push_back(record);
  }
  return found;
}

const FaultEnv::Fault* FaultEnv::Next(Call call) {
  // Faulted calls count too. With nth 2 and times 3, calls 2, 3 and 4 match; where faults overlap,
  // the one injected first wins.
  const int nth = ++counts_[static_cast<int>(call)];
  for (const Fault& fault : faults_) {
    if (fault.call == call && nth >= fault.nth && nth < fault.nth + fault.times)
      return &fault;
  }
  return nullptr;
}

ssize_t FaultEnv::Note(Call call, int fd, size_t size, ssize_t result) {
  // push_back may allocate and change errno, which the caller must see as the call left it.
  const int saved_errno = errno;
  calls_.push_back({call, fd, size, result});
  errno = saved_errno;
  return result;
}

int FaultEnv::Open(const char* path, int flags, mode_t mode) {
  if (const Fault* fault = Next(Call::kOpen)) {
    errno = fault->error;
    return static_cast<int>(Note(Call::kOpen, -1, 0, -1));
  }
  return static_cast<int>(
      Note(Call::kOpen, -1, 0, Env::Open(path, flags, mode)));
}

ssize_t FaultEnv::Read(int fd, void* buffer, size_t size) {
  if (const Fault* fault = Next(Call::kRead)) {
    errno = fault->error;
    return Note(Call::kRead, fd, size, -1);
  }
  return Note(Call::kRead, fd, size, Env::Read(fd, buffer, size));
}

ssize_t FaultEnv::Write(int fd, const void* data, size_t size) {
  if (const Fault* fault = Next(Call::kWrite)) {
    // The record keeps the size asked for; its result shows the short write.
    if (fault->error == 0) {
      return Note(Call::kWrite, fd, size,
                  Env::Write(fd, data, fault->accepted));
    }
    errno = fault->error;
    return Note(Call::kWrite, fd, size, -1);
  }
  return Note(Call::kWrite, fd, size, Env::Write(fd, data, size));
}

int FaultEnv::Close(int fd) {
  const Fault* fault = Next(Call::kClose);
  // Closes before errno is set, so that the real close cannot overwrite the injected error.
  const int result = Env::Close(fd);
  if (fault) {
    errno = fault->error;
    return static_cast<int>(Note(Call::kClose, fd, 0, -1));
  }
  return static_cast<int>(Note(Call::kClose, fd, 0, result));
}

int FaultEnv::Fstat(int fd, struct stat* info) {
  if (const Fault* fault = Next(Call::kFstat)) {
    errno = fault->error;
    return static_cast<int>(Note(Call::kFstat, fd, 0, -1));
  }
  return static_cast<int>(Note(Call::kFstat, fd, 0, Env::Fstat(fd, info)));
}

std::ostream& operator<<(std::ostream& out, FaultEnv::Call call) {
  // In the order of Call, whose values index it.
  static const char* const kNames[] = {"open", "read", "write", "close",
                                       "fstat"};
  return out << kNames[static_cast<int>(call)];
}

}  // namespace frostle
