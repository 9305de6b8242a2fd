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
// only blanks it is dropped, so a file of endless blanks costs nothing. The
// length of a line is counted in the bytes read, blanks and all.
class NameReader {
 public:
  NameReader(NamesFile& file, SenderList& senders, ReceiverList& receivers,
             const ReadOptions& options)
      : file_(file),
        senders_(senders),
        receivers_(receivers),
        options_(options),
        text_(senders.text()),
        limit_(file.file().env().MemoryLimit()) {}

  ReadEnd Run() {
    line_start_ = text_.size();
    for (;;) {
      text_.MakeRoom(options_.block_size + SenderList::kSlack);
      const size_t at = text_.size();
      const ssize_t got =
          file_.file().Read(text_.data() + at, options_.block_size);
      if (got < 0) throw IoError("read", file_.path(), errno);
      if (got == 0) break;
      text_.Resize(at + got);
      if (options_.check_text && TakeHead(at, got)) break;
      SplitLines(at, at + got);
      if (end_.kind != ReadEnd::Kind::kRead) break;
      KeepLineStart();
      read_in_all_ += got;
      if (read_in_all_ - raw_line_start_ > options_.longest_line) {
        EndAtLongLine();
        break;
      }
      if ((!file_.regular() && read_in_all_ > limit_) ||
          senders_.MappedBytes() + receivers_.MappedBytes() > limit_) {
        throw std::bad_alloc();
      }
    }
    if (end_.kind == ReadEnd::Kind::kRead && options_.check_text &&
        !head_checked_) {
      CheckHead();
    }
    if (end_.kind == ReadEnd::Kind::kRead && line_start_ < text_.size()) {
      EndLine(text_.size());
    }
    text_.Resize(senders_.names_end());
    return end_;
  }

 private:
  // Copies the first bytes of the file aside, from the got bytes read at
  // at; true when they are complete and no text.
  bool TakeHead(size_t at, size_t got) {
    if (head_checked_) return false;
    const size_t taken = std::min(got, kHeadBytes - head_.size());
    head_.append(text_.data() + at, taken);
    return head_.size() == kHeadBytes && CheckHead();
  }

  // Ends the reading when the head shows no text of one byte a character;
  // true then.
  bool CheckHead() {
    head_checked_ = true;
    if (const std::string_view encoding = WideEncodingOf(head_);
        !encoding.empty()) {
      end_ = {ReadEnd::Kind::kWideText, 0, encoding};
    } else if (LooksBinary(head_)) {
      end_ = {ReadEnd::Kind::kBinary, 0, {}};
    }
    return end_.kind != ReadEnd::Kind::kRead;
  }

  // True for a byte trimmed from the ends of lines: a blank, unless it is a
  // tab that is kept.
  bool Trims(char c) const {
    return IsBlank(c) && !(options_.keep_tabs && c == '\t');
  }

  void EndAtLongLine() { end_ = {ReadEnd::Kind::kLongLine, lines_ + 1, {}}; }

