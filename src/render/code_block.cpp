#include "render/code_block.h"

#include "log/log.h"
#include "render/text.h"

namespace quirel::render {

namespace {

// The code as written: blank lines before it and line breaks after it go,
// the indentation of its first line stays (a diagram or an indented snippet
// depends on it).
std::string_view codeOf(std::string_view literal) {
  size_t start = 0;
  for (size_t end = literal.find('\n'); end != std::string_view::npos;
       end = literal.find('\n', start)) {
    if (!trimSpace(literal.substr(start, end - start)).empty()) break;
    start = end + 1;
  }
  std::string_view code = literal.substr(start);
  if (trimSpace(code).empty()) return {};
  while (!code.empty() && (code.back() == '\n' || code.back() == '\r')) code.remove_suffix(1);
  return code;
}

}  // namespace

std::string renderCodeBlock(std::string_view info, std::string_view literal,
                            const Highlighter& highlight) {
  std::string_view language = trimSpace(info);
  std::string_view code = codeOf(literal);
  auto highlighted = highlight(code, language);
  if (highlighted) return std::move(*highlighted);
  log::warn("failed to highlight code block, falling back to plain",
            {{"lang", language}, {"err", highlighted.error()}});
  return "<pre><code lang=\"" + escapeAttribute(language) + "\">" + escapeCode(code) +
         "</code></pre>";
}

}  // namespace quirel::render
