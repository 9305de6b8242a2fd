#ifndef FROSTLE_DRAW_RESULTS_FILE_H_
#define FROSTLE_DRAW_RESULTS_FILE_H_

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "draw/name_lists.h"
#include "draw/names_file.h"
#include "draw/posix_file.h"

namespace frostle {

// What goes before the names file's name to name the results file.
inline constexpr std::string_view ResultsPrefix = "frostled-";

// A results file open for writing, with its output buffer.
class ResultsFile {
 public:
  ResultsFile(std::string path, PosixFile file)
      : path_(std::move(path)), file_(std::move(file)) {}

  // Appends bytes to the buffer, handing a full buffer to the system when
  // more output follows. Throws IoError when a write fails or falls short.
  void Put(std::string_view bytes) {
    if (bytes.size() <= sizeof buffer_ - used_) {
      std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      PutAcrossBlocks(bytes);
    }
  }

  // Appends one byte, as Put.
  void Put(char byte) {
    if (used_ == sizeof buffer_) Flush();
    buffer_[used_++] = byte;
  }

  // Hands what the buffer holds to the system and closes the file. Throws
  // IoError when that write or the close fails.
  void Close();

 private:
  void PutAcrossBlocks(std::string_view bytes);
  void Flush();

  std::string path_;
  PosixFile file_;
  char buffer_[kBlockSize];
  size_t used_ = 0;
};

// The results path for names_path: its directory part up to the last '/' or
// '\', then ResultsPrefix, then its file-name part. Touches no file.
std::string ResultsPathFor(std::string_view names_path);

// Creates the file at path, or empties it when it exists, for writing only;
// a new file gets mode 0666 less the umask. nullopt when the system refuses.
std::optional<ResultsFile> CreateResultsFile(const std::string& path);

// Writes the header and one "sender<TAB>receiver" line per position, each
// ended by a line feed, and closes file. Throws IoError.
void WriteResults(ResultsFile& file, const SenderList& senders,
                  const ReceiverList& receivers);

}  // namespace frostle

#endif  // FROSTLE_DRAW_RESULTS_FILE_H_
