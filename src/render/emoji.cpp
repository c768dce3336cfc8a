#include "render/emoji.h"

#include <algorithm>
#include <iterator>

#include "render/text.h"

namespace quirel::render {
namespace {

struct Emoji {
  std::string_view shortcode;
  std::string_view text;
};

// Sorted by shortcode; generated at build time from the emoji data package.
constexpr Emoji kEmoji[] = {
#include "emoji_table.inc"
};

bool isShortcodeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' || c == '-';
}

// Where the shortcode that a colon at `open` starts ends (at its closing
// colon), if its letters are all shortcode letters.
size_t closingColon(std::string_view text, size_t open) {
  size_t at = open + 1;
  while (at < text.size() && isShortcodeChar(text[at])) ++at;
  if (at == open + 1 || at >= text.size() || text[at] != ':') return std::string_view::npos;
  return at;
}

}  // namespace

std::optional<std::string_view> emojiFor(std::string_view shortcode) {
  const auto found = std::lower_bound(
      std::begin(kEmoji), std::end(kEmoji), shortcode,
      [](const Emoji& entry, std::string_view name) { return entry.shortcode < name; });
  if (found == std::end(kEmoji) || found->shortcode != shortcode) return std::nullopt;
  return found->text;
}

void appendTextWithEmoji(std::string& out, std::string_view text) {
  size_t written = 0;
  for (size_t open = text.find(':'); open != std::string_view::npos;) {
    const size_t close = closingColon(text, open);
    if (close == std::string_view::npos) {
      open = text.find(':', open + 1);
      continue;
    }
    const std::optional<std::string_view> emoji = emojiFor(text.substr(open + 1, close - open - 1));
    if (!emoji) {
      open = close;  // the closing colon may open the next shortcode
      continue;
    }
    appendEscapedText(out, text.substr(written, open - written));
    out += *emoji;
    written = close + 1;
    open = text.find(':', written);
  }
  appendEscapedText(out, text.substr(written));
}

}  // namespace quirel::render
