/*
 * Opens a shared library and looks up its symbols, turning a failed load into an error with the
 * loader's reason; RTLD_NOW makes unresolved functions fail here, not at their first call.
 */
#include "common/shared_library.h"

#include <dlfcn.h>

namespace quirel {

Result<void*> openSharedLibrary(const char* soname, const std::string& what) {
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library) return library;
  const char* reason = ::dlerror();
  return fail(what + " could not be loaded: " +
              (reason ? std::string(reason) : std::string(soname) + " not found"));
}

void* sharedLibrarySymbol(void* library, const char* name) {
  return ::dlsym(library, name);
}

}  // namespace quirel
