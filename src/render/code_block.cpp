#include "render/code_block.h"

#include "log/log.h"
#include "markdown/code_info.h"
#include "render/text.h"

namespace quirel::render {

namespace {

using markdown::CodeInfo;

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

// The start of each line's element in the highlighter's markup; escaped
// code never holds a quote, so it cannot occur in the code itself.
constexpr std::string_view kLineStart = "<span style=\"display:flex;\">";

// Line numbers are the stylesheet's, so that they are not copied with the
// code; marked lines get a class of their own.
std::string withExtras(std::string html, const CodeInfo& info) {
  if (info.numbered && html.starts_with("<pre")) html.insert(4, " class=\"numbered\"");
  if (!info.marked.empty()) {
    int line = 0;
    for (size_t at = html.find(kLineStart); at != std::string::npos;
         at = html.find(kLineStart, at + kLineStart.size())) {
      if (markdown::isMarked(info, ++line)) html.insert(at + 5, " class=\"marked\"");
    }
  }
  if (info.title.empty()) return html;
  return "<div class=\"code-title\">" + escapeText(info.title) + "</div>" + html;
}

}  // namespace

std::string renderCodeBlock(std::string_view info, std::string_view literal,
                            const Highlighter& highlight) {
  const CodeInfo extras = markdown::readCodeInfo(info);
  const std::string_view language = extras.language;
  const std::string code = codeOf(literal);
  auto highlighted = highlight(code, language);
  if (highlighted) return withExtras(std::move(*highlighted), extras);
  log::warn("failed to highlight code block, falling back to plain",
            {{"lang", language}, {"err", highlighted.error()}});
  return withExtras(
      "<pre><code lang=\"" + escapeAttribute(language) + "\">" + escapeCode(code) + "</code></pre>",
      extras);
}

}  // namespace quirel::render
