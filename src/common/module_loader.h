#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

// Run-time modules: shared objects the program opens only when a feature
// needs them, so that their libraries cost nothing to the runs that do not.
namespace quirel {

// Where a module file is looked for, in order: beside the running program, in
// ../lib/quirel/ from there, and, for test and benchmark programs only, in the
// build folder they came from.
std::vector<std::string> moduleSearchPaths(std::string_view fileName);

enum class SymbolBinding { now, lazy };

// An opened module; it stays loaded until closeModule.
struct LoadedModule {
  std::string path;
  void* handle = nullptr;
};

// Opens the first of the candidates that exists. One that exists but cannot
// be opened is reported rather than skipped, so that a broken installation is
// not mistaken for a missing one. `kind` names the module in messages
// ("highlighter module not found (looked for …)").
Result<LoadedModule> openFirstModule(std::span<const std::string> candidates, std::string_view kind,
                                     SymbolBinding binding);

// The address of an exported symbol, or null when the module lacks it.
void* moduleSymbolAddress(const LoadedModule& module, const char* name);

template <class Function>
Function moduleSymbol(const LoadedModule& module, const char* name) {
  return reinterpret_cast<Function>(moduleSymbolAddress(module, name));
}

void closeModule(LoadedModule& module);

}  // namespace quirel
