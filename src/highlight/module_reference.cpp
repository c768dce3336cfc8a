/*
 * Renders a code block to markup with the help of the highlighter module. highlightWithModule has
 * the shared module tokenize the code, pairs each token's bytes with its compacted style and hands
 * the runs to renderCodeBlock. Errors from opening the module or from tokenizing are passed on to
 * the caller.
 */
#include "highlight/module_reference.h"

#include <unordered_map>

#include "highlight/code_html.h"
#include "highlight/compact_style.h"
#include "highlight/module_loader.h"

namespace quirel::highlight {
namespace {

// A theme has a few dozen styles, and every block asks for the same ones
// again; each is compacted once.
std::string_view compacted(const std::string& style) {
  // Entries are never erased and a rehash does not move them, so the views returned stay valid
  // while the cache grows.
  static std::unordered_map<std::string, std::string> cache;
  auto found = cache.find(style);
  if (found == cache.end()) found = cache.emplace(style, compactStyle(style)).first;
  return found->second;
}

}  // namespace

Result<std::string> highlightWithModule(std::string_view code, std::string_view language) {
  const Result<HighlighterModule>& module = sharedModule();
  if (!module) return std::unexpected(module.error());
  Result<TokenizedCode> tokenized = tokenizeWith(*module, code, language);
  if (!tokenized) return std::unexpected(tokenized.error());

  std::vector<std::string_view> styles;
  styles.reserve(tokenized->styles.size());
  for (const std::string& style : tokenized->styles) styles.push_back(compacted(style));
  std::vector<StyledText> runs;
  runs.reserve(tokenized->tokens.size());
  for (const quirel_highlight_token& token : tokenized->tokens) {
    // The offset is tested first so that the subtraction cannot wrap around. With 10 bytes of
    // code, offset 8 and length 3 fail because only 2 bytes remain.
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

Status moduleStatus() {
  const Result<HighlighterModule>& module = sharedModule();
  if (!module) return std::unexpected(module.error());
  return {};
}

}  // namespace quirel::highlight
