// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_PUBLISH_H_
#define FROSTLE_DRAW_PUBLISH_H_

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "draw/names_file.h"
#include "draw/posix_file.h"
#include "draw/results_file.h"
#include "draw/temporaries.h"

namespace frostle {

// Why a file or folder already at a path is not replaced under
// --no-clobber.
inline constexpr std::string_view kExistsAlready =
    "Exists already; not replaced (--no-clobber)";

// Told how far a long step, such as naming many files, has come: done of
// total.
using OnProgress = std::function<void(int64_t done, int64_t total)>;

// Something a run writes that appears at its path whole, together with the
// other outputs of the run (PublishTogether), or not at all. Until then it
// is unnamed where the file system allows, else under a temporary name
// beside its path, and private (rw------- or rwx------); what is not
// published is removed when it is destroyed, by a signal handler of
// RemoveTemporariesOnSignals(), or by the next run (FolderLocks).
class PendingOutput {
 public:
  virtual ~PendingOutput() = default;

  // Where it goes.
  virtual const std::string& path() const = 0;

  // The folder it goes in, open, once checked.
  virtual int folder_fd() const = 0;

  // Names what was written, under a temporary name beside the path, and
  // syncs it to the disk, so that publishing is only a rename. Throws
  // IoError.
  virtual void Stage(const OnProgress& progress) = 0;

  // Puts it at its path. "" or why not; the path is then as it was.
  virtual std::string Publish() = 0;

  // Takes back what Publish() did, putting back what was at the path;
  // false when it cannot.
  virtual bool Unpublish() = 0;

  // Makes it final, dropping what it replaced.
  virtual void Commit() = 0;

  // Syncs the folder it went in to the disk: 0, or the errno of the
  // failure.
  virtual int SyncFolder() = 0;
};

// What PublishTogether() came to.
struct Publishing {
  // The output that could not be put in place and why; null when every
  // one is in place.
  const PendingOutput* refused = nullptr;
  std::string reason;
  // Outputs put in place before the refused one that could not be taken
  // back again; none, but for a failing disk.
  std::vector<const PendingOutput*> stuck;
  // Once every output is in place: those whose folder could not be synced
  // to the disk, with the errno.
  std::vector<std::pair<const PendingOutput*, int>> unsynced;
};

// Why an output is taken back: its folder could not be synced before the
// next output went into another folder.
inline constexpr std::string_view kFolderNotSynced =
    "Its folder could not be synced to the disk";

// Puts staged outputs in place, in order, with SIGINT, SIGTERM and SIGHUP
// held meanwhile; before an output goes into another folder than the one
// before it, syncs that one's folder, so that a crash never leaves a later
// output on the disk and an earlier one not. When one cannot be put in
// place or its folder synced, takes back those before it and itself: then
// none is in place. Once all are, makes them final and syncs their folders.
Publishing PublishTogether(std::span<PendingOutput* const> outputs);

// Locks on the folders that a run writes into: two runs never publish
// into one folder at once.
class FolderLocks {
 public:
  // Why a folder is not locked.
  static constexpr std::string_view kBusy =
      "Another draw is being saved in the same folder; try again once it "
      "is done";

  // Locks the folder open as dir_fd for as long as that descriptor is
  // open, unless it is locked already, and then removes what killed runs
  // left there. "" or kBusy. A folder that cannot be read or locked (one
  // open only to work in, one over NFS without locks) is used unlocked,
  // and what other runs left there stays.
  std::string Lock(int dir_fd);

 private:
  std::vector<FileId> held_;
};

// A results file (or any one file) as a PendingOutput. Every call goes
// through Env::Current().
class PendingFile : public PendingOutput {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() override;

  // Looks at path, without following a link at its end: "" when the file
  // may go there, else why not. Refused: a symbolic link, a folder or
  // anything but a regular file, a file that may not be written, and with
  // no_clobber anything at all.
  std::string Check(const std::string& path, bool no_clobber);

  // Which file is at the path now, if any.
  std::optional<FileId> earlier() const;

  // Which folder the path is in.
  FileId folder() const;

  // Makes the file to write to, rw-------, unnamed where the file system
  // allows, else under a temporary name. Its Close() syncs it to the disk.
  // "" or why not.
  std::string Create();

  // The file made by Create().
  ResultsFile& file() { return *file_; }

  const std::string& path() const override { return path_; }
  int folder_fd() const override { return folder_->fd(); }
  void Stage(const OnProgress& progress) override;
  // Gives the file the earlier file's permission bits and, where the
  // process may, owner, and syncs them to the disk; then renames it to the
  // path, swapping it with the earlier file (never over a file under
  // no_clobber).
  std::string Publish() override;
  bool Unpublish() override;
  void Commit() override;
  int SyncFolder() override;

