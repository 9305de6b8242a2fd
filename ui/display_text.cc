// SPDX-License-Identifier: MIT
#include "ui/display_text.h"

#include <glib.h>

#include "ui/gtk_ptr.h"

namespace frostle {

// Passes valid UTF-8 through as a copy and repairs the rest, where GCharPtr frees GLib's new
// string once the result is built from it.
std::string DisplayText(std::string_view bytes) {
  if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()),
                      nullptr)) {
    return std::string(bytes);
  }
  const GCharPtr valid(
      g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
  return valid.get();
}

}  // namespace frostle
