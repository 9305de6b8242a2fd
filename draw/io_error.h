// SPDX-License-Identifier: MIT
#ifndef FROSTLE_DRAW_IO_ERROR_H_
#define FROSTLE_DRAW_IO_ERROR_H_

#include <stdexcept>
#include <string>
#include <string_view>

namespace frostle {

// An unexpected failure to read, write or close a file that opened fine.
// what() names the operation, the file and the system's reason, e.g.
// Cannot read "/home/ann/party": Is a directory
class IoError : public std::runtime_error {
 public:
  // Builds the description from the verb ("read"), the path and errno.
  IoError(std::string_view verb, std::string_view path, int error_number);

  // What failed ("read"), on which file, and the system's errno for it.
  const std::string& verb() const { return verb_; }
  const std::string& path() const { return path_; }
  int error_number() const { return error_number_; }

 private:
  std::string verb_;
  std::string path_;
  int error_number_;
};

}  // namespace frostle

#endif  // FROSTLE_DRAW_IO_ERROR_H_
