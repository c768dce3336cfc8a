#include "render/code_block.h"

#include "log/log.h"
#include "render/text.h"

namespace quirel::render {

std::string renderCodeBlock(std::string_view info, std::string_view literal,
                            const Highlighter& highlight) {
  std::string_view language = trimSpace(info);
  std::string_view code = trimSpace(literal);
  auto highlighted = highlight(code, language);
  if (highlighted) return std::move(*highlighted);
  log::warn("failed to highlight code block, falling back to plain",
            {{"lang", language}, {"err", highlighted.error()}});
  return "<pre><code lang=\"" + escapeAttribute(language) + "\">" + escapeCode(code) +
         "</code></pre>";
}

}  // namespace quirel::render
