#include "format/balance.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/ascii.h"
#include "format/tokenizer.h"

namespace quirel::format {
namespace {

// Void elements and those whose end tag may be left out: the browser closes
// them itself, and an end tag added for one could open an empty paragraph.
constexpr std::array<std::string_view, 37> kUntracked = {
    "area",  "base",  "body",  "br",       "caption", "col", "colgroup", "dd",
    "dt",    "embed", "head",  "hr",       "html",    "img", "input",    "keygen",
    "li",    "link",  "meta",  "optgroup", "option",  "p",   "param",    "rb",
    "rp",    "rt",    "rtc",   "source",   "tbody",   "td",  "tfoot",    "th",
    "thead", "tr",    "track", "wbr",      "frame",
};

bool isTracked(std::string_view lowerName) {
  return std::ranges::find(kUntracked, lowerName) == kUntracked.end();
}

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A comment that the end of the fragment cut off would hide the rest of
// the page; it ends with the fragment instead.
bool isCutOffComment(const Token& token) {
  const std::string_view raw = token.raw;
  return token.kind == TokenKind::Comment && raw.starts_with("<!--") && raw != "<!-->" &&
         raw != "<!--->" && (raw.size() < 7 || !raw.ends_with("-->"));
}

// The fragment's last text without a tag that the end of the fragment cut
// off: in the page such a tag would take the page's own markup after it for
// its attributes. A browser drops it from a document that ends inside it,
// and so does this.
std::string_view withoutCutOffTag(std::string_view text) {
  for (size_t lt = text.find('<'); lt != std::string_view::npos; lt = text.find('<', lt + 1)) {
    const size_t name = lt + 1 < text.size() && text[lt + 1] == '/' ? lt + 2 : lt + 1;
    if (name < text.size() && isAsciiLetter(text[name]) &&
        text.find('>', name) == std::string_view::npos) {
      return text.substr(0, lt);
    }
  }
  return text;
}

}  // namespace

std::string balance(std::string_view html) {
  std::string out;
  out.reserve(html.size() + 16);
  std::vector<std::string> open;
  Tokenizer tokenizer{html};
  Token token;
  while (nextToken(tokenizer, token)) {
    if (token.kind == TokenKind::StartTag || token.kind == TokenKind::EndTag) {
      const std::string name = asciiLowered(token.name);
      if (isTracked(name)) {
        if (token.kind == TokenKind::StartTag) {
          open.push_back(name);
        } else {
          const auto match = std::ranges::find(open.rbegin(), open.rend(), name);
          if (match == open.rend()) continue;
          // Elements opened inside it end with it, as in the browser.
          open.erase(std::prev(match.base()), open.end());
        }
      }
    }
    const bool last = tokenizer.pos == html.size();
    out.append(last && token.kind == TokenKind::Text ? withoutCutOffTag(token.raw) : token.raw);
    if (last && isCutOffComment(token)) out += "-->";
  }
  for (auto it = open.rbegin(); it != open.rend(); ++it) out += "</" + *it + ">";
  return out;
}

}  // namespace quirel::format