  // Ends a line at every line end in [from, to) of the text, the bytes of
  // the last read; stops at a line that is too long.
  void SplitLines(size_t from, size_t to) {
    const char* text = text_.data();
    // The offset in the file of the byte at index k of the text.
    const auto raw = [&](size_t k) { return read_in_all_ + (k - from); };
    if (skip_line_feed_ && text[from] == '\n') {
      line_start_ = from + 1;
      raw_line_start_ = raw(from) + 1;
    }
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
          raw_line_start_ = raw(end) + 1;
          continue;
        }
        if (raw(end) - raw_line_start_ > options_.longest_line) {
          EndAtLongLine();
          return;
        }
        const bool is_carriage_return = text[end] == '\r';
        EndLine(end);
        line_start_ = end + 1;
        raw_line_start_ = raw(end) + 1;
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
    while (begin < end && Trims(text[begin])) ++begin;
    while (end > begin && Trims(text[end - 1])) --end;
    if (begin == end) return;
    if (options_.line_numbers) options_.line_numbers->push_back(lines_);
    const size_t names_end = senders_.names_end();
    if (begin != names_end)
      std::memmove(text + names_end, text + begin, end - begin);
    receivers_.Append(senders_.AddStored(end - begin));
  }

  // Moves the line begun so far down to the end of the names, or drops it
  // when it holds nothing but what trimming drops.
  void KeepLineStart() {
    char* text = text_.data();
    const size_t names_end = senders_.names_end();
    size_t length = text_.size() - line_start_;
    if (std::all_of(text + line_start_, text + text_.size(),
                    [this](char c) { return Trims(c); })) {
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
  const ReadOptions& options_;
  PageArray<char>& text_;
  const size_t limit_;
  int64_t lines_ = 0;
  size_t line_start_ = 0;
  bool skip_line_feed_ = false;
  bool at_file_start_ = true;
  // Bytes read before the last read, and the offset in the file where the
  // line being read began.
  size_t read_in_all_ = 0;
  size_t raw_line_start_ = 0;
  std::string head_;
  bool head_checked_ = false;
  ReadEnd end_;
};

// True when every whole character of unit bytes in head has NULs in the
// bytes whose bit is set in nuls, and something else in the others.
bool NulsIn(std::string_view head, size_t unit, unsigned nuls) {
  if (head.size() < 8) return false;
  for (size_t at = 0; at + unit <= head.size(); at += unit) {
    bool other = false;
    for (size_t k = 0; k < unit; ++k) {
      if (nuls >> k & 1) {
        if (head[at + k] != '\0') return false;
      } else {
        other = other || head[at + k] != '\0';
      }
    }
    if (!other) return false;
  }
  return true;
}

// The length of the well-formed UTF-8 sequence at the start of bytes, which
// begins with a byte from 0x80 up: 0 when there is none, and the bytes
// left when they end in the middle of one.
size_t Utf8Length(std::string_view bytes) {
  const auto byte = [&](size_t k) { return uint8_t(bytes[k]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;  // of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    if (k == bytes.size()) return k;
    if (byte(k) < (k == 1 ? low : 0x80) || byte(k) > (k == 1 ? high : 0xBF)) {
      return 0;
    }
  }
  return length;
}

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
  ReadNames(file, senders, receivers,
            ReadOptions{.line_numbers = line_numbers});
}

ReadEnd ReadNames(NamesFile& file, SenderList& senders, ReceiverList& receivers,
                  const ReadOptions& options) {
  ReadEnd end;
  try {
    end = NameReader(file, senders, receivers, options).Run();
  } catch (const std::bad_alloc&) {
    throw IoError("read", file.path(), ENOMEM);
  }
  // Closing a file that was only read loses nothing: errors are ignored.
  file.file().Close();
  return end;
}

std::string_view WideEncodingOf(std::string_view head) {
  using namespace std::string_view_literals;
  if (head.starts_with("\xFF\xFE\0\0"sv)) return "UTF-32LE";
  if (head.starts_with("\0\0\xFE\xFF"sv)) return "UTF-32BE";
  if (head.starts_with("\xFF\xFE"sv)) return "UTF-16LE";
  if (head.starts_with("\xFE\xFF"sv)) return "UTF-16BE";
  // The order of bytes shows too, but frostle-draw never named it.
  if (NulsIn(head, 4, 0b1100) || NulsIn(head, 4, 0b0011)) return "UTF-32";
  if (NulsIn(head, 2, 0b10) || NulsIn(head, 2, 0b01)) return "UTF-16";
  return "";
}

bool LooksBinary(std::string_view head) {
  size_t controls = 0, not_utf8 = 0;
  for (size_t at = 0; at < head.size();) {
    const uint8_t byte = head[at];
    if (byte < 0x80) {
      controls += (byte < 0x20 && (byte < '\t' || byte > '\r')) || byte == 0x7F;
      ++at;
    } else if (const size_t length = Utf8Length(head.substr(at)); length > 0) {
      at += length;
    } else {
      ++not_utf8;
      ++at;
    }
  }
  return controls > 0 && 3 * (controls + not_utf8) > head.size();
}

std::string ReadWholeFile(NamesFile& file) {
  const size_t limit = file.file().env().MemoryLimit();
  std::string text;
  constexpr size_t kBlock = 64 << 10;
  for (;;) {
    const size_t at = text.size();
    if (at > limit) throw IoError("read", file.path(), ENOMEM);
    text.resize(at + kBlock);
    const ssize_t got = file.file().Read(text.data() + at, kBlock);
    if (got < 0) throw IoError("read", file.path(), errno);
    text.resize(at + static_cast<size_t>(got));
    if (got == 0) break;
  }
  if (const int error = file.file().Close(); error != 0) {
    throw IoError("close", file.path(), error);
  }
  return text;
}

}  // namespace frostle
