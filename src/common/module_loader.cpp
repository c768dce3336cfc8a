/*
 * Finds a plug-in shared object among candidate paths and opens it with the dynamic loader. The
 * list of paths goes into openFirstModule, whose result then serves to look up symbols by name.
 * closeModule comes last: addresses taken from the module must not be used after it.
 */
#include "common/module_loader.h"

#include <dlfcn.h>

#include <filesystem>

// Defined only in test and benchmark programs (tests/support/build_tree_module.cpp), which
// live in sub-folders of the build tree; an installed program never looks there.
extern "C" [[gnu::weak]] const char* quirel_build_tree_module_dir();

namespace quirel {

std::vector<std::string> moduleSearchPaths(std::string_view fileName) {
  std::vector<std::string> paths;
  std::error_code error;
  // The link names the running executable itself, whatever the working directory. If it cannot be
  // read, both installed locations are left out of the list.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path folder = program.parent_path();
    paths.push_back((folder / fileName).string());
    paths.push_back((folder.parent_path() / "lib" / "quirel" / fileName).string());
  }
  // A weak symbol that no linked object defines has a null address, so the address is tested
  // before the call; calling it then would crash.
  if (&quirel_build_tree_module_dir != nullptr) {
    paths.push_back((std::filesystem::path(quirel_build_tree_module_dir()) / fileName).string());
  }
  return paths;
}

Result<LoadedModule> openFirstModule(std::span<const std::string> candidates, std::string_view kind,
                                     SymbolBinding binding) {
  std::string looked;
  for (const std::string& path : candidates) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
      looked += looked.empty() ? path : ", " + path;
      continue;
    }
    // RTLD_LOCAL keeps the module's symbols out of the lookups of libraries loaded later, so they
    // are reached through the handle.
    const int mode = (binding == SymbolBinding::lazy ? RTLD_LAZY : RTLD_NOW) | RTLD_LOCAL;
    void* handle = dlopen(path.c_str(), mode);
    if (handle == nullptr) {
      const char* reason = dlerror();
      return fail("open " + std::string(kind) +
                  " module: " + (reason != nullptr ? reason : "unknown reason"));
    }
    return LoadedModule{path, handle};
  }
  return fail(std::string(kind) + " module not found (looked for " +
              (looked.empty() ? std::string("nothing") : looked) + ")");
}

void* moduleSymbolAddress(const LoadedModule& module, const char* name) {
  return dlsym(module.handle, name);
}

void closeModule(LoadedModule& module) {
  if (module.handle != nullptr) dlclose(module.handle);
  // With the handle cleared, a second call does nothing.
  module.handle = nullptr;
}

}  // namespace quirel
