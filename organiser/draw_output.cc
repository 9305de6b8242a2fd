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
#include "party/memory_budget.h"
#include "party/quote.h"
#include "party/slips.h"

namespace frostle {

std::string SavePairs(const std::string& path, const DrawnParty& drawn,
                      const std::vector<std::string>& kept) {
  const auto cannot = [&](const std::string& reason) {
    return "Cannot save " + Quoted(path) + ": " + reason;
  };
  try {
    PendingFile results;
    std::string reason = results.Check(path, false);
    if (!reason.empty()) return cannot(reason);
    for (const std::string& file : kept) {
      struct stat info;
      if (results.earlier() &&
          Env::Current().Fstatat(AT_FDCWD, file.c_str(), &info, 0) == 0 &&
          *results.earlier() == FileId{info.st_dev, info.st_ino}) {
        return cannot("It is " + Quoted(file) +
                      ", which the draw reads; save the pairs elsewhere");
      }
    }
    reason = results.Create();
    if (!reason.empty()) return cannot(reason);
    WriteResults(results.file(), drawn.senders, drawn.receivers);
    reason = results.Publish();
    return reason.empty() ? "" : cannot(reason);
  } catch (const IoError& error) {
    return Describe(error);
  }
}

std::string SaveSlips(const std::string& path, const DrawnParty& drawn,
                      std::string_view note) {
  const auto cannot = [&](const std::string& reason) {
    return "Cannot save the slips in " + Quoted(path) + ": " + reason;
  };
  try {
    PendingFolder folder;
    std::string reason = folder.Check(path);
    if (reason.empty()) reason = folder.Create();
    if (!reason.empty()) return cannot(reason);
    MemoryBudget budget(drawn.senders.MappedBytes() +
                        drawn.receivers.MappedBytes());
    const bool update = !drawn.updated_from.empty();
    WriteSlips(folder, SlipFileNames(drawn.senders, budget), drawn.senders,
               drawn.receivers, update ? &drawn.changed : nullptr, note);
    reason = folder.Publish();
    if (!reason.empty()) return cannot(reason);
    folder.Commit();
    return "";
  } catch (const IoError& error) {
    return Describe(error);
  } catch (const std::bad_alloc&) {
    return cannot(std::strerror(ENOMEM));
  }
}

size_t SlipCount(const DrawnParty& drawn) {
  return drawn.updated_from.empty() ? drawn.senders.size()
                                    : drawn.changed.size();
}

}  // namespace frostle
