// SPDX-License-Identifier: MIT
#include "ui/pixbuf.h"

#include <stdexcept>
#include <string>

namespace frostle {

GObjectPtr<GdkPixbuf> DecodeImage(std::string_view bytes, const char* type) {
  GError* error = nullptr;
  // Naming the type spares gdk-pixbuf from guessing it from the content.
  GObjectPtr<GdkPixbufLoader> loader(
      gdk_pixbuf_loader_new_with_type(type, &error));
  if (loader) {
    const auto* data = reinterpret_cast<const guchar*>(bytes.data());
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), data, bytes.size(), &error);
    // A loader must be closed even when writing failed.
    const bool closed =
        gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
    if (written && closed) {
      return GObjectPtr<GdkPixbuf>(
          GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader.get()))));
    }
  }
  const std::string reason = error ? error->message : "unknown reason";
  if (error) g_error_free(error);
  throw std::runtime_error("Cannot decode a " + std::string(type) +
                           " image: " + reason);
}

}  // namespace frostle
