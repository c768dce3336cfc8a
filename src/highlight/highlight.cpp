#include "highlight/highlight.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "highlight/code_html.h"
#include "highlight/compact_style.h"
#include "highlight/module_loader.h"

namespace quirel::highlight {
namespace {

// A theme has a few dozen styles, and every block asks for the same ones
// again; each is compacted once. Main thread only, like highlightCode().
std::string_view compacted(const std::string& style) {
  static std::unordered_map<std::string, std::string> cache;
  auto found = cache.find(style);
  if (found == cache.end()) found = cache.emplace(style, compactStyle(style)).first;
  return found->second;
}

}  // namespace

Result<std::string> highlightCode(std::string_view code, std::string_view language) {
  return highlightWithModule(code, language);
}

Result<std::string> highlightWithModule(std::string_view code, std::string_view language) {
  const Result<HighlighterModule>& module = sharedModule();
  if (!module) {
    // Without the module the block keeps its line structure, unstyled; why
    // is left to highlighterStatus().
    const StyledText whole{code, ""};
    return renderCodeBlock("", {&whole, 1});
  }
  Result<TokenizedCode> tokenized = tokenizeWith(*module, code, language);
  if (!tokenized) return std::unexpected(tokenized.error());

  std::vector<std::string_view> styles;
  styles.reserve(tokenized->styles.size());
  for (const std::string& style : tokenized->styles) styles.push_back(compacted(style));
  std::vector<StyledText> runs;
  runs.reserve(tokenized->tokens.size());
  for (const quirel_highlight_token& token : tokenized->tokens) {
    if (token.style >= styles.size() || token.offset > code.size() ||
        token.length > code.size() - token.offset) {
      return fail("highlighter module returned a token outside the code");
    }
    runs.push_back({code.substr(token.offset, token.length), styles[token.style]});
  }
  const std::string_view preStyle =
      compacted(tokenized->blockStyle + ";" + " -webkit-text-size-adjust: none;");
  return renderCodeBlock(preStyle, runs);
}

std::jthread preloadModule() {
  static std::atomic<bool> started = false;
  if (started.exchange(true)) return {};
  try {
    return std::jthread([] { (void)sharedModule(); });
  } catch (const std::system_error&) {
    // Without a thread the module is simply opened when first needed.
    return {};
  }
}

Status highlighterStatus() {
  const Result<HighlighterModule>& module = sharedModule();
  if (!module) return std::unexpected(module.error());
  return {};
}

}  // namespace quirel::highlight
