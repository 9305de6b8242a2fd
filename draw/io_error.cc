// SPDX-License-Identifier: MIT
#include "draw/io_error.h"

#include <cstring>

namespace frostle {
namespace {

// Builds the text of what() from the parts that IoError also keeps one by one, with strerror
// giving the reason.
std::string Describe(std::string_view verb, std::string_view path,
                     int error_number) {
  std::string text = "Cannot ";
  text += verb;
  text += " \"";
  text += path;
  text += "\": ";
  text += std::strerror(error_number);
  return text;
}

}  // namespace

// The base is built first, so Describe takes the parameters, not the members.
IoError::IoError(std::string_view verb, std::string_view path, int error_number)
    : std::runtime_error(Describe(verb, path, error_number)),
      verb_(verb),
      path_(path),
      error_number_(error_number) {}

}  // namespace frostle
