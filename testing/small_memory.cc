// SPDX-License-Identifier: MIT
#include "testing/small_memory.h"

#include "draw/names_file.h"
#include "testing/test_util.h"

namespace frostle {

// Sets up draws that run short of memory. The constructor reads the names into lists of its own to
// measure them, and only then sets the limit.
RoomForTheNamesEnv::RoomForTheNamesEnv(const std::string& path) {
  SenderList senders;
  ReceiverList receivers;
  std::optional<NamesFile> file = OpenNamesFile(path);
  ReadNames(*file, senders, receivers);
  LimitMemory(senders.MappedBytes() + receivers.MappedBytes() + 4096);
}

void WriteNumberedNames(const std::string& path, int count) {
  std::string names;
  for (int k = 0; k < count; ++k) names += "Guest " + std::to_string(k) + '\n';
  WriteFileBytes(path, names);
}

void WriteTooManyNames(const std::string& path) {
  // Each turn adds 10 bytes, so the text ends at 1048580, just over 1 MiB.
  std::string names;
  while (names.size() < (1 << 20)) names += "Anna\nBert\n";
  WriteFileBytes(path, names);
}

}  // namespace frostle
