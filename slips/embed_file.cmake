# SPDX-License-Identifier: MIT
# cmake -DINPUT=FILE -DOUTPUT=SOURCE -DHEADER=HEADER -DFUNCTION=NAME -P
# embed_file.cmake writes SOURCE, C++ that defines the function NAME,
# declared in HEADER, to return the bytes of FILE as a std::string_view.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){12})" "\\1\n" bytes "${bytes}")
cmake_path(GET INPUT FILENAME name)
file(WRITE ${OUTPUT} "// SPDX-License-Identifier: MIT
// Made from ${name} by embed_file.cmake.
#include \"${HEADER}\"

namespace frostle {
namespace {

constexpr unsigned char kBytes[] = {
${bytes}};

}  // namespace

std::string_view ${FUNCTION}() {
  return {reinterpret_cast<const char*>(kBytes), sizeof kBytes};
}

}  // namespace frostle
")
