// SPDX-License-Identifier: MIT
#include "draw/names_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "draw/byte_scan.h"
#include "draw/io_error.h"

namespace frostle {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads a names file straight into the text of its SenderList, block by
// block, and moves each trimmed, non-empty line down to the end of the names
// before it: in a file of names and line feeds, where it already is. A line
// still unfinished at the end of a block follows the names; while it holds
// only blanks it is dropped, so a file of endless blanks costs nothing.
class NameReader {
 public:
  NameReader(NamesFile& file, SenderList& senders, ReceiverList& receivers,
             std::vector<int64_t>* line_numbers)
      : file_(file),
        senders_(senders),
        receivers_(receivers),
        line_numbers_(line_numbers),
        text_(senders.text()),
        limit_(file.file().env().MemoryLimit()) {}

  void Run() {
    line_start_ = text_.size();
    size_t read_in_all = 0;
    for (;;) {
      text_.MakeRoom(kBlockSize + SenderList::kSlack);
      const size_t at = text_.size();
      const ssize_t got = file_.file().Read(text_.data() + at, kBlockSize);
      if (got < 0) throw IoError("read", file_.path(), errno);
      if (got == 0) break;
      text_.Resize(at + got);
      SplitLines(at, at + got);
      KeepLineStart();
      read_in_all += got;
      if ((!file_.regular() && read_in_all > limit_) ||
          senders_.MappedBytes() + receivers_.MappedBytes() > limit_) {
        throw std::bad_alloc();
      }
    }
    if (line_start_ < text_.size()) EndLine(text_.size());
    text_.Resize(senders_.names_end());
  }

 private:
  // Ends a line at every line end in [from, to) of the text.
  void SplitLines(size_t from, size_t to) {
    const char* text = text_.data();
    if (skip_line_feed_ && text[from] == '\n') line_start_ = from + 1;
    skip_line_feed_ = false;
    size_t carriage_return = SIZE_MAX - 1;
    for (size_t chunk = from; chunk < to; chunk += 64) {
      uint64_t ends = Match64(text + chunk, '\n', '\r');
      if (to - chunk < 64) ends &= (uint64_t{1} << (to - chunk)) - 1;
      for (; ends != 0; ends &= ends - 1) {
        const size_t end = chunk + __builtin_ctzll(ends);
        if (end < line_start_) continue;  // skipped above
        // The line feed of a carriage return and line feed ends no line.
        if (end == carriage_return + 1 && text[end] == '\n') {
          line_start_ = end + 1;
          continue;
        }
        const bool is_carriage_return = text[end] == '\r';
        EndLine(end);
        line_start_ = end + 1;
        if (is_carriage_return) carriage_return = end;
      }
    }
    skip_line_feed_ = carriage_return == to - 1;
  }

  // Makes the line from line_start_ to end a name, if it is not blank.
  void EndLine(size_t end) {
    char* text = text_.data();
    size_t begin = line_start_;
    if (at_file_start_ && std::string_view(text + begin, end - begin)
                              .starts_with(kByteOrderMark)) {
      begin += kByteOrderMark.size();
    }
    at_file_start_ = false;
    ++lines_;
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    if (begin == end) return;
    if (line_numbers_) line_numbers_->push_back(lines_);
    const size_t names_end = senders_.names_end();
    if (begin != names_end)
      std::memmove(text + names_end, text + begin, end - begin);
    receivers_.Append(senders_.AddStored(end - begin));
  }

  // Moves the line begun so far down to the end of the names, or drops it
  // when it holds nothing but blanks.
  void KeepLineStart() {
    char* text = text_.data();
    const size_t names_end = senders_.names_end();
    size_t length = text_.size() - line_start_;
    if (std::all_of(text + line_start_, text + text_.size(), IsBlank)) {
      if (length > 0) at_file_start_ = false;
      length = 0;
    } else if (line_start_ != names_end) {
      std::memmove(text + names_end, text + line_start_, length);
    }
    line_start_ = names_end;
    text_.Resize(names_end + length);
  }

  NamesFile& file_;
  SenderList& senders_;
  ReceiverList& receivers_;
  std::vector<int64_t>* line_numbers_;
  PageArray<char>& text_;
  const size_t limit_;
  int64_t lines_ = 0;
  size_t line_start_ = 0;
  bool skip_line_feed_ = false;
  bool at_file_start_ = true;
};

}  // namespace

std::optional<NamesFile> OpenNamesFile(const std::string& path,
                                       std::string* reason) {
  // Not waiting in open for a pipe's writer; then reading as usual.
  std::optional<PosixFile> file = PosixFile::Open(path, O_RDONLY | O_NONBLOCK);
  struct stat info;
  if (!file || !file->SetBlocking() || !file->Stat(&info)) {
    if (reason) *reason = std::strerror(errno);
    return std::nullopt;
  }
  return NamesFile(path, std::move(*file), {info.st_dev, info.st_ino},
                   S_ISREG(info.st_mode));
}

void ReadNames(NamesFile& file, SenderList& senders, ReceiverList& receivers,
               std::vector<int64_t>* line_numbers) {
  try {
    NameReader(file, senders, receivers, line_numbers).Run();
  } catch (const std::bad_alloc&) {
    throw IoError("read", file.path(), ENOMEM);
  }
  // Closing a file that was only read loses nothing: errors are ignored.
  file.file().Close();
}

}  // namespace frostle