 private:
  // How Publish() put the file in place.
  enum class Placed {
    kNot,
    kRenamed,   // to a free path
    kSwapped,   // with the earlier file, now under the temporary name
    kLinked,    // to a free path, keeping the temporary name
    kReplaced,  // over the earlier file, which is gone
  };

  // After the close: keeps the synced file open to name it later. Throws
  // IoError.
  void Keep(PosixFile& file);

  // Gives the file the earlier file's owner, where the process may, and
  // permission bits, then syncs it. "" or why not.
  std::string TakeOnTheEarlier();

  // Renames the temporary name to the path, swapping it with what is
  // there; then, if that is not a regular file, back. "" or why not.
  std::string Swap();

  // Renames the temporary name to the path, where nothing may be. "" or
  // why not.
  std::string PlaceFree();

  std::string path_;
  std::string name_;
  bool no_clobber_ = false;
  std::optional<PosixFile> folder_;
  std::optional<struct stat> earlier_;
  std::string temporary_;  // the file's name until published, if any
  TemporaryName registered_;
  std::optional<ResultsFile> file_;
  std::optional<PosixFile> written_;  // the file, once closed
  Placed placed_ = Placed::kNot;
};

// A folder of files as a PendingOutput: filled unnamed files, each named
// in a temporary folder beside the path only when staged. Every call goes
// through Env::Current().
class PendingFolder : public PendingOutput {
 public:
  PendingFolder() = default;
  PendingFolder(const PendingFolder&) = delete;
  PendingFolder& operator=(const PendingFolder&) = delete;
  ~PendingFolder() override;

  // Looks at path, without following a link at its end: "" when nothing or
  // an empty folder is there, else why not.
  std::string Check(const std::string& path);

  // Which empty folder is at the path now, if any.
  std::optional<FileId> earlier() const { return earlier_; }

  // Makes the temporary folder, rwx------, and lets the process keep as
  // many files open as the system allows it. "" or why not.
  std::string Create();

  // Writes a new file to be called name, rw-------, holding text. It stays
  // open, and unnamed where the file system allows, until staged, unless
  // more files are open than the system allows: then those written so far
  // are named in the temporary folder and synced. Throws IoError naming the
  // file's path under the path.
  void Add(const std::string& name, std::string_view text);

  const std::string& path() const override { return path_; }
  int folder_fd() const override { return parent_->fd(); }
  // Names every file in the temporary folder and syncs it to the disk,
  // then syncs that folder. Throws IoError naming the file or folder that
  // could not be synced.
  void Stage(const OnProgress& progress) override;
  // Renames the temporary folder to the path, swapping it with an earlier
  // empty folder, which is then removed; refuses a folder that holds files
  // by now.
  std::string Publish() override;
  bool Unpublish() override;
  void Commit() override;
  int SyncFolder() override;

 private:
  // A file written and not synced yet.
  struct Written {
    PosixFile file;
    std::string name;
    bool named;  // else unnamed
  };

  // Makes the new file to be called name, unnamed where the file system
  // allows; nullopt with errno set when the system refuses.
  std::optional<PosixFile> NewFile(const std::string& name);

  // Makes the new file at path, open as file, rw-------. Throws IoError.
  void MakePrivate(PosixFile& file, const std::string& path);

  // Names each unnamed file written in the temporary folder, syncs each to
  // the disk and closes it, a batch at a time. Throws IoError.
  void SyncAll(const OnProgress& progress);

  // SyncAll() for batch. Throws IoError naming the file's path under the
  // path.
  void SyncBatch(std::span<Written> batch);

  // Renames the temporary folder to the path, swapping it with an earlier
  // folder and removing that. "" or why not.
  std::string SwapIn();

  // Removes the earlier folder, swapped to the temporary name, unless it
  // holds files: then swaps it back. "" or why not.
  std::string RemoveSwapped();

  std::string path_;
  std::string name_;
  std::optional<PosixFile> parent_;
  std::optional<FileId> earlier_;  // an empty folder at the path
  struct stat earlier_stat_ {};
  std::string temporary_;
  TemporaryName registered_;
  std::optional<PosixFile> folder_;
  std::vector<Written> written_;
  bool named_only_ = false;  // the file system makes no unnamed files
  bool umask_kept_ = false;  // new files come out rw------- as they are
  bool published_ = false;
  bool earlier_removed_ = false;  // by Publish(), to be put back
  bool committed_ = false;
};

}  // namespace frostle

#endif  // FROSTLE_DRAW_PUBLISH_H_
