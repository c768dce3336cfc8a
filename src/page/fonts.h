#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quirel::page {

// A web-font URL of the base stylesheet and the built-in file that replaces it.
struct fontSource {
  std::string_view url;
  std::string_view file;  // under "assets/fonts/"
};

// The six web fonts, with URLs exactly as the base stylesheet writes them.
std::span<const fontSource> fontSources();

// Looks a built-in file up by its tree name.
using fileLookup = std::function<std::optional<std::string_view>(std::string_view)>;

// Replaces every web-font URL of fontSources in the stylesheet by a data URI
// of its built-in font. A font missing from the tree is logged ("embedded
// font not found") and its URL stays. Never fails.
std::string inlineFonts(std::string_view stylesheet);
std::string inlineFonts(std::string_view stylesheet, const fileLookup& lookup);

}  // namespace quirel::page
