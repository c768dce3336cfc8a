/*
 * Opens the highlighter module and wraps its C interface in C++ types. openModule loads a
 * candidate and checkEntryPoints accepts it only with all three functions and the expected
 * interface version; sharedModule keeps the outcome for the process. tokenizeWith then calls the
 * module and copies its result, so callers hold nothing that the module owns.
 */
#include "module_loader.h"

#include <memory>

#include "common/module_loader.h"

namespace quirel::highlight {
namespace {

Result<HighlighterModule> checkEntryPoints(LoadedModule loaded) {
  auto version =
      moduleSymbol<quirel_highlight_abi_version_fn>(loaded, QUIREL_HIGHLIGHT_ABI_VERSION_SYMBOL);
  HighlighterModule module{
      loaded.path,
      moduleSymbol<quirel_highlight_tokenize_fn>(loaded, QUIREL_HIGHLIGHT_TOKENIZE_SYMBOL),
      moduleSymbol<quirel_highlight_release_fn>(loaded, QUIREL_HIGHLIGHT_RELEASE_SYMBOL)};
  if (version == nullptr || module.tokenize == nullptr || module.release == nullptr) {
    closeModule(loaded);
    return fail("highlighter module " + module.path + " lacks its entry points");
  }
  // The version is compared before tokenize is ever called, since another version may lay out the
  // result differently.
  if (const int found = version(); found != QUIREL_HIGHLIGHT_ABI_VERSION) {
    closeModule(loaded);
    return fail("highlighter module " + module.path + " has interface version " +
                std::to_string(found) + ", expected " +
                std::to_string(QUIREL_HIGHLIGHT_ABI_VERSION));
  }
  return module;
}

}  // namespace

Result<HighlighterModule> openModule(std::span<const std::string> candidates) {
  // Lazy binding: the module drags in some forty libraries, and resolving
  // every function they import up front costs a few milliseconds of the
  // first code block for symbols that are never called.
  Result<LoadedModule> loaded = openFirstModule(candidates, "highlighter", SymbolBinding::lazy);
  if (!loaded) return std::unexpected(loaded.error());
  return checkEntryPoints(std::move(*loaded));
}

const Result<HighlighterModule>& sharedModule() {
  static const Result<HighlighterModule> module = openModule(moduleSearchPaths(moduleFileName));
  return module;
}

Result<TokenizedCode> tokenizeWith(const HighlighterModule& module, std::string_view code,
                                   std::string_view language) {
  // The result goes back through the module's own release function, because it was allocated there
  // as a larger type than the program sees. The deleter refers to the module, which must therefore
  // outlive the result.
  const auto release = [&module](quirel_highlight_result* r) { module.release(r); };
  std::unique_ptr<quirel_highlight_result, decltype(release)> result(
      module.tokenize(code.data(), code.size(), language.data(), language.size()), release);
  if (result == nullptr) return fail("highlighter module ran out of memory");
  if (result->error != nullptr) return fail(result->error);
  // Texts, styles and tokens are all copied here, while the result is still held; its pointers
  // become invalid when it is released on return.
  TokenizedCode tokenized{result->definition, result->block_style, {}, {}};
  tokenized.styles.assign(result->styles, result->styles + result->style_count);
  tokenized.tokens.assign(result->tokens, result->tokens + result->token_count);
  return tokenized;
}

}  // namespace quirel::highlight
