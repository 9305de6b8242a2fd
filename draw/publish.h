// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_PUBLISH_H_
#define FROSTLE_DRAW_PUBLISH_H_

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "draw/names_file.h"
#include "draw/posix_file.h"
#include "draw/results_file.h"

namespace frostle {

// Why a file or folder already at a path is not replaced under
// --no-clobber.
inline constexpr std::string_view kExistsAlready =
    "Exists already; not replaced (--no-clobber)";

// A results file that appears whole or not at all: written to a new file in
// the folder of its path, synced, and renamed to the path only when whole.
// Until then the path keeps what it held; what is not published is removed
// again when this is destroyed. Every call goes through Env::Current().
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  // Looks at path, without following a link at its end: "" when the results
  // may go there, else why not. Refused: a symbolic link, a folder or
  // anything but a regular file, a file that may not be written, and with
  // no_clobber anything at all.
  std::string Check(const std::string& path, bool no_clobber);

  // Which file is at the path now, if any.
  std::optional<FileId> earlier() const;

  // Which folder the path is in.
  FileId folder() const;

  // Opens the file to write to, beside the path: private (rw-------), or
  // with the earlier file's permission bits and, where the process may set
  // it, owner. Its Close() syncs it to the disk. "" or why not.
  std::string Create();

  // The file made by Create().
  ResultsFile& file() { return *file_; }

  // Renames the closed file to the path (never over a file under
  // no_clobber) and syncs the folder. "" or why not; throws IoError when
  // the folder cannot be synced.
  std::string Publish();

 private:
  // Gives the open file a temporary name in the folder, after it is
  // synced. Throws IoError.
  void Name(PosixFile& file);

  std::string path_;
  std::string name_;
  bool no_clobber_ = false;
  std::optional<PosixFile> folder_;
  std::optional<struct stat> earlier_;
  std::string temporary_;  // the file's name until published, if any
  std::optional<ResultsFile> file_;
};

// A folder that appears whole or not at all: filled under a temporary name
// beside its path, then renamed to the path. Until Commit(), this is undone
// when destroyed: the folder and its files are removed, and what was at the
// path (nothing, or an empty folder) is put back. Every call goes through
// Env::Current().
class PendingFolder {
 public:
  PendingFolder() = default;
  PendingFolder(const PendingFolder&) = delete;
  PendingFolder& operator=(const PendingFolder&) = delete;
  ~PendingFolder();

  // Looks at path, without following a link at its end: "" when nothing or
  // an empty folder is there, else why not.
  std::string Check(const std::string& path);

  // Which empty folder is at the path now, if any.
  std::optional<FileId> earlier() const { return earlier_; }

  // Makes the temporary folder, rwx------. "" or why not.
  std::string Create();

  // Writes a new file called name, rw-------, holding text, into the folder
  // and syncs it. Throws IoError naming the file's path under the path.
  void Add(const std::string& name, std::string_view text);

  // Renames the folder to the path and syncs the path's folder. "" or why
  // not; throws IoError when the folder cannot be synced.
  std::string Publish();

  // Makes the publishing final: drops the earlier empty folder.
  void Commit();

 private:
  // Moves the published folder back to its temporary name and puts back
  // what was at the path before; false when it cannot be moved back.
  bool Unpublish();

  std::string path_;
  std::string name_;
  std::optional<PosixFile> parent_;
  std::optional<FileId> earlier_;  // an empty folder at the path
  mode_t earlier_mode_ = 0;
  std::string temporary_;
  std::optional<PosixFile> folder_;
  bool published_ = false;
  bool exchanged_ = false;  // the earlier folder now at temporary_
  bool committed_ = false;
};

}  // namespace frostle

#endif  // FROSTLE_DRAW_PUBLISH_H_
