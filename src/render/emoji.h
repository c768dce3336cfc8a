#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quirel::render {

// The emoji a GitHub shortcode stands for ("rocket" for ":rocket:").
std::optional<std::string_view> emojiFor(std::string_view shortcode);

// Text escaped for element content, each known shortcode (":rocket:")
// written as its emoji; an unknown one stays as written.
void appendTextWithEmoji(std::string& out, std::string_view text);

}  // namespace quirel::render
