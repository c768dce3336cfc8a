#include "highlight/highlight.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "highlight/code_html.h"
#include "highlight/compact_style.h"
#include "highlight/module_loader.h"

namespace quirel::highlight {

Result<std::string> highlightCode(std::string_view code, std::string_view language) {
  const Result<HighlighterModule>& module = sharedModule();
  if (!module) {
    // Without the module the block keeps its line structure, unstyled; why
    // is left to highlighterStatus().
    const StyledText whole{code, ""};
    return renderCodeBlock("", {&whole, 1});
  }
  Result<TokenizedCode> tokenized = tokenizeWith(*module, code, language);
  if (!tokenized) return std::unexpected(tokenized.error());

  std::vector<std::string> styles;
  styles.reserve(tokenized->styles.size());
  for (const std::string& style : tokenized->styles) styles.push_back(compactStyle(style));
  std::vector<StyledText> runs;
  runs.reserve(tokenized->tokens.size());
  for (const quirel_highlight_token& token : tokenized->tokens) {
    if (token.style >= styles.size() || token.offset > code.size() ||
        token.length > code.size() - token.offset) {
      return fail("highlighter module returned a token outside the code");
    }
    runs.push_back({code.substr(token.offset, token.length), styles[token.style]});
  }
  const std::string preStyle =
      compactStyle(tokenized->blockStyle + ";" + " -webkit-text-size-adjust: none;");
  return renderCodeBlock(preStyle, runs);
}

void preloadModule() {
  static std::once_flag started;
  std::call_once(started, [] {
    try {
      // Joined at exit, so the process never ends in the middle of loading.
      static std::jthread loader([] { (void)sharedModule(); });
    } catch (const std::system_error&) {
      // Without a thread the module is simply opened when first needed.
    }
  });
}

Status highlighterStatus() {
  const Result<HighlighterModule>& module = sharedModule();
  if (!module) return std::unexpected(module.error());
  return {};
}

}  // namespace quirel::highlight
