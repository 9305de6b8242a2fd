// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_RESOURCE_LIST_H_
#define FROSTLE_UI_RESOURCE_LIST_H_

#include <string>
#include <string_view>

#include "ui/gtk_ptr.h"

namespace frostle {

// The byte block compiled into the program at gresource_path. Throws
// std::runtime_error when there is none.
GBytesPtr LookUpCompiledIn(const char* gresource_path);

// Registers the byte block compiled into the program at gresource_path
// under name and type, replacing any block of that name and type. Throws
// std::runtime_error when no such block was compiled in.
void RegisterResource(std::string_view name, std::string_view type,
                      const char* gresource_path);

// The block registered under name and type; valid until the program ends.
// Throws std::runtime_error naming the resource when none is registered.
std::string_view FindResource(std::string_view name, std::string_view type);

}  // namespace frostle

#endif  // FROSTLE_UI_RESOURCE_LIST_H_
