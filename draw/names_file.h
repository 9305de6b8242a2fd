// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_NAMES_FILE_H_
#define FROSTLE_DRAW_NAMES_FILE_H_

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/name_lists.h"
#include "draw/posix_file.h"

namespace frostle {

// Bytes read from and written to the system at a time.
inline constexpr size_t kBlockSize = 256;

// Which file an open file is, whatever the path that named it.
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};

// A names file open for reading.
class NamesFile {
 public:
  NamesFile(std::string path, PosixFile file, FileId id, bool regular)
      : path_(std::move(path)),
        file_(std::move(file)),
        id_(id),
        regular_(regular) {}

  // The path it was opened with.
  const std::string& path() const { return path_; }

  // The open file.
  PosixFile& file() { return file_; }

  // Which file it is.
  FileId id() const { return id_; }

  // False for pipes, devices and the like, which may never end.
  bool regular() const { return regular_; }

 private:
  std::string path_;
  PosixFile file_;
  FileId id_;
  bool regular_;
};

// Opens the names file at path, used byte for byte, for reading only,
// without waiting for a writer when it is a pipe; nullopt when the system
// refuses, whatever the reason, which then goes to reason if given.
std::optional<NamesFile> OpenNamesFile(const std::string& path,
                                       std::string* reason = nullptr);

// Reads every line of file, trims it and appends each non-empty name to
// senders and then to receivers, in file order, and its line number
// (counted from 1) to line_numbers if given; closes the file. Throws
// IoError when a read fails, or with ENOMEM when the names outgrow
// the memory limit (so does an input that is not a regular file once it
// has given that many bytes: it may never end), the limit of the Env that
// file was opened in.
void ReadNames(NamesFile& file, SenderList& senders, ReceiverList& receivers,
               std::vector<int64_t>* line_numbers = nullptr);

}  // namespace frostle

#endif  // FROSTLE_DRAW_NAMES_FILE_H_
