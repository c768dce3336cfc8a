#include "render/code_block.h"

#include "log/log.h"
#include "render/text.h"

namespace quirel::render {

namespace {

// The code exactly as written: blank lines at either end and lines of
// blanks are part of it (a diagram or a transcript may depend on them);
// only the line break that ends the last line goes.
std::string codeOf(std::string_view literal) {
  if (literal.ends_with('\n')) literal.remove_suffix(1);
  if (literal.ends_with('\r')) literal.remove_suffix(1);
  std::string code(literal);
  // A browser ends a block's last line at a final line break, so an empty
  // last line shows only with a break of its own.
  if (code.ends_with('\n')) code += '\n';
  return code;
}

}  // namespace

std::string renderCodeBlock(std::string_view info, std::string_view literal,
                            const Highlighter& highlight) {
  std::string_view language = trimSpace(info);
  const std::string code = codeOf(literal);
  auto highlighted = highlight(code, language);
  if (highlighted) return std::move(*highlighted);
  log::warn("failed to highlight code block, falling back to plain",
            {{"lang", language}, {"err", highlighted.error()}});
  return "<pre><code lang=\"" + escapeAttribute(language) + "\">" + escapeCode(code) +
         "</code></pre>";
}

}  // namespace quirel::render
