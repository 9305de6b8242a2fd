// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_NAMES_FILE_H_
#define FROSTLE_DRAW_NAMES_FILE_H_

#include <sys/types.h>

#include <cstdint>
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

// The most bytes a line of a names, avoid or households file may hold,
// its line end aside: a longer one is no name, and the file none of those.
inline constexpr size_t kLongestLine = 64 << 10;

// The bytes at the start of a file that tell text from other data.
inline constexpr size_t kHeadBytes = 512;

// What ReadNames does beyond taking the names.
struct ReadOptions {
  // Receives the line number (counted from 1) of each name.
  std::vector<int64_t>* line_numbers = nullptr;
  // The most bytes a line may hold, its line end aside: the reading stops
  // as soon as a line grows longer.
  size_t longest_line = SIZE_MAX;
  // Stops the reading once the first kHeadBytes bytes of the file (all of
  // it, when shorter) show UTF-16 or UTF-32 text or binary data.
  bool check_text = false;
  // Keeps the tabs at either end of a line, so that empty fields between
  // tabs show; the other blanks are trimmed.
  bool keep_tabs = false;
  // The most bytes asked of the system at a time.
  size_t block_size = kBlockSize;
};

// How a reading of names ended.
struct ReadEnd {
  enum class Kind {
    kRead,      // at the end of the file
    kLongLine,  // at a line longer than ReadOptions::longest_line
    kWideText,  // at a head of UTF-16 or UTF-32 text
    kBinary,    // at a head of binary data
  };
  Kind kind = Kind::kRead;
  // With kLongLine, the number of that line.
  int64_t line = 0;
  // With kWideText, the encoding, as WideEncodingOf gives it.
  std::string_view encoding;
};

// Reads every line of file, trims it and appends each non-empty name to
// senders and then to receivers, in file order, and its line number
// (counted from 1) to line_numbers if given; closes the file. Throws
// IoError when a read fails, or with ENOMEM when the names outgrow
// the memory limit (so does an input that is not a regular file once it
// has given that many bytes: it may never end), the limit of the Env that
// file was opened in.
void ReadNames(NamesFile& file, SenderList& senders, ReceiverList& receivers,
               std::vector<int64_t>* line_numbers = nullptr);

// ReadNames as options ask; when the reading stops early, the lists hold
// the names before the line it stopped at, or some of them.
ReadEnd ReadNames(NamesFile& file, SenderList& senders, ReceiverList& receivers,
                  const ReadOptions& options);

// "UTF-16LE", "UTF-16BE", "UTF-32LE" or "UTF-32BE" when head, the first
// bytes of a file, begins with that byte-order mark; "UTF-16" or "UTF-32"
// when, without one, NULs fill the same bytes of every character of its
// first 8 bytes or more (and no character is all NULs); else "".
std::string_view WideEncodingOf(std::string_view head);

// True when head, the first bytes of a file, is binary data: it holds
// control bytes, and those with the bytes that are not UTF-8 make more
// than a third of it. Tabs, line ends, vertical tabs and form feeds are
// text.
bool LooksBinary(std::string_view head);

// The whole text of file, which is closed. Throws IoError when a read or
// the close fails, or with ENOMEM when the text outgrows the memory limit
// of the Env the file was opened in.
std::string ReadWholeFile(NamesFile& file);

}  // namespace frostle

#endif  // FROSTLE_DRAW_NAMES_FILE_H_
