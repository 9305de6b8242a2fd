// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_GTK_PTR_H_
#define FROSTLE_UI_GTK_PTR_H_

#include <glib-object.h>

#include <memory>

namespace frostle {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

// Owns a string that GLib allocated.
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};

// Owns one reference to a GBytes.
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace frostle

#endif  // FROSTLE_UI_GTK_PTR_H_
