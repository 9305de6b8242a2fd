// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_RESULTS_FILE_H_
#define FROSTLE_DRAW_RESULTS_FILE_H_

#include <functional>
#include <string>
#include <string_view>

#include "draw/name_lists.h"
#include "draw/names_file.h"
#include "draw/posix_file.h"

namespace frostle {

// What goes before the names file's name to name the results file.
inline constexpr std::string_view ResultsPrefix = "frostled-";

// A results file open for writing. Output is handed to the system in blocks
// of kBlockSize bytes, and what is left once more at the close; nothing is
// written before a block is full and more output follows, so a file of no
// more than one block is written only at the close.
class ResultsFile {
 public:
  ResultsFile(std::string path, PosixFile file)
      : path_(std::move(path)), file_(std::move(file)) {}

  // Appends bytes. Throws IoError when a write fails or falls short.
  void Put(std::string_view bytes);

  // Appends the line "sender<TAB>receiver<LF>" for two names of a
  // SenderList, and returns where the name after sender begins. Throws
  // IoError as Put.
  const char* PutPair(const char* sender, const char* receiver) {
    const char* next = PutName(sender, '\t');
    PutName(receiver, '\n');
    return next;
  }

  // Hands what is left to the system and closes the file. Throws IoError
  // when that write or the close fails.
  void Close();

  // Makes Close() call finish with the open file once every byte is handed
  // to the system, before it closes it: to sync the file and name it, say.
  // What finish throws, Close() throws.
  void BeforeClose(std::function<void(PosixFile&)> finish) {
    finish_ = std::move(finish);
  }

 private:
  // Bytes gathered before whole blocks of them are handed to the system.
  static constexpr size_t kGather = 16 * kBlockSize;

  // Appends name, a name of a SenderList, up to its line feed, and then
  // end; returns where the name after it begins.
  const char* PutName(const char* name, char end);

  // Hands the whole blocks gathered to the system and keeps the rest.
  void WriteBlocks();

  // Hands size bytes at data to the system in one write.
  void WriteBlock(const char* data, size_t size);

  std::string path_;
  PosixFile file_;
  std::function<void(PosixFile&)> finish_;
  char buffer_[kGather];
  size_t used_ = 0;
};

// The results path for names_path: its directory part up to the last '/' or
// '\', then ResultsPrefix, then its file-name part. Touches no file.
std::string ResultsPathFor(std::string_view names_path);

// Writes the header and one "sender<TAB>receiver" line per position, each
// ended by a line feed, and closes file. Throws IoError.
void WriteResults(ResultsFile& file, const SenderList& senders,
                  const ReceiverList& receivers);

}  // namespace frostle

#endif  // FROSTLE_DRAW_RESULTS_FILE_H_
