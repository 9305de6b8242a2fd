// SPDX-License-Identifier: MIT
#include "draw/results_file.h"

#include <cerrno>
#include <cstring>

#include "draw/byte_scan.h"
#include "draw/io_error.h"

namespace frostle {

void ResultsFile::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kGather) WriteBlocks();
    const size_t take = std::min(bytes.size(), kGather - used_);
    std::memcpy(buffer_ + used_, bytes.data(), take);
    used_ += take;
    bytes.remove_prefix(take);
  }
}

const char* ResultsFile::PutName(const char* name, char end) {
  // Sixteen bytes at a time: copied whole, then counted up to the line feed.
  for (;;) {
    if (used_ + 16 > kGather) WriteBlocks();
    std::memcpy(buffer_ + used_, name, 16);
    if (const unsigned found = Match16(name, '\n', '\n')) {
      used_ += __builtin_ctz(found);
      buffer_[used_++] = end;
      return name + __builtin_ctz(found) + 1;
    }
    used_ += 16;
    name += 16;
  }
}

void ResultsFile::WriteBlocks() {
  const size_t whole = used_ / kBlockSize * kBlockSize;
  for (size_t at = 0; at < whole; at += kBlockSize) {
    WriteBlock(buffer_ + at, kBlockSize);
  }
  used_ -= whole;
  std::memmove(buffer_, buffer_ + whole, used_);
}

void ResultsFile::Close() {
  WriteBlocks();
  if (used_ > 0) WriteBlock(buffer_, used_);
  used_ = 0;
  if (finish_) finish_(file_);
  const int error_number = file_.Close();
  if (error_number != 0) throw IoError("close", path_, error_number);
}

void ResultsFile::WriteBlock(const char* data, size_t size) {
  const ssize_t put = file_.Write(data, size);
  if (put == static_cast<ssize_t>(size)) return;
  // A write that the system takes only in part gives no reason; the usual
  // one is a full device. What is left is not retried.
  throw IoError("write", path_, put < 0 ? errno : ENOSPC);
}

std::string ResultsPathFor(std::string_view names_path) {
  const size_t separator = names_path.find_last_of("/\\");
  const size_t name_start =
      separator == std::string_view::npos ? 0 : separator + 1;
  std::string path(names_path.substr(0, name_start));
  path += ResultsPrefix;
  path += names_path.substr(name_start);
  return path;
}

void WriteResults(ResultsFile& file, const SenderList& senders,
                  const ReceiverList& receivers) {
  // Receivers lie in random order in memory: ask for them ahead of time.
  constexpr int32_t kAhead = 32;
  const int32_t n = senders.size();
  file.Put("Sender\tReceiver\n");
  // The senders follow one another in the list's text.
  const char* sender = senders.FirstName();
  for (int32_t i = 0; i < n; ++i) {
    if (i < n - kAhead)  // i + kAhead could overflow
      __builtin_prefetch(senders.Bytes(receivers[i + kAhead]));
    sender = file.PutPair(sender, senders.Bytes(receivers[i]));
  }
  file.Close();
}

}  // namespace frostle
