// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_PIXBUF_H_
#define FROSTLE_UI_PIXBUF_H_

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string_view>

#include "ui/gtk_ptr.h"

namespace frostle {

// Decodes bytes, an image file of gdk-pixbuf's type (such as "bmp" or
// "ico"). Throws std::runtime_error with gdk-pixbuf's reason when it cannot.
GObjectPtr<GdkPixbuf> DecodeImage(std::string_view bytes, const char* type);

}  // namespace frostle

#endif  // FROSTLE_UI_PIXBUF_H_
