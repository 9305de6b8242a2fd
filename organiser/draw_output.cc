// SPDX-License-Identifier: MIT
#include "organiser/draw_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "draw/env.h"
#include "draw/io_error.h"
#include "draw/publish.h"
#include "draw/results_file.h"
#include "names/quote.h"
#include "people/memory_budget.h"
#include "slips/slips.h"
#if FROSTLE_HAVE_PRINT
#include "slips/paper.h"
#include "slips/slips_pdf.h"
#endif

namespace frostle {
namespace {

// "Cannot save PATH: REASON".
std::string Cannot(const std::string& path, const std::string& reason) {
  return "Cannot save " + Quoted(path) + ": " + reason;
}

}  // namespace

// Compares device and inode, not paths, so a symbolic or hard link to a kept file is caught as
// well. Without an earlier file at the target nothing can be lost and the answer is "". A kept
// file that cannot be looked up is passed over.
std::string NotOneOf(const PendingFile& pending,
                     const std::vector<std::string>& kept) {
  for (const std::string& file : kept) {
    struct stat info;
    if (pending.earlier() &&
        Env::Current().Fstatat(AT_FDCWD, file.c_str(), &info, 0) == 0 &&
        *pending.earlier() == FileId{info.st_dev, info.st_ino}) {
      return "It is " + Quoted(file) + ", which the draw reads; save elsewhere";
    }
  }
  return "";
}

std::string SavePairs(const std::string& path, const DrawnParty& drawn,
                      const std::vector<std::string>& kept) {
  try {
    PendingFile results;
    std::string reason = results.Check(path, false);
    if (!reason.empty()) return Cannot(path, reason);
    // This comes after Check, as NotOneOf needs a checked file, and before Create, so that a
    // refused path is turned down before any output is begun.
    reason = NotOneOf(results, kept);
    if (!reason.empty()) return Cannot(path, reason);
    reason = results.Create();
    if (!reason.empty()) return Cannot(path, reason);
    // WriteResults returns no reason: a failure while writing arrives as an IoError and is turned
    // into text below.
    WriteResults(results.file(), drawn.senders, drawn.receivers);
    PendingOutput* const outputs[] = {&results};
    return PublishAll(outputs);
  } catch (const IoError& error) {
    return Describe(error);
  }
}

std::string SaveSlips(const std::string& path, const DrawnParty& drawn,
                      std::string_view note) {
  try {
    PendingFolder folder;
    std::string reason = folder.Check(path);
    if (reason.empty()) reason = folder.Create();
    if (!reason.empty()) return Cannot(path, reason);
    // The budget starts from the bytes that the senders and receivers already have mapped, and the
    // list of file names is then charged to it. Running out of memory arrives as bad_alloc, which
    // the last handler words like any other reason for not saving.
    MemoryBudget budget(drawn.senders.MappedBytes() +
                        drawn.receivers.MappedBytes());
    Charged charged(budget);
    const std::vector<std::string> names =
        SlipFileNames(drawn.senders, charged);
    if (drawn.updated_from.empty()) {
      WriteSlips(folder, names, drawn.senders, drawn.receivers, note);
    } else {
      WriteSlips(folder, names, drawn.senders, drawn.receivers, drawn.changed,
                 note);
    }
    PendingOutput* const outputs[] = {&folder};
    return PublishAll(outputs);
  } catch (const IoError& error) {
    return Describe(error);
  } catch (const std::bad_alloc&) {
    return Cannot(path, std::strerror(ENOMEM));
  }
}

#if FROSTLE_HAVE_PRINT
std::string SaveSlipsPdf(const std::string& path, const DrawnParty& drawn,
                         const Paper& paper, std::string_view note,
                         const std::vector<std::string>& kept) {
  try {
    PendingFile pdf;
    std::string reason = pdf.Check(path, false);
    // Each step runs only while reason is still empty, so the first refusal is the one told.
    if (reason.empty()) reason = NotOneOf(pdf, kept);
    if (reason.empty()) reason = pdf.Create();
    if (!reason.empty()) return Cannot(path, reason);
    const auto progress = [](int64_t, int64_t) {};
    if (drawn.updated_from.empty()) {
      WriteSlipsPdf(pdf.file(), path, paper, drawn.senders, drawn.receivers,
                    note, progress);
    } else {
      WriteSlipsPdf(pdf.file(), path, paper, drawn.senders, drawn.receivers,
                    drawn.changed, note, progress);
    }
    PendingOutput* const outputs[] = {&pdf};
    return PublishAll(outputs);
  } catch (const IoError& error) {
    return Describe(error);
  } catch (const std::bad_alloc&) {
    return Cannot(path, std::strerror(ENOMEM));
  }
}
#endif

// The choice rests on updated_from and not on changed being empty: an update that changed no
// receiver has 0 slips, while a new draw for 6 people has 6.
size_t SlipCount(const DrawnParty& drawn) {
  return drawn.updated_from.empty() ? drawn.senders.size()
                                    : drawn.changed.size();
}

}  // namespace frostle
