// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_PIXBUF_H_
#define FROSTLE_UI_PIXBUF_H_

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "slips/dib.h"
#include "ui/gtk_ptr.h"

namespace frostle {

// A pixbuf that takes over bitmap's pixels.
GObjectPtr<GdkPixbuf> PixbufFromBitmap(Bitmap bitmap);

}  // namespace frostle

#endif  // FROSTLE_UI_PIXBUF_H_
