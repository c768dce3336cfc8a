#pragma once

#include <string>

#include "common/error.h"

namespace quirel {

// A system library opened by its soname ("libzip.so.4") when a feature first
// needs it, so that the runs that do not pay for loading it. `what` names it
// in the message ("the archive library could not be loaded: ...").
Result<void*> openSharedLibrary(const char* soname, const std::string& what);

void* sharedLibrarySymbol(void* library, const char* name);

// Sets `function` to the library's function of that name; a name the
// library lacks is added to `missing`, comma-separated.
template <class Function>
void bindFunction(void* library, Function& function, const char* name, std::string& missing) {
  function = reinterpret_cast<Function>(sharedLibrarySymbol(library, name));
  if (!function) missing += missing.empty() ? name : std::string(", ") + name;
}

}  // namespace quirel
