#ifndef FROSTLE_DRAW_NAMES_FILE_H_
#define FROSTLE_DRAW_NAMES_FILE_H_

#include <optional>
#include <string>
#include <string_view>

#include "draw/name_lists.h"
#include "draw/posix_file.h"

namespace frostle {

// Bytes read from and written to the system at a time.
inline constexpr size_t kBlockSize = 256;

// A names file open for reading.
class NamesFile {
 public:
  NamesFile(std::string path, PosixFile file)
      : path_(std::move(path)), file_(std::move(file)) {}

  // The path it was opened with.
  const std::string& path() const { return path_; }

  // The open file.
  PosixFile& file() { return file_; }

 private:
  std::string path_;
  PosixFile file_;
};

// Opens the names file at path, used byte for byte, for reading only;
// nullopt when the system refuses, whatever the reason.
std::optional<NamesFile> OpenNamesFile(const std::string& path);

// Reads every line of file, trims it and appends each non-empty name to
// senders and then to receivers, in file order; closes the file. Throws
// IoError when a read fails.
void ReadNames(NamesFile& file, SenderList& senders, ReceiverList& receivers);

// A line with a leading UTF-8 byte-order mark (when first_line) and bytes
// below 0x21 removed from both ends.
std::string_view TrimName(std::string_view line, bool first_line);

}  // namespace frostle

#endif  // FROSTLE_DRAW_NAMES_FILE_H_
