#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quirel::page {

// A web-font URL of the base stylesheet and the built-in font of its face.
struct FontSource {
  std::string url;
  std::string_view file;  // under "assets/fonts/"
};

// Every font URL of the base stylesheet, exactly as written there: for each
// of the six faces the font packages' files of one script each and their file
// of the whole font.
std::span<const FontSource> fontSources();

// Looks a built-in file up by its tree name.
using FileLookup = std::function<std::optional<std::string_view>(std::string_view)>;

// Replaces the font-face rules that name URLs of fontSources by one rule per
// face whose only source is its built-in WOFF2 font as a data URI: the first
// such rule of a face keeps its other descriptors, loses its unicode range
// and gets that source; the face's later rules are dropped. A font missing
// from the tree is logged ("embedded font not found") and the rules of its
// face stay as written. Everything else is left as it is. Never fails.
std::string inlineFonts(std::string_view stylesheet);
std::string inlineFonts(std::string_view stylesheet, const FileLookup& lookup);

}  // namespace quirel::page
