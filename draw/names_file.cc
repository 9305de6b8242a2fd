#include "draw/names_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "draw/io_error.h"

namespace frostle {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return static_cast<unsigned char>(c) < 0x21; }

// The first LF or CR in [begin, end), or end.
const char* FindLineEnd(const char* begin, const char* end) {
  const void* lf = std::memchr(begin, '\n', end - begin);
  const char* stop = lf ? static_cast<const char*>(lf) : end;
  const void* cr = std::memchr(begin, '\r', stop - begin);
  return cr ? static_cast<const char*>(cr) : stop;
}

// Splits the names file into lines and hands each name to both lists.
class LineSplitter {
 public:
  LineSplitter(SenderList& senders, ReceiverList& receivers)
      : senders_(senders), receivers_(receivers) {}

  // Takes the next block read from the file.
  void Feed(const char* p, const char* end) {
    if (skip_line_feed_ && p != end) {
      skip_line_feed_ = false;
      if (*p == '\n') ++p;
    }
    while (p != end) {
      const char* stop = FindLineEnd(p, end);
      if (stop == end) {
        pending_.append(p, end);
        return;
      }
      if (pending_.empty()) {
        EndLine(std::string_view(p, stop - p));
      } else {
        pending_.append(p, stop);
        EndLine(pending_);
        pending_.clear();
      }
      p = stop + 1;
      if (*stop == '\r') {
        if (p == end) {
          skip_line_feed_ = true;
        } else if (*p == '\n') {
          ++p;
        }
      }
    }
  }

  // Takes the last line, which needs no line end.
  void Finish() {
    if (!pending_.empty()) EndLine(pending_);
  }

 private:
  void EndLine(std::string_view line) {
    const std::string_view name = TrimName(line, first_line_);
    first_line_ = false;
    if (name.empty()) return;
    receivers_.Append(senders_, senders_.Append(name));
  }

  SenderList& senders_;
  ReceiverList& receivers_;
  std::string pending_;
  bool first_line_ = true;
  bool skip_line_feed_ = false;
};

}  // namespace

std::optional<NamesFile> OpenNamesFile(const std::string& path) {
  std::optional<PosixFile> file = PosixFile::Open(path, O_RDONLY);
  if (!file) return std::nullopt;
  return NamesFile(path, std::move(*file));
}

void ReadNames(NamesFile& file, SenderList& senders, ReceiverList& receivers) {
  // A name takes at least two bytes of the file, with its line end. This
  // reserves room for the most names the file can hold, about 11 times its
  // size in address space.
  const size_t file_size = file.file().RegularFileSize();
  const size_t most_names =
      std::min<size_t>(file_size / 2 + 1, std::numeric_limits<int32_t>::max());
  senders.Reserve(most_names, file_size);
  receivers.Reserve(most_names);
  LineSplitter splitter(senders, receivers);
  char block[kBlockSize];
  for (;;) {
    const ssize_t got = file.file().Read(block, sizeof block);
    if (got < 0) throw IoError("read", file.path(), errno);
    if (got == 0) break;
    splitter.Feed(block, block + got);
  }
  splitter.Finish();
  file.file().Close();
}

std::string_view TrimName(std::string_view line, bool first_line) {
  if (first_line && line.starts_with(kByteOrderMark)) {
    line.remove_prefix(kByteOrderMark.size());
  }
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

}  // namespace frostle
