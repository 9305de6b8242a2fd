// SPDX-License-Identifier: MIT
#include "ui/pixbuf.h"

#include <utility>
#include <vector>

namespace frostle {
namespace {

void FreePixels(guchar*, gpointer pixels) {
  delete static_cast<std::vector<uint8_t>*>(pixels);
}

}  // namespace

GObjectPtr<GdkPixbuf> PixbufFromBitmap(Bitmap bitmap) {
  // Decoding ourselves spares gdk-pixbuf from loading its modules, which
  // showing the window would otherwise wait for.
  auto* pixels = new std::vector<uint8_t>(std::move(bitmap.pixels));
  const int channels = bitmap.has_alpha ? 4 : 3;
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_data(
      pixels->data(), GDK_COLORSPACE_RGB, bitmap.has_alpha, 8, bitmap.width,
      bitmap.height, bitmap.width * channels, FreePixels, pixels));
}

}  // namespace frostle
