// SPDX-License-Identifier: MIT
#include "ui/resource_list.h"

#include <gio/gio.h>

#include <map>
#include <stdexcept>
#include <utility>

#include "ui/gtk_ptr.h"

namespace frostle {
namespace {

using Key = std::pair<std::string, std::string>;

// Keeps blocks of GResource data in one map, built on first use and shared by the whole process.
// RegisterResource fills it through LookUpCompiledIn, and FindResource returns views into the
// stored blocks without copying them. A resource must therefore be registered before it is looked
// up.
std::map<Key, GBytesPtr>& Registry() {
  static std::map<Key, GBytesPtr> registry;
  return registry;
}

}  // namespace

GBytesPtr LookUpCompiledIn(const char* gresource_path) {
  GError* error = nullptr;
  GBytesPtr bytes(g_resources_lookup_data(
      gresource_path, G_RESOURCE_LOOKUP_FLAGS_NONE, &error));
  if (!bytes) {
    // Copied first because g_error_free releases the message.
    const std::string reason = error->message;
    g_error_free(error);
    throw std::runtime_error("Resource " + std::string(gresource_path) +
                             " is missing: " + reason);
  }
  return bytes;
}

void RegisterResource(std::string_view name, std::string_view type,
                      const char* gresource_path) {
  // The right side is evaluated first, so a failed lookup throws before operator[] can insert an
  // empty entry.
  Registry()[Key(name, type)] = LookUpCompiledIn(gresource_path);
}

std::string_view FindResource(std::string_view name, std::string_view type) {
  const auto found = Registry().find(Key(name, type));
  if (found == Registry().end()) {
    throw std::runtime_error("Resource " + std::string(name) + " of type " +
                             std::string(type) + " is not registered");
  }
  gsize size = 0;
  const auto* data =
      static_cast<const char*>(g_bytes_get_data(found->second.get(), &size));
  // Passing the size keeps any zero bytes inside the block.
  return std::string_view(data, size);
}

}  // namespace frostle
