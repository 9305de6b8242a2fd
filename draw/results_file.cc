#include "draw/results_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "draw/io_error.h"

namespace frostle {

void ResultsFile::PutAcrossBlocks(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == sizeof buffer_) Flush();
    const size_t take = std::min(bytes.size(), sizeof buffer_ - used_);
    std::memcpy(buffer_ + used_, bytes.data(), take);
    used_ += take;
    bytes.remove_prefix(take);
  }
}

void ResultsFile::Close() {
  if (used_ > 0) Flush();
  const int error_number = file_.Close();
  if (error_number != 0) throw IoError("close", path_, error_number);
}

void ResultsFile::Flush() {
  const ssize_t put = file_.Write(buffer_, used_);
  // A write that the system takes only in part gives no reason; the usual
  // one is a full device. What is left is not retried.
  const int error_number = put < 0 ? errno : ENOSPC;
  const bool complete = put == static_cast<ssize_t>(used_);
  used_ = 0;
  if (!complete) throw IoError("write", path_, error_number);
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

std::optional<ResultsFile> CreateResultsFile(const std::string& path) {
  std::optional<PosixFile> file =
      PosixFile::Open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!file) return std::nullopt;
  return ResultsFile(path, std::move(*file));
}

void WriteResults(ResultsFile& file, const SenderList& senders,
                  const ReceiverList& receivers) {
  // Receivers lie in random order in memory: ask for them ahead of time.
  constexpr int32_t kAhead = 16;
  const int32_t n = senders.size();
  file.Put("Sender\tReceiver\n");
  for (int32_t i = 0; i < n; ++i) {
    if (i + 2 * kAhead < n) senders.Prefetch(receivers[i + 2 * kAhead], false);
    if (i + kAhead < n) senders.Prefetch(receivers[i + kAhead], true);
    file.Put(senders[i]);
    file.Put('\t');
    file.Put(senders[receivers[i]]);
    file.Put('\n');
  }
  file.Close();
}

}  // namespace frostle
