#include "module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>

// Defined only in test and benchmark programs (tests/support/build_tree_module.cpp), which
// live in sub-folders of the build tree; an installed program never looks there.
extern "C" [[gnu::weak]] const char* quirel_build_tree_module_dir();

namespace quirel::highlight {
namespace {

std::string lastLoaderError() {
  const char* reason = dlerror();
  return reason != nullptr ? reason : "unknown reason";
}

template <class Function>
Function symbol(void* handle, const char* name) {
  return reinterpret_cast<Function>(dlsym(handle, name));
}

Result<HighlighterModule> openOne(const std::string& path) {
  // Lazy binding: the module drags in some forty libraries, and resolving
  // every function they import up front costs a few milliseconds of the
  // first code block for symbols that are never called.
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) return fail("open highlighter module: " + lastLoaderError());
  auto version =
      symbol<quirel_highlight_abi_version_fn>(handle, QUIREL_HIGHLIGHT_ABI_VERSION_SYMBOL);
  HighlighterModule module{
      path, symbol<quirel_highlight_tokenize_fn>(handle, QUIREL_HIGHLIGHT_TOKENIZE_SYMBOL),
      symbol<quirel_highlight_release_fn>(handle, QUIREL_HIGHLIGHT_RELEASE_SYMBOL)};
  if (version == nullptr || module.tokenize == nullptr || module.release == nullptr) {
    dlclose(handle);
    return fail("highlighter module " + path + " lacks its entry points");
  }
  if (const int found = version(); found != QUIREL_HIGHLIGHT_ABI_VERSION) {
    dlclose(handle);
    return fail("highlighter module " + path + " has interface version " + std::to_string(found) +
                ", expected " + std::to_string(QUIREL_HIGHLIGHT_ABI_VERSION));
  }
  return module;
}

}  // namespace

std::vector<std::string> moduleSearchPaths() {
  std::vector<std::string> paths;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path folder = program.parent_path();
    paths.push_back((folder / moduleFileName).string());
    paths.push_back((folder.parent_path() / "lib" / "quirel" / moduleFileName).string());
  }
  if (&quirel_build_tree_module_dir != nullptr) {
    paths.push_back(
        (std::filesystem::path(quirel_build_tree_module_dir()) / moduleFileName).string());
  }
  return paths;
}

Result<HighlighterModule> openModule(std::span<const std::string> candidates) {
  std::string looked;
  for (const std::string& path : candidates) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
      looked += looked.empty() ? path : ", " + path;
      continue;
    }
    // A module that is present but unusable is reported as such rather than
    // skipped, so that a broken installation is not mistaken for a missing one.
    return openOne(path);
  }
  return fail("highlighter module not found (looked for " +
              (looked.empty() ? std::string("nothing") : looked) + ")");
}

const Result<HighlighterModule>& sharedModule() {
  static const Result<HighlighterModule> module = openModule(moduleSearchPaths());
  return module;
}

Result<TokenizedCode> tokenizeWith(const HighlighterModule& module, std::string_view code,
                                   std::string_view language) {
  const auto release = [&module](quirel_highlight_result* r) { module.release(r); };
  std::unique_ptr<quirel_highlight_result, decltype(release)> result(
      module.tokenize(code.data(), code.size(), language.data(), language.size()), release);
  if (result == nullptr) return fail("highlighter module ran out of memory");
  if (result->error != nullptr) return fail(result->error);
  TokenizedCode tokenized{result->definition, result->block_style, {}, {}};
  tokenized.styles.assign(result->styles, result->styles + result->style_count);
  tokenized.tokens.assign(result->tokens, result->tokens + result->token_count);
  return tokenized;
}

}  // namespace quirel::highlight
